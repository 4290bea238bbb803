/*
 * Lets the poem disk tests press keys through the window's message path, one message per
 * dispatched frame, and provides a song output that logs each jukebox call into a shared record
 * and answers with that record's preset results.
 */
#include "PoemDiskTestSupport.h"

#include "support/WindowKeys.h"
#include "app/DemoSystem.h"

const democore::KeyState& engineKeys() { return DemoSystem::instance().window(); }

// Each key message is the one message of a frame's dispatch step.
void pressKey(int vk) {
  queueKeyDown(vk);
  dispatchFrame();
}

void releaseKey(int vk) {
  queueKeyUp(vk);
  dispatchFrame();
}

void clearKeys() { releaseAllKeys(); }

audio::BackendResult RecordingSongOutput::open() {
  record_->calls.push_back("open");
  return record_->openResult;
}

audio::BackendResult RecordingSongOutput::load(const void* data, size_t size) {
  record_->calls.push_back("load");
  record_->loadedBytes.emplace_back(static_cast<const char*>(data), size);
  // lengthMs reports the record's length only after a load whose preset result is ok; release sets
  // it back to 0.
  loaded_ = record_->loadResult.ok();
  return record_->loadResult;
}

audio::BackendResult RecordingSongOutput::play(float gain) {
  record_->calls.push_back(gain == 1.0f ? "play" : "play at other gain");
  return record_->playResult;
}

void RecordingSongOutput::release() {
  record_->calls.push_back("release");
  loaded_ = false;
}
