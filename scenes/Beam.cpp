#include "scenes/Beam.h"

#include <cmath>

#include "math/Matrix3.h"
#include "math/Random.h"
#include "math/Range.h"
#include "scenes/SceneConstants.h"
#include "scenes/VertexBatch.h"
#include "script/ParamView.h"

namespace scenes {

using demomath::Color3;
using demomath::Matrix3;
using demomath::Vector3;

void Beam::init(const script::ParamView& params, const Vector3& point, float alphaFactor) {
  // Every random draw below is sequenced on its own line: the draws must
  // happen in exactly this order.
  maxEnergy = params.getRange("beamenergy").random();
  energy = maxEnergy;
  fade = 0.0f;

  if (demomath::randomChance(0.5f)) {
    const Vector3 c = demomath::randomOnSphere(1.0f);
    color = Color3(c.x, c.y, c.z);  // channels may be negative: a darker edge
  } else {
    color = Color3(1.0f, 1.0f, 1.0f);
  }

  alpha = params.getRange("beamalpha").random() * alphaFactor;
  demomath::randomFloat(1.0f);  // drawn and unused; it keeps the sequence

  const float radius = params.getRange("beamradius").random();
  apex = point + demomath::randomOnSphere(radius);

  const float height = params.getRange("beamheight").random();
  top = apex + Vector3(0.0f, height, 0.0f);

  const demomath::Range rotation = params.getRange("beamrotation");
  const float ra = rotation.random();
  const float rb = rotation.random();
  const float w = params.getFloat("beamwidth");
  const float turn = 2.0f * kPi * demomath::randomFloat(1.0f);
  const Matrix3 m = Matrix3::rotation(ra, turn, rb);

  // The rotation turns the square about the world origin, which scatters
  // the fans of successive beams in random directions.
  corners[0] = m * (top + Vector3(-w, 0.0f, -w));
  corners[1] = m * (top + Vector3(w, 0.0f, -w));
  corners[2] = m * (top + Vector3(w, 0.0f, w));
  corners[3] = m * (top + Vector3(-w, 0.0f, w));
}

bool Beam::age() {
  energy -= 0.01f;
  if (energy < 0.0f) return false;
  fade = 1.0f - energy / maxEnergy;
  return true;
}

float Beam::peakAlpha() const { return alpha * std::sin(kPi * fade); }

bool Beam::addsNothing() const { return peakAlpha() < kNoAdditiveStep; }

void Beam::appendTo(VertexBatch& triangles) const {
  const float a = peakAlpha();
  const Color3 inner = Color3(1.0f, 1.0f, 1.0f).lerp(color, 0.5f);
  for (int i = 0; i < 4; ++i) {
    triangles.color(inner, a);
    triangles.vertex(apex);
    triangles.color(color, 0.0f);
    triangles.vertex(corners[i]);
    triangles.vertex(corners[(i + 1) % 4]);
  }
}

}  // namespace scenes
