#pragma once
// The configuration dialog's pictures and the program icon, painted in code
// when the dialog opens: the site at night under a blue-violet sky, its ley
// lines running out over the ground, and the globe the lines are drawn on.
//
// What it does NOT do: load or save anything, or touch the toolkit. The
// result is plain 8-bit RGBA that the dialog hands to GTK.

#include <cstdint>
#include <vector>

namespace platform {
namespace art {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel, straight alpha
};

// The big picture: the glowing site on its plateau, ley lines, stars.
Picture landscape(int width, int height);
// The small picture: the globe wound with ley lines.
Picture globe(int width, int height);
// The window icon: the site's light and its lines on a rounded tile.
Picture icon(int size);
// The same icon as designed for `design` pixels, painted at `size` pixels:
// the window's 32-pixel icon made larger for menus without blurring it.
Picture icon(int size, int design);

}  // namespace art
}  // namespace platform
