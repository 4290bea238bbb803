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
  // The apex's alpha now: "alpha" along the half sine of the fade. The
  // corners have 0 and every pixel of the fan lies between.
  float peakAlpha() const;
  // True when drawing the fan would leave every pixel as it was. It is
  // drawn with additive blending (source alpha, one) into 8-bit targets:
  // each channel gains at most colour x alpha, colour at most 1, alpha at
  // most the apex's, and an apex alpha under half an 8-bit step adds less
  // than half a step everywhere, which the target's rounding drops (0 or
  // below, at birth and the very end of the life, adds nothing at all).
  bool addsNothing() const;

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
