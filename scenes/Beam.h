#pragma once
// Beam: a short-lived fan of light that bursts from the globe's beam point —
// four translucent triangles from a bright apex out to a far square, which
// flare up and die away along a half sine over the beam's life.
//
// All birth values come from the "mordvale" parameters (beam*), drawn from
// the global generator in a fixed order.

#include "math/Color3.h"
#include "math/Vector3.h"

namespace script {
class ParamView;
}

namespace scenes {

class VertexBatch;

class Beam {
 public:
  // Births the beam at point; its peak opacity is "beamalpha" x alphaFactor.
  void init(const script::ParamView& params, const demomath::Vector3& point, float alphaFactor);
  // One tick: energy -0.01. False once the energy is below 0 (dead).
  bool age();
  // The four triangles of the fan (apex, corner i, corner i+1).
  void appendTo(VertexBatch& triangles) const;

  demomath::Vector3 apex;
  demomath::Vector3 top;
  demomath::Vector3 corners[4];
  float energy = 0.0f;
  float maxEnergy = 0.0f;
  float fade = 0.0f;
  float alpha = 0.0f;
  demomath::Color3 color;
};

}  // namespace scenes
