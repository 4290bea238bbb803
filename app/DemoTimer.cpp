#include "app/DemoTimer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/Platform.h"

namespace {
int systemMs() { return static_cast<int>(platform::timeMs()); }

// Demo time is a signed 32-bit count of ms from 0 up. A start or a seek near
// its top must stay there, not wrap round to a negative time (which reads as
// the start of the demo): sums are made in 64 bits and held in 0..INT_MAX.
int demoTimeSum(int time, int64_t delta) {
  const int64_t sum = static_cast<int64_t>(time) + delta;
  if (sum < 0) return 0;
  if (sum > INT_MAX) return INT_MAX;
  return static_cast<int>(sum);
}
}  // namespace

void DemoTimer::start() {
  start_ = systemMs();
  last_ = start_;
  paused_ = false;
  time_ = 0;
}

bool DemoTimer::update(int musicPosition, int musicLength) {
  const int now = systemMs();
  // The system clock wraps like a 32-bit counter; unsigned subtraction keeps
  // the difference right across the wrap.
  const int d = static_cast<int>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last_));
  last_ = now;
  if (paused_) return false;
  time_ = demoTimeSum(time_, d);
  if (std::abs(time_ - musicPosition) > 30 && time_ <= musicLength - 40) {
    time_ = musicPosition;
    return true;
  }
  return false;
}

void DemoTimer::seekRelative(int ms) { time_ = demoTimeSum(time_, ms); }

void DemoTimer::seek(int ms) { time_ = ms < 0 ? 0 : ms; }

void FpsCounter::reset() {
  frames_ = 0;
  lastTime_ = 0;
  elapsed_ = 0;
  fps_ = 0.0f;
}

void FpsCounter::update(int demoTime) {
  // A seek may span the whole range of demo time: 64 bits, held in int.
  const int64_t d = std::llabs(static_cast<int64_t>(demoTime) - lastTime_);
  lastTime_ = demoTime;
  frames_ += 1;
  elapsed_ = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(elapsed_) + d, INT_MAX));
  if (elapsed_ > 1000) {
    fps_ = static_cast<float>(frames_) / static_cast<float>(elapsed_) * 1000.0f;
    frames_ = 0;
    elapsed_ = 0;
  }
}
