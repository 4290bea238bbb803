/*
 * Thin wrappers that read the process-wide SyncManager instance at its own current time, with no
 * time argument. eventStarted asks the named event whether it has started at sync.now().
 */
#include "scenes/SyncReadings.h"

#include "sync/SyncManager.h"

namespace scenes {

using democore::SyncManager;

float eventProgress(const std::string& name) { return SyncManager::instance().eventProgress(name); }

bool eventStarted(const std::string& name) {
  const SyncManager& sync = SyncManager::instance();
  return sync.getEvent(name).started(sync.now());
}

float triggerValue(const std::string& name) { return SyncManager::instance().triggerValue(name); }

int triggerCount(const std::string& name) { return SyncManager::instance().triggerCount(name); }

}  // namespace scenes
