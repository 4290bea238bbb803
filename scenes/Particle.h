#pragma once
// Particle: one glowing drop of the Mordvale scene's particle systems (air,
// site fountain, ley particles), and the two things all kinds share: the
// per-tick life rule and the camera-facing square they are drawn as.
//
// A particle lives on its energy, 0.01 per tick, and swells and brightens
// along a half sine to its maximum at half its life.

#include <vector>

#include "math/Color3.h"
#include "math/Vector3.h"

class TextureManager;

namespace scenes {

class VertexBatch;

struct Particle {
  demomath::Vector3 position;
  demomath::Vector3 velocity;
  float energy = 0.0f;
  float maxEnergy = 0.0f;
  float size = 0.0f;
  float maxSize = 0.0f;
  float age = 0.0f;
  float alpha = 0.0f;
  float maxAlpha = 0.0f;

  // A newborn: energy = maxEnergy, size, alpha and age 0.
  static Particle born(const demomath::Vector3& position, const demomath::Vector3& velocity,
                       float maxEnergy, float maxSize, float maxAlpha);

  // One tick: energy -0.01; false when it fell below 0 (the particle is
  // dead and left as it was); otherwise moves and updates age, size, alpha.
  bool tick();
};

// Ticks every particle and removes the dead ones, keeping the others' order.
void tickParticles(std::vector<Particle>& particles);

// One quad per particle, in list order, facing the camera whose right and
// up axes are given, coloured (colour, particle alpha), with the texture
// coordinates (0,0) (1,0) (1,1) (0,1).
void appendBillboards(VertexBatch& batch, const std::vector<Particle>& particles,
                      const demomath::Color3& color, const demomath::Vector3& right,
                      const demomath::Vector3& up);

// Draws particles as billboards with texture "drop1.png" and additive
// blending, facing the current camera (reads the model-view matrix).
void drawBillboards(TextureManager& textures, const std::vector<Particle>& particles, const demomath::Color3& color);

}  // namespace scenes
