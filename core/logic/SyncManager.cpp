/*
 * One SyncManager per process, built on the first instance() call and shared by every caller.
 */
#include "core/logic/SyncManager.h"

namespace democore {

SyncManager& SyncManager::instance() {
  static SyncManager manager;
  return manager;
}

void SyncManager::clear() {}
void SyncManager::updateBeats() {}
void SyncManager::clearBeatFlags() {}

}  // namespace democore
