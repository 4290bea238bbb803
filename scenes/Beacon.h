#pragma once
// Beacon: the example production's one scene (examples/beacon). On black it
// draws a bright core and a turning ring of rays with one full-screen
// shader, and runs the picture through the glow.
//
// What it follows:
//   trigger list "pulse"   every trigger flares the light and widens the
//                          ring (the value of the list, 1 at a trigger,
//                          falling to 0 over the trigger's length)
//   trigger list "warm"    blends the cold light towards the warm one
//   event "rise"           the light comes up over it from black
//   event "fadeout"        the light goes back to black over it
// and the "beacon" parameters of the script (rays, ringradius, ringwidth,
// turnspeed, baselight, flarelight, flaresize, coldcolor, warmcolor and the
// glow's glowexp, glowsteps, glowxstep, glowystep, glowbluralpha).
//
// It keeps no state between frames: every frame is a function of the demo
// time, the sync data and the parameters, so seeking needs no reset and a
// capture at a fixed clock shows exactly the sync data's moments.

#include <string>

#include "render/Scene.h"
#include "scenes/ParamLimits.h"

namespace scenes {

// "rays": the rays of the ring, as many as its shader draws. Its glow steps
// keep to the glow's own limit, kGlowSteps.
constexpr IntLimit kRays{"rays", 1, 64};

class Beacon : public render::Scene {
 public:
  // What one frame draws, worked out from the time, the sync readings and
  // the parameters (kept apart from the GL calls so it can be checked).
  struct Look {
    float light = 0.0f;   // 0 black, baselight at rest, more on a flare
    float radius = 0.0f;  // ring radius in screen heights
    float turn = 0.0f;    // ring angle in radians
    float warmth = 0.0f;  // 0 cold .. 1 warm
  };

  void init(render::SceneContext& context) override;
  void release() override {}
  void update(const democore::Frame& frame, render::SceneContext& context) override;
  void draw(const democore::Frame& frame, render::SceneContext& context) override;

  static Look lookAt(int time, render::SceneContext& context);
};

}  // namespace scenes
