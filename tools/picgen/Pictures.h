#pragma once
// The production's pictures, each drawn from code. Logo, title and credits
// are light on black (the scenes add them onto the picture); the particle
// sprite is white with a soft alpha; noise and ground are opaque tiles.

#include <cstdint>
#include <string>

#include "Canvas.h"

namespace picgen {

struct FontFiles {
  std::string sans;
  std::string serif;
};

// The group mark of kuuravox (a lantern in a diamond over a horizon) with
// the group name and "presents".
imagekit::Canvas groupLogo(const FontFiles& fonts);
// "the lumenhaven" with a warm glow over a thin rule.
imagekit::Canvas title(const FontFiles& fonts);
// One credit: a small spaced role line over a name.
imagekit::Canvas credit(const FontFiles& fonts, const std::string& role, const std::string& name);
// Tileable colour noise: independent fractal noise in each channel.
imagekit::Canvas noise(int size, uint32_t seed, int largestCell, int smallestCell, int persistencePercent);
// A soft round particle: white, with a bright core and a wide faint halo in alpha.
imagekit::Canvas drop(int size);
// One square of the ground grid: a dark tile with glowing edge lines,
// fainter quarter lines and a bright node at the corners.
imagekit::Canvas groundGrid(int size);

}  // namespace picgen
