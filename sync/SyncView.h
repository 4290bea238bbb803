#pragma once
// SyncView: the sync data as a scene reads it, always at a time the caller
// gives (the frame's time), so a reading never depends on a clock kept
// elsewhere. The readings by name: the progress of an event (0 before,
// rising to 1 across it, 1 after), whether it has started, the value of a
// trigger list (the sum of its decaying active triggers) and its count
// (triggers whose start has passed). A missing name is logged by the sync
// manager and reads as an event that never starts or an empty list.

#include <string>

#include "sync/SyncManager.h"

namespace democore {

class SyncView {
 public:
  explicit SyncView(const SyncManager& sync) : sync_(&sync) {}

  float eventProgress(const std::string& name, int t) const { return sync_->getEvent(name).progress(t); }
  bool eventStarted(const std::string& name, int t) const { return sync_->getEvent(name).started(t); }
  float triggerValue(const std::string& name, int t) const { return sync_->getTriggerList(name).value(t); }
  int triggerCount(const std::string& name, int t) const { return sync_->getTriggerList(name).passedCount(t); }

 private:
  const SyncManager* sync_;
};

}  // namespace democore
