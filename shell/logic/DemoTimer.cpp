/*
 * Runs the demo's millisecond clock from system time and pulls it onto the music when they drift;
 * FpsCounter rates frames against that clock.
 */
#include "shell/logic/DemoTimer.h"

#include <cstdlib>

#include "platform/Platform.h"

namespace {
int systemMs() { return static_cast<int>(platform::timeMs()); }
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
  time_ += d;
  // Resyncs only past 30 ms of drift and not in the music's last 40 ms: at 5000 ms with the music
  // at 5040, the clock jumps to 5040 and true comes back. With no music the length is 0, so a
  // clock at 0 or more is never pulled.
  if (std::abs(time_ - musicPosition) > 30 && time_ <= musicLength - 40) {
    time_ = musicPosition;
    return true;
  }
  return false;
}

void DemoTimer::seekRelative(int ms) {
  time_ += ms;
  if (time_ < 0) time_ = 0;
}

void DemoTimer::seek(int ms) { time_ = ms < 0 ? 0 : ms; }

void FpsCounter::reset() {
  frames_ = 0;
  lastTime_ = 0;
  elapsed_ = 0;
  fps_ = 0.0f;
}

void FpsCounter::update(int demoTime) {
  const int d = std::abs(demoTime - lastTime_);
  lastTime_ = demoTime;
  frames_ += 1;
  elapsed_ += d;
  if (elapsed_ > 1000) {
    fps_ = static_cast<float>(frames_) / static_cast<float>(elapsed_) * 1000.0f;
    frames_ = 0;
    elapsed_ = 0;
  }
}
