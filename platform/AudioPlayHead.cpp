#include "platform/AudioPlayHead.h"

#include <algorithm>

namespace audio {

namespace {

// Rates used to close a small gap: a quarter faster or slower than real
// time moves a picture too little to be seen, and closes 20 ms in 80 ms.
constexpr double kFaster = 1.25;
constexpr double kSlower = 0.75;
// Gaps beyond these are not smoothed away: the play-head jumps forward to
// the lower bound, or stands still until the mixer has caught up.
constexpr double kJumpBehind = 0.1;
constexpr double kHoldAhead = 0.05;

}  // namespace

void PlayHead::reset(double position, double now) {
  position_ = position;
  lastNow_ = now;
}

double PlayHead::update(double lower, double now) {
  const double dt = std::max(0.0, now - lastNow_);
  lastNow_ = now;
  const double predicted = position_ + dt;
  const double upper = lower + slack_;
  double next = predicted;
  if (predicted < lower) {
    next = lower - predicted > kJumpBehind ? lower : std::min(lower, position_ + dt * kFaster);
  } else if (predicted > upper) {
    next = predicted - upper > kHoldAhead ? upper : std::max(upper, position_ + dt * kSlower);
  }
  position_ = std::max(position_, next);
  return position_;
}

double PlayHead::advance(double now) {
  position_ += std::max(0.0, now - lastNow_);
  lastNow_ = now;
  return position_;
}

}  // namespace audio
