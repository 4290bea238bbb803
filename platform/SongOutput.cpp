/*
 * Plays one song at a time through OpenAL from encoded bytes held in memory, and reports every
 * failure as the back end's own code and text. open takes a use of the shared device once. load
 * releases the old sound, then checks the bytes with a libsndfile header probe over an in-memory
 * reader, so a bad file is reported with libsndfile's error. Only after that does it open the
 * clip. play builds a voice on that clip, and release and destruction always tear down the voice
 * before the clip.
 */
#include "platform/SongOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>

#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioVoice.h"

namespace audio {

namespace {

// Seconds of a song decoded before it starts: enough to ride out the next
// few frames, short enough that a key press changes the song at once.
constexpr double kStartAhead = 1.0;

// Reads the pending ALC error; when none is pending it reports the fallback code, so a failure the
// library did not flag still comes back non-zero. The text falls back to empty when the library
// has none.
BackendResult alcResult(int fallback) {
  int code = alcGetError(nullptr);
  if (code == ALC_NO_ERROR) code = fallback;
  const ALCchar* text = alcGetString(nullptr, code);
  return {code, text ? text : ""};
}

// Same as alcResult, for the AL error state.
BackendResult alResult(int fallback) {
  int code = alGetError();
  if (code == AL_NO_ERROR) code = fallback;
  const ALchar* text = alGetString(code);
  return {code, text ? text : ""};
}

BackendResult sndfileResult(int code) { return {code, sf_error_number(code)}; }

// Reads the header of the bytes with libsndfile to learn why they cannot be
// decoded: its error number and text, or a malformed-file error for a header
// that promises no frames.
struct ProbeFile {
  const unsigned char* data;
  sf_count_t size;
  sf_count_t cursor;
};

sf_count_t probeLength(void* user) { return static_cast<ProbeFile*>(user)->size; }

sf_count_t probeSeek(sf_count_t offset, int whence, void* user) {
  ProbeFile& f = *static_cast<ProbeFile*>(user);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.cursor : f.size;
  const sf_count_t target = base + offset;
  if (target < 0 || target > f.size) return -1;
  f.cursor = target;
  return target;
}

// Copies no more than the bytes left. Example: size 100, cursor 90, count 64 copies 10 bytes and
// moves the cursor to 100.
sf_count_t probeRead(void* out, sf_count_t count, void* user) {
  ProbeFile& f = *static_cast<ProbeFile*>(user);
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, f.size - f.cursor));
  std::copy(f.data + f.cursor, f.data + f.cursor + n, static_cast<unsigned char*>(out));
  f.cursor += n;
  return n;
}

// The probe only reads, so every write is refused with 0 bytes.
sf_count_t probeWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t probeTell(void* user) { return static_cast<ProbeFile*>(user)->cursor; }

// Null or empty bytes count as an unrecognised format without calling libsndfile. When opening
// fails and libsndfile reports no error, unrecognised format is returned as well. The handle is
// closed at once, since only the header fields are needed.
BackendResult probe(const void* data, size_t size) {
  if (!data || size == 0) return sndfileResult(SF_ERR_UNRECOGNISED_FORMAT);
  ProbeFile file{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{probeLength, probeSeek, probeRead, probeWrite, probeTell};
  SF_INFO info{};
  SNDFILE* handle = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!handle) {
    const int code = sf_error(nullptr);
    return sndfileResult(code != SF_ERR_NO_ERROR ? code : SF_ERR_UNRECOGNISED_FORMAT);
  }
  sf_close(handle);
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0) return sndfileResult(SF_ERR_MALFORMED_FILE);
  return {};
}

class OpenALSongOutput : public SongOutput {
 public:
  // The voice and clip go first. The device is closed only if open took a use of it.
  ~OpenALSongOutput() override {
    release();
    if (opened_) closeDevice();
  }

  // A second open succeeds without taking another use of the device.
  BackendResult open() override {
    if (opened_) return {};
    if (!openDevice()) return alcResult(ALC_INVALID_DEVICE);
    opened_ = true;
    return {};
  }

  // Releasing first means a failed load leaves nothing loaded. If the clip still fails after a
  // clean probe, deviceOpen() decides whether to blame the file or report a lost device.
  BackendResult load(const void* data, size_t size) override {
    release();
    if (!opened_) return alcResult(ALC_INVALID_DEVICE);
    const BackendResult probed = probe(data, size);
    if (!probed.ok()) return probed;
    if (!clip_.open(data, size)) {
      return deviceOpen() ? sndfileResult(SF_ERR_MALFORMED_FILE) : alcResult(ALC_INVALID_DEVICE);
    }
    return {};
  }

  int lengthMs() const override {
    // Clamps very long clips to the largest int.
    return clip_.isOpen() ? static_cast<int>(std::min<int64_t>(clip_.lengthMs(), 0x7fffffff)) : 0;
  }

  BackendResult play(float gain) override {
    if (!clip_.isOpen()) return alResult(AL_INVALID_OPERATION);
    alGetError();  // start from a clean error state
    // Any AL error raised by create is reported here, not an older one, because the error state
    // was cleared just above.
    if (!voice_.create(clip_)) return alResult(AL_INVALID_OPERATION);
    voice_.setStartAhead(kStartAhead);
    voice_.setGain(gain);
    voice_.play();
    return {};
  }

  // Only the voice goes; the clip stays loaded, so play can start it again from the beginning.
  void stop() override { voice_.destroy(); }

  void release() override {
    voice_.destroy();
    clip_.close();
  }

  void service() override {
    // The call's result is unused; it is made for its effect on the voice, and only while a voice
    // exists.
    if (voice_.exists()) voice_.state();
  }

 private:
  bool opened_ = false;
  Clip clip_;
  Voice voice_;  // declared after the clip: destroyed before it
};

}  // namespace

// Each call makes an output of its own with no device use yet; open must come before load.
std::unique_ptr<SongOutput> makeSongOutput() { return std::make_unique<OpenALSongOutput>(); }

}  // namespace audio
