/*
 * Implements the particle life rule and the quads particles are drawn as. born starts a particle
 * at full energy. tick spends 0.01 energy and, if the particle is still alive, moves it and shapes
 * its size and alpha along a half sine of its age. tickParticles runs tick over a list and packs
 * the survivors together. appendBillboards turns a list into one textured quad per particle in a
 * batch.
 */
#include "scenes/Particle.h"

#include <cmath>

#include "scenes/SceneConstants.h"
#include "scenes/VertexBatch.h"

namespace scenes {

using demomath::Vector3;

Particle Particle::born(const Vector3& position, const Vector3& velocity, float maxEnergy,
                        float maxSize, float maxAlpha) {
  Particle p;
  p.position = position;
  p.velocity = velocity;
  p.energy = maxEnergy;
  p.maxEnergy = maxEnergy;
  p.maxSize = maxSize;
  p.maxAlpha = maxAlpha;
  return p;
}

bool Particle::tick() {
  energy -= 0.01f;
  // The death test comes before any update. With maxEnergy under 0.01 (0 included), the particle
  // dies on its first tick, so the division below never sees a zero maxEnergy.
  if (energy < 0.0f) return false;
  position += velocity;
  // Example: maxEnergy 1 and energy 0.5 give age 0.5, s close to 1, so size and alpha are near
  // their maxima.
  age = 1.0f - energy / maxEnergy;
  const float s = std::sin(kPi * age);
  size = maxSize * s;
  alpha = maxAlpha * s;
  return true;
}

void tickParticles(std::vector<Particle>& particles) {
  // Compact in place: survivors move down over the dead, order kept.
  size_t kept = 0;
  for (size_t i = 0; i < particles.size(); ++i) {
    if (!particles[i].tick()) continue;
    // A survivor already in place is not copied onto itself.
    if (kept != i) particles[kept] = particles[i];
    ++kept;
  }
  particles.resize(kept);
}

void appendBillboards(VertexBatch& batch, const std::vector<Particle>& particles,
                      const demomath::Color3& color, const Vector3& right, const Vector3& up) {
  // Four vertices per particle.
  batch.reserve(batch.size() + particles.size() * 4);
  for (const Particle& p : particles) {
    const Vector3 r = right * p.size;
    const Vector3 u = up * p.size;
    // The colour is set once per quad, so all four corners share the particle's alpha.
    batch.color(color, p.alpha);
    batch.texCoord(0.0f, 0.0f);
    batch.vertex(p.position - r - u);
    batch.texCoord(1.0f, 0.0f);
    batch.vertex(p.position + r - u);
    batch.texCoord(1.0f, 1.0f);
    batch.vertex(p.position + r + u);
    batch.texCoord(0.0f, 1.0f);
    batch.vertex(p.position - r + u);
  }
}

}  // namespace scenes
