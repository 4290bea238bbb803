#include "PoemDiskTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/Platform.h"
#include "shell/DemoSystem.h"
#include "shell/logic/Log.h"

CapturedLog::CapturedLog() { logging::redirect(&stream_); }
CapturedLog::~CapturedLog() { logging::redirect(nullptr); }

FakeClock::FakeClock() { platform::setTimeSource([this] { return now; }); }
FakeClock::~FakeClock() { platform::setTimeSource(nullptr); }

WorkFolder::WorkFolder() {
  char pattern[] = "/tmp/lh-poemdisk-XXXXXX";
  path_ = mkdtemp(pattern);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

WorkFolder::~WorkFolder() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void WorkFolder::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
}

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
