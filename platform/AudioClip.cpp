#include "platform/AudioClip.h"

#include <AL/al.h>

#include <cstdint>

#include "platform/AudioDevice.h"

namespace audio {

namespace {

// The first piece is short so that it is ready a few milliseconds after
// open(); the rest come in longer pieces to keep the queue short.
constexpr int64_t kFirstPieceMs = 500;
constexpr int64_t kPieceMs = 5000;

}  // namespace

Clip::~Clip() { close(); }

bool Clip::open(const void* data, size_t size) {
  close();
  if (!retainDevice()) return false;
  if (!decoder_.open(data, size)) {
    closeDevice();
    return false;
  }
  format_ = decoder_.format();
  firstChannel_.clear();
  stop_ = false;
  done_ = false;
  decodedFrames_ = 0;
  open_ = true;
  worker_ = std::thread(&Clip::run, this);
  if (format_.frames < 0) {
    // The header does not tell the length (a file cut short): the length
    // must be known when open() returns, so this one is decoded in full
    // first. Only damaged files take this path.
    const int64_t decoded = waitDecoded(INT64_MAX);
    if (decoded == 0) {
      close();
      return false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    format_.frames = decoded;
  }
  return true;
}

void Clip::close() {
  if (!open_) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  if (worker_.joinable()) worker_.join();
  for (const Piece& piece : pieces_) alDeleteBuffers(1, &piece.buffer);
  pieces_.clear();
  firstChannel_.clear();
  firstChannel_.shrink_to_fit();
  decoder_.close();
  decodedFrames_ = 0;
  format_ = PcmFormat();
  open_ = false;
  closeDevice();
}

void Clip::pieces(size_t from, std::vector<Piece>& out) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (size_t i = from; i < pieces_.size(); ++i) out.push_back(pieces_[i]);
}

int64_t Clip::waitDecoded(int64_t frames) {
  std::unique_lock<std::mutex> guard(lock_);
  progress_.wait(guard, [&] { return decodedFrames_ >= frames || done_; });
  return decodedFrames_;
}

void Clip::firstChannel(int64_t first, int count, float* out) const {
  std::lock_guard<std::mutex> guard(lock_);
  const int64_t available = static_cast<int64_t>(firstChannel_.size());
  for (int i = 0; i < count; ++i) {
    const int64_t frame = first + i;
    out[i] = frame >= 0 && frame < available ? firstChannel_[static_cast<size_t>(frame)] / 32768.0f : 0.0f;
  }
}

int64_t Clip::decodedFrames() const {
  std::lock_guard<std::mutex> guard(lock_);
  return decodedFrames_;
}

bool Clip::complete() const {
  std::lock_guard<std::mutex> guard(lock_);
  return done_;
}

int64_t Clip::totalFrames() const {
  std::lock_guard<std::mutex> guard(lock_);
  return done_ ? decodedFrames_ : format_.frames;
}

void Clip::run() {
  const ALenum format = format_.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  const int64_t rate = format_.sampleRate;
  int64_t want = (rate * kFirstPieceMs + 999) / 1000;
  std::vector<int16_t> pcm;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (stop_) break;
    }
    const int64_t got = decoder_.read(want, pcm);
    if (got <= 0) break;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (buffer == 0 || !alIsBuffer(buffer)) break;
    const ALsizei bytes = static_cast<ALsizei>(pcm.size() * sizeof(int16_t));
    alBufferData(buffer, format, pcm.data(), bytes, static_cast<ALsizei>(rate));
    // The stored size tells whether the data arrived: the error flag is
    // shared with the main thread and cannot be read reliably from here.
    ALint stored = 0;
    alGetBufferi(buffer, AL_SIZE, &stored);
    if (stored <= 0) {
      alDeleteBuffers(1, &buffer);
      break;
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      pieces_.push_back(Piece{buffer, got});
      for (int64_t f = 0; f < got; ++f) firstChannel_.push_back(pcm[static_cast<size_t>(f * format_.channels)]);
      decodedFrames_ += got;
    }
    progress_.notify_all();
    want = rate * kPieceMs / 1000;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    done_ = true;
  }
  progress_.notify_all();
}

}  // namespace audio
