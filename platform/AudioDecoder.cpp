#include "platform/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

// libsndfile reads the bytes through its virtual I/O: a read cursor over the
// caller's buffer. Writing is refused; the decoder only ever reads.

namespace audio {

namespace {

struct MemoryFile {
  const unsigned char* data = nullptr;
  sf_count_t size = 0;
  sf_count_t cursor = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  MemoryFile& file = *static_cast<MemoryFile*>(user);
  sf_count_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file.cursor; break;
    case SEEK_END: base = file.size; break;
    default: return -1;
  }
  const sf_count_t target = base + offset;
  if (target < 0 || target > file.size) return -1;
  file.cursor = target;
  return file.cursor;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
  MemoryFile& file = *static_cast<MemoryFile*>(user);
  if (count <= 0) return 0;
  const sf_count_t n = std::min(count, file.size - file.cursor);
  if (n <= 0) return 0;
  std::copy(file.data + file.cursor, file.data + file.cursor + n, static_cast<unsigned char*>(out));
  file.cursor += n;
  return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->cursor; }

}  // namespace

int64_t framesToMs(int64_t frames, int sampleRate) {
  if (sampleRate <= 0 || frames <= 0) return 0;
  return frames * 1000 / sampleRate;
}

int64_t soundLengthMs(const void* data, size_t size) {
  Decoder decoder;
  if (!decoder.open(data, size)) return -1;
  const PcmFormat format = decoder.format();
  if (format.frames >= 0) return framesToMs(format.frames, format.sampleRate);
  // A file cut short: its length is what decodes.
  int64_t frames = 0;
  std::vector<int16_t> piece;
  for (int64_t got; (got = decoder.read(65536, piece)) > 0;) frames += got;
  return frames > 0 ? framesToMs(frames, format.sampleRate) : -1;
}

struct Decoder::State {
  MemoryFile file;
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SNDFILE* handle = nullptr;
  int fileChannels = 0;
  std::vector<float> pcm;  // one read as floats, in the file's own channels
};

Decoder::Decoder() = default;
Decoder::~Decoder() { close(); }

bool Decoder::open(const void* data, size_t size) {
  close();
  if (!data || size == 0) return false;
  auto state = std::make_unique<State>();
  state->file.data = static_cast<const unsigned char*>(data);
  state->file.size = static_cast<sf_count_t>(size);
  SF_INFO info{};
  state->handle = sf_open_virtual(&state->io, SFM_READ, &info, &state->file);
  if (!state->handle) return false;
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) {
    sf_close(state->handle);
    return false;
  }
  state->fileChannels = info.channels;
  format_.channels = std::min(info.channels, 2);
  format_.sampleRate = info.samplerate;
  format_.frames = info.frames == SF_COUNT_MAX ? -1 : info.frames;
  state_ = std::move(state);
  return true;
}

void Decoder::close() {
  if (state_ && state_->handle) sf_close(state_->handle);
  state_.reset();
  format_ = PcmFormat();
}

bool Decoder::isOpen() const { return state_ != nullptr; }

int64_t Decoder::read(int64_t frames, std::vector<int16_t>& out) {
  out.clear();
  if (!state_ || frames <= 0) return 0;
  // Every format is read as floats in -1..1 (libsndfile normalises integer
  // and floating-point files alike) and converted here, so float files are
  // neither scaled to their peak nor read as near-silence.
  const int fileChannels = state_->fileChannels;
  const int channels = format_.channels;
  std::vector<float>& pcm = state_->pcm;
  pcm.resize(static_cast<size_t>(frames * fileChannels));
  const sf_count_t got = std::max<sf_count_t>(sf_readf_float(state_->handle, pcm.data(), frames), 0);
  out.resize(static_cast<size_t>(got * channels));
  for (sf_count_t f = 0; f < got; ++f) {
    for (int c = 0; c < channels; ++c) {
      // Scaled by 32768 so 16-bit sources come back sample for sample.
      const long v = std::lrint(pcm[f * fileChannels + c] * 32768.0f);
      out[f * channels + c] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
    }
  }
  return got;
}

}  // namespace audio
