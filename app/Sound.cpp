#include "app/Sound.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSpectrum.h"
#include "platform/AudioVoice.h"
#include "base/Files.h"
#include "base/Log.h"

// The sound system is the process's audio device; a stream is a clip (the
// file decoded in the background) and a voice (the channel it plays on).
// The voice exists from load on, but counts as a channel only once played:
// until then, and again after the music has finished, position is 0 and
// pause and seek do nothing.

namespace {
bool g_instanceExists = false;
bool g_audible = true;
bool g_open = false;
int g_loads = 0;  // numbers the loaded streams, so views can tell one from another
}  // namespace

struct SoundStream::Backend {
  audio::Clip clip;
  audio::Voice voice;  // declared after the clip: destroyed before it
};

Sound* Sound::create() {
  if (g_instanceExists) throw std::runtime_error("One instance of class Sound allready running");
  Sound* sound = new (std::nothrow) Sound();
  if (!sound) throw std::runtime_error("Sound::create(): Memory allocation error");
  g_instanceExists = true;
  return sound;
}

bool Sound::init() {
  if (!g_open) g_open = audio::openDevice();
  return g_open;
}

void Sound::close() {
  // A stream that still holds its buffers keeps the device open until it is
  // released; the device counts its users.
  if (g_open) audio::closeDevice();
  g_open = false;
  g_instanceExists = false;
  delete this;
}

bool Sound::audible() { return g_audible; }
void Sound::setAudible(bool audible) { g_audible = audible; }
bool Sound::isOpen() { return g_open; }

SoundStream::SoundStream() = default;
SoundStream::~SoundStream() { release(); }

bool SoundStream::load(const std::string& path) {
  release();
  std::string bytes;
  std::string refusal;
  if (!files::readAll(path, bytes, files::kSongLimit, &refusal)) {
    logEntry("Cannot load sound stream ", path, files::refusalNote(refusal));
    return false;
  }
  data_.assign(bytes.begin(), bytes.end());
  // Without an open sound system the stream stays without sound (the user
  // may have none). Bytes that are no sound file leave it silent too, but
  // that is a broken data folder, so the log says so.
  if (!Sound::isOpen()) return false;
  auto backend = std::make_unique<Backend>();
  if (!backend->clip.open(data_.data(), data_.size())) {
    logEntry("Cannot decode sound stream ", path);
    return false;
  }
  if (!backend->voice.create(backend->clip)) return false;
  backend->voice.setGain(volume_);
  length_ = static_cast<int>(std::min<int64_t>(backend->clip.lengthMs(), INT_MAX));
  backend_ = std::move(backend);
  loadId_ = ++g_loads;
  return true;
}

void SoundStream::release() {
  // The voice goes first, then the clip and its decoder, then the bytes the
  // decoder was reading.
  backend_.reset();
  data_.clear();
  data_.shrink_to_fit();
  length_ = 0;
  playing_ = false;
}

void SoundStream::play() {
  if (!backend_) return;
  backend_->voice.play();
  backend_->voice.setGain(volume_);
  playing_ = true;
}

void SoundStream::setPaused(bool paused) {
  if (hasChannel()) backend_->voice.setPaused(paused);
}

void SoundStream::setPosition(int ms) {
  if (hasChannel()) backend_->voice.setPosition(ms / 1000.0);
}

int SoundStream::position() {
  if (!hasChannel()) return 0;
  return static_cast<int>(backend_->voice.position() * 1000.0);
}

void SoundStream::seekRelative(int ms) {
  int p = position() + ms;
  if (p < 0) p = 0;
  if (p < length_) setPosition(p);
}

void SoundStream::setVolume(float volume) {
  volume_ = Sound::audible() ? volume : 0.0f;
  if (backend_) backend_->voice.setGain(volume_);
}

void SoundStream::getWaveData(float* data, int count) {
  if (hasChannel()) backend_->voice.recentSamples(count, data);
}

void SoundStream::getSpectrum(float* data, int count) {
  if (!hasChannel() || count <= 0) return;
  std::vector<float> samples(static_cast<size_t>(count) * 2);
  if (backend_->voice.recentSamples(count * 2, samples.data())) audio::magnitudeSpectrum(samples.data(), count, data);
}

SoundStream::Samples SoundStream::samples() const {
  Samples out;
  if (!backend_) return out;
  out.id = loadId_;
  out.sampleRate = backend_->clip.format().sampleRate;
  out.frames = backend_->clip.totalFrames();
  out.decoded = backend_->clip.decodedFrames();
  return out;
}

void SoundStream::firstChannel(int64_t first, int count, float* out) const {
  if (count <= 0) return;
  if (backend_) {
    backend_->clip.firstChannel(first, count, out);
  } else {
    std::fill(out, out + count, 0.0f);
  }
}

bool SoundStream::hasSound() const { return backend_ != nullptr; }

bool SoundStream::hasChannel() const {
  if (!backend_) return false;
  const audio::Voice::State state = backend_->voice.state();
  return state == audio::Voice::State::Playing || state == audio::Voice::State::Paused;
}
