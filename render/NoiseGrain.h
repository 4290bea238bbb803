#pragma once
// NoiseGrain: the film grain the noise pass adds, made once from a noise
// picture instead of for every pixel of every frame. The grain is a
// high-pass of the picture (each texel less the average of its four
// neighbours 6/256 of the picture away, times 2.5), mixed mostly towards
// its grey: grain = mix(grey, highpass, 0.35).
//
// Reading the grain with linear filtering gives what filtering the picture
// five times and mixing would give, because the filter is linear and the
// neighbours lie whole texels apart (6 texels on a 256-texel picture). On
// picture sizes where 6/256 is not a whole number of texels the neighbours
// are interpolated between texels, which only approximates that. The
// neighbours wrap round the edges: the noise pictures repeat across the
// screen (a clamped picture would match only inside its edges).
//
// What it does NOT do: touch OpenGL. The noise pass uploads the result.

#include <vector>

namespace render {

constexpr float kGrainApart = 6.0f / 256.0f;  // neighbour distance, in picture widths
constexpr float kGrainGain = 2.5f;
constexpr float kGrainColour = 0.35f;  // how much colour the grey grain keeps

// The grain of an RGBA picture (width x height, rows in texture order):
// three floats per texel, in the same order.
std::vector<float> noiseGrain(const unsigned char* rgba, int width, int height);

}  // namespace render
