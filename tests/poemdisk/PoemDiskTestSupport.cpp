#include "PoemDiskTestSupport.h"

#include "platform/Platform.h"
#include "shell/DemoSystem.h"

namespace {
void send(platform::MessageType type, int vk) {
  platform::Message message;
  message.type = type;
  message.key = vk;
  DemoSystem::instance().window().handleMessage(message);
}
}  // namespace

void pressKey(int vk) { send(platform::MessageType::KeyDown, vk); }
void releaseKey(int vk) { send(platform::MessageType::KeyUp, vk); }

void clearKeys() {
  for (int vk = 0; vk < 256; ++vk) releaseKey(vk);
}

audio::BackendResult RecordingSongOutput::open() {
  record_->calls.push_back("open");
  return record_->openResult;
}

audio::BackendResult RecordingSongOutput::load(const void* data, size_t size) {
  record_->calls.push_back("load");
  record_->loadedBytes.emplace_back(static_cast<const char*>(data), size);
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
