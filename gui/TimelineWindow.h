#pragma once
// TimelineWindow: what the production is made of, around the current demo
// time. The now marker stays in the middle of the screen and everything
// scrolls past it, 100 ms to the pixel: the timeline entries ("effects"),
// the sync events and the trigger lists, each in a band of its own, with the
// production's end and the jump time marked.
//
// It reads the clock and the production's timeline from the GUI's host and
// the sync data from the sync manager, afresh every frame, and has no
// controls and no input of its own. Outside a started GUI (no host) it
// draws its frame only.

#include "gui/GUIWindow.h"

namespace demogui {

class TimelineWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override {}

  // screen width / 2 + (t - now) / 100, truncated towards zero.
  int timeToX(int t) const;

  // Band tops below the window's top edge; every band is 50 pixels high.
  static constexpr int kEffectBand = 30;
  static constexpr int kEventBand = 120;
  static constexpr int kTriggerBand = 170;
  static constexpr int kBandHeight = 50;
};

}  // namespace demogui
