#include "core/Sound.h"

#include <fstream>
#include <stdexcept>

#include "platform/Files.h"
#include "shell/logic/Log.h"

// Until an audio back end is wired in, the sound system never opens: the
// stream reads its file (so a missing song is still reported) but has no
// sound and no channel, and the demo clock runs on the system timer.

namespace {
bool g_instanceExists = false;
bool g_audible = true;
bool g_open = false;
Sound* g_instance = nullptr;
}  // namespace

struct SoundStream::Backend {};

Sound* Sound::create() {
  if (g_instanceExists) throw std::runtime_error("One instance of class Sound allready running");
  g_instance = new Sound();
  g_instanceExists = true;
  return g_instance;
}

bool Sound::init() {
  g_open = false;
  return false;
}

void Sound::close() {
  g_open = false;
  g_instanceExists = false;
  if (g_instance == this) g_instance = nullptr;
  delete this;
}

bool Sound::audible() { return g_audible; }
void Sound::setAudible(bool audible) { g_audible = audible; }
bool Sound::isOpen() { return g_open; }

SoundStream::SoundStream() = default;
SoundStream::~SoundStream() { release(); }

bool SoundStream::load(const std::string& path) {
  data_.clear();
  std::string bytes;
  if (!files::readAll(path, bytes)) {
    logEntry("Cannot load sound stream ", path);
    return false;
  }
  data_.assign(bytes.begin(), bytes.end());
  length_ = 0;
  return false;
}

void SoundStream::release() {
  data_.clear();
  data_.shrink_to_fit();
  backend_.reset();
}

void SoundStream::play() {}
void SoundStream::setPaused(bool) {}
void SoundStream::setPosition(int) {}
int SoundStream::position() { return 0; }

void SoundStream::seekRelative(int ms) {
  int p = position() + ms;
  if (p < 0) p = 0;
  if (p < length_) setPosition(p);
}

void SoundStream::setVolume(float volume) { volume_ = Sound::audible() ? volume : 0.0f; }
bool SoundStream::hasSound() const { return false; }
bool SoundStream::hasChannel() const { return false; }
