#include "math/Color3.h"
#include "scenes/AirParticles.h"
#include "render/SceneContext.h"

namespace scenes {

void AirParticles::draw(const render::SceneContext& context, int time) const {
  demomath::Color3 color = context.params.getColor3("airparticlecolor");
  // The "orange" triggers warm the drops towards amber.
  const float orange = context.sync.triggerValue("orange", time);
  if (orange > 0.0001f) color = color.lerp(demomath::Color3(1.0f, 0.7f, 0.4f), orange);
  drawBillboards(context.textures, particles, color);
}

}  // namespace scenes
