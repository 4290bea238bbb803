#pragma once
// Helpers of the poem disk tests: key presses through the window's message
// handling, and a song output that records what the jukebox asks of it.
// The captured log, fake clock and working folder come from tests/support.

#include <memory>
#include <string>
#include <vector>

#include "platform/SongOutput.h"
#include "sync/Frame.h"
#include "sync/KeyState.h"
#include "support/CapturedLog.h"
#include "support/FakeClock.h"
#include "support/TempFolder.h"

// Key messages as the window receives them, each in a frame of its own
// (support/WindowKeys.h): an edge lasts one frame, so release() also ends
// the pressed edge.
void pressKey(int vk);
void releaseKey(int vk);
void clearKeys();
// The engine window's keyboard, as the frame loop hands it to the disk.
const democore::KeyState& engineKeys();

// Every call the jukebox makes, in order: "open", "load <size>", "play",
// "stop", "release". The next results can be made to fail.
struct SongOutputRecord {
  std::vector<std::string> calls;
  std::vector<std::string> loadedBytes;  // what each load was given
  audio::BackendResult openResult;
  audio::BackendResult loadResult;
  audio::BackendResult playResult;
  int length = 61000;
};

class RecordingSongOutput : public audio::SongOutput {
 public:
  explicit RecordingSongOutput(std::shared_ptr<SongOutputRecord> record) : record_(std::move(record)) {}
  audio::BackendResult open() override;
  audio::BackendResult load(const void* data, size_t size) override;
  int lengthMs() const override { return loaded_ ? record_->length : 0; }
  audio::BackendResult play(float gain) override;
  void stop() override { record_->calls.push_back("stop"); }
  void release() override;
  void service() override {}

 private:
  std::shared_ptr<SongOutputRecord> record_;
  bool loaded_ = false;
};
