/*
 * Each tick ages the drops, zeroes the energy of any below the ground, then births at most one new
 * drop while the count is under a limit scaled by the progress of the event "particles".
 */
#include "scenes/AirParticles.h"

#include <cmath>

#include "math/Random.h"
#include "math/Range.h"
#include "scenes/ParamLimits.h"
#include "render/SceneContext.h"

namespace scenes {

using demomath::Vector3;

void AirParticles::update(const render::SceneContext& context, int time) {
  tickParticles(particles);
  // A drop below the ground gets no energy left: it is invisible now and
  // removed by the next tick.
  for (Particle& p : particles) {
    if (p.position.y < 0.0f) p.energy = 0.0f;
  }

  const script::ParamView& params = context.params;
  // With a count of 200 and progress 0.5 the limit is 100; the cast truncates, so a fractional
  // limit rounds down.
  const int limit =
      static_cast<int>(readCount(params, kMaxAirParticles) * context.sync.eventProgress("particles", time));
  if (static_cast<int>(particles.size()) >= limit) return;

  const float radius = params.getRange("airparticlespawnradius").random();
  Vector3 position = demomath::randomOnSphere(radius);
  // Folding y keeps every birth on the upper half sphere, above the ground.
  position.y = std::fabs(position.y);
  const float maxEnergy = params.getRange("airparticleenergy").random();
  const float maxSize = params.getRange("airparticlesize").random();
  const float maxAlpha = params.getRange("airparticlealpha").random();
  const Vector3 direction = Vector3(0.0f, -1.0f, 0.0f) + demomath::randomOnSphere(1.0f);
  const Vector3 velocity = direction * params.getRange("airparticlespeed").random();
  particles.push_back(Particle::born(position, velocity, maxEnergy, maxSize, maxAlpha));
}

}  // namespace scenes
