#pragma once
// TimelineWindow: what the production is made of, around the current demo
// time. The now marker stays in the middle of the screen and everything
// scrolls past it, 100 ms to the pixel: the timeline entries ("effects"),
// the sync events and the trigger lists, each in a band of its own, with the
// production's end and the jump time marked.
//
// It reads the production, the sync manager and the clock afresh every
// frame, and has no controls and no input of its own.

#include "gui/GUIWindow.h"

namespace democore {
class Demo;
}

namespace demogui {

class TimelineWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override {}

  // screen width / 2 + (t - now) / 100, truncated towards zero.
  int timeToX(int t) const;

  democore::Demo* demo = nullptr;  // not owned

  // Band tops below the window's top edge; every band is 50 pixels high.
  static constexpr int kEffectBand = 30;
  static constexpr int kEventBand = 120;
  static constexpr int kTriggerBand = 170;
  static constexpr int kBandHeight = 50;
};

}  // namespace demogui
