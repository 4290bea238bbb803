#pragma once
// SyncManager: beats, trigger lists and events by name, read from the script
// and evaluated by the scenes against the demo time.

namespace democore {

class SyncManager {
 public:
  static SyncManager& instance();
  void clear();
  // Recomputes every beat from the demo time (main loop, once per frame).
  void updateBeats();
  // Clears every beat's new-beat flag (end of the production's update).
  void clearBeatFlags();
};

}  // namespace democore
