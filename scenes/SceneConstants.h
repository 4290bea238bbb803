#pragma once
// Constants shared by the scenes.

namespace scenes {

// The scenes' pi: the single-precision 3.141592 the effects were tuned with,
// not the exact value. Fades, pulses and rotations all use it.
constexpr float kPi = 3.141592f;

}  // namespace scenes
