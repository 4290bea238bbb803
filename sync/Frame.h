#pragma once
// Frame: the facts of one frame, built once by the frame loop and handed
// down to the production, its scenes, the sync manager and the spline
// lookups, so nothing below the loop has to ask the host for them.

namespace democore {

struct Frame {
  // Demo time in milliseconds.
  int time = 0;
  // The dialog's "Alternative" box.
  bool alternative = false;
  // Developer mode: reload keys, the GUI and the debug text.
  bool devMode = false;
  // The window's drawable size in pixels.
  int width = 1024;
  int height = 768;

  float aspect() const { return static_cast<float>(width) / static_cast<float>(height < 1 ? 1 : height); }
};

}  // namespace democore
