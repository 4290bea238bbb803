/*
 * Advances a fixed-step timer by the absolute change in demo time, capped at maxSteps steps, and
 * places a time within an entry's span.
 */
#include "sync/Timeline.h"

#include <cstdlib>

namespace democore {

void FixedStepTimer::update(int time) {
  lastDelta_ = std::abs(time - lastTime_);
  lastTime_ = time;
  accumulated_ += lastDelta_;
  if (accumulated_ > step_ * maxSteps_) accumulated_ = step_ * maxSteps_;
}

float TimelineEntry::positionAt(int t) const {
  if (t == start) return 0.0f;
  return static_cast<float>(t - start) / static_cast<float>(end - start);
}

}  // namespace democore
