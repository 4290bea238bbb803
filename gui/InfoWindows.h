#pragma once
// The three read-only windows of views 1 and 3: frame rate and times, what
// the last frame drew, and the list of developer keys. They have no widgets
// and react to no input; every value is formatted afresh each frame. The
// clock and its marks come from the GUI's host: outside a started GUI the
// general information window draws its frame only.

#include "gui/GUIWindow.h"

namespace demogui {

// "fps = ", "time = ", "demo end = ", "jump time = " and the name of the view.
class GeneralInfoWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override {}
};

// The five render statistics counters of the frame being drawn.
class RenderStatisticsWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override {}
};

// The developer keys. Its first frame is drawn with the bounds it was given;
// from then on it sizes itself to fit its ten lines.
class HelpWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override {}
};

}  // namespace demogui
