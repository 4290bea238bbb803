#pragma once
// AirParticles: glowing drops that drift down through the whole sky of
// Mordvale. Their number follows the progress of the event "particles"
// (one birth per tick up to "maxairparticles" at full strength); a drop
// that sinks below the ground vanishes on the next tick. The trigger list
// "orange" tints them.

#include <vector>

#include "scenes/Particle.h"

namespace render {
struct SceneContext;
}

namespace scenes {

class AirParticles {
 public:
  void clear() { particles.clear(); }
  // One tick at demo time `time`.
  void update(const render::SceneContext& context, int time);
  void draw(const render::SceneContext& context, int time) const;

  std::vector<Particle> particles;
};

}  // namespace scenes
