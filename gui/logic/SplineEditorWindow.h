#pragma once
// SplineEditorWindow: the only window of view 2, where an animation spline
// is drawn and reshaped against demo time.
//
// What it does NOT do yet: anything but show its panel. The editing
// controls, the curve and the point handling come with the spline classes
// they work on; the window already sits in the GUI's layout and views.

#include "gui/logic/GUIWindow.h"

namespace demogui {

class SplineEditorWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override {}
};

}  // namespace demogui
