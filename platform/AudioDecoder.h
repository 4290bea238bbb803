#pragma once
// Decoding of a sound file held in memory (Ogg Vorbis, FLAC, WAV and the
// other formats libsndfile reads) into interleaved 16-bit PCM, one or two
// channels, a piece at a time.
//
// What it does NOT do: read files (the caller hands over the bytes and keeps
// them alive while the decoder is open) or play anything (see AudioClip.h).
//
// Use: open(bytes, size) -> format() -> read(...) until it returns 0 -> close.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

struct PcmFormat {
  int channels = 0;    // channels delivered by read(): 1 or 2
  int sampleRate = 0;  // frames per second
  int64_t frames = 0;  // frames in the file as its header tells; -1 when it
                       // does not (an Ogg file cut short has no last page)
};

// Milliseconds of `frames` frames at `sampleRate`, rounded down.
int64_t framesToMs(int64_t frames, int sampleRate);

// The length in milliseconds of the sound file in `data`, as a clip opened
// on it would tell it, without an audio device: the header's length, or the
// frames that decode when the header does not tell it. -1 when the bytes
// are no sound file that can be decoded.
int64_t soundLengthMs(const void* data, size_t size);

class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Reads the header. False, with nothing open, when the bytes are no sound
  // file that can be decoded or say they hold no frames at all.
  bool open(const void* data, size_t size);
  void close();
  bool isOpen() const;
  const PcmFormat& format() const { return format_; }

  // Decodes up to `frames` frames into `out` (resized to what was read).
  // Files with more than two channels give their first two. Returns the
  // number of frames read: 0 at the end of the data or on a decode error.
  int64_t read(int64_t frames, std::vector<int16_t>& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
  PcmFormat format_;
};

}  // namespace audio
