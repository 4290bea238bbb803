#pragma once
// Timeline entries and the fixed-step timer that advances their scenes.
//
// An entry is active at demo time t when start <= t < end. Its timer turns
// elapsed demo time into 10 ms ticks; a tick needs strictly more than one
// step accumulated, so one 10 ms remainder is always kept back, and at most
// 300 ms are ever accumulated (a seek never causes more than 30 ticks).

#include <memory>
#include <string>

namespace democore {

class FixedStepTimer {
 public:
  FixedStepTimer(int step, int maxSteps) : step_(step), maxSteps_(maxSteps) {}
  void update(int time);
  bool ready() const { return accumulated_ > step_; }
  void consume() { accumulated_ -= step_; }
  int accumulated() const { return accumulated_; }
  int lastDelta() const { return lastDelta_; }

 private:
  int lastDelta_ = 0;
  int lastTime_ = 0;
  int accumulated_ = 0;
  int step_;
  int maxSteps_;
};

struct TimelineEntry {
  TimelineEntry(const std::string& name, int startMs, int endMs, int prio)
      : timer(std::make_unique<FixedStepTimer>(10, 30)), start(startMs), end(endMs), priority(prio), sceneName(name) {}

  bool isActive(int t) const { return start <= t && t < end; }
  // Normalised position of t inside the entry: 0 at start, towards 1 at end.
  float positionAt(int t) const;

  // The production's scene for sceneName, by its index in the production's
  // own list; resolved by initScenes, -1 when no scene has the name.
  int sceneIndex = -1;
  std::unique_ptr<FixedStepTimer> timer;
  int start;
  int end;
  int priority;
  std::string sceneName;
};

}  // namespace democore
