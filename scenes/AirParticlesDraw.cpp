#include "math/Color3.h"
#include "scenes/AirParticles.h"
#include "scenes/SyncReadings.h"
#include "script/Params.h"

namespace scenes {

void AirParticles::draw() const {
  demomath::Color3 color = Params::instance().getColor3("airparticlecolor");
  // The "orange" triggers warm the drops towards amber.
  const float orange = triggerValue("orange");
  if (orange > 0.0001f) color = color.lerp(demomath::Color3(1.0f, 0.7f, 0.4f), orange);
  drawBillboards(particles, color);
}

}  // namespace scenes
