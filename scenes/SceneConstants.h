#pragma once
// Constants shared by the scenes.

namespace scenes {

// The scenes' pi: the single-precision 3.141592 the effects were tuned with,
// not the exact value. Fades, pulses and rotations all use it.
constexpr float kPi = 3.141592f;

// Under additive blending (source alpha, one) into the 8-bit render
// targets, a draw whose every vertex alpha is below this adds less than
// half a step to each channel (colours are at most 1 and the alpha inside
// a primitive lies between its vertices'), which the target's rounding
// drops: such a draw leaves every pixel as it was. Just under half a step,
// so that an alpha a rounding error above its vertices' still rounds to no
// change.
constexpr float kNoAdditiveStep = 0.49f / 255.0f;

}  // namespace scenes
