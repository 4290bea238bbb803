#pragma once
// A clip: one sound file, held in memory by the caller, decoded on a worker
// thread into a row of device buffers ("pieces"). The header is read at
// once, so the length is known as soon as open() returns; the samples follow
// in pieces of a few seconds, which a voice queues on its source in order.
// When the decode has run to the end, the pieces hold the whole sound.
//
// Decoding a four-minute Ogg Vorbis file and handing it to the device takes
// about a second on a busy two-core machine (a quarter of it decoding
// proper); doing it in the background keeps the loading bar and the image
// loading going.
//
// The first channel's samples stay in memory as well, for the wave and
// spectrum views of what is playing.
//
// What it does NOT do: play (AudioVoice.h does) or read files. Voices that
// play the clip must be destroyed before it is closed.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioDecoder.h"

namespace audio {

class Clip {
 public:
  Clip() = default;
  ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  // Reads the header of `size` bytes at `data` and starts decoding them in
  // the background. The bytes must stay alive until close(). False, with
  // nothing started, without an open device or when the bytes cannot be
  // decoded. A file whose header does not tell its length is decoded in
  // full before open() returns.
  bool open(const void* data, size_t size);
  // Stops the decode, waits for the worker and frees the buffers.
  void close();
  bool isOpen() const { return open_; }

  const PcmFormat& format() const { return format_; }
  int64_t lengthMs() const { return framesToMs(format_.frames, format_.sampleRate); }

  struct Piece {
    unsigned buffer = 0;  // OpenAL buffer name
    int64_t frames = 0;
  };
  // Appends the pieces from index `from` on that are decoded so far.
  void pieces(size_t from, std::vector<Piece>& out) const;
  // Blocks until `frames` frames are decoded or the decode has ended.
  // Returns the number of frames decoded.
  int64_t waitDecoded(int64_t frames);

  // Copies `count` samples of the first channel, from frame `first` on, as
  // floats in -1..1; frames before the start or not yet decoded give 0.
  void firstChannel(int64_t first, int count, float* out) const;

  // Frames decoded so far; the first channel holds exactly these.
  int64_t decodedFrames() const;

  // True once the decode has ended: every frame there is (the header's
  // count, or fewer for a damaged file) is in a piece.
  bool complete() const;
  // Frames of the sound: the header's count until the decode has ended,
  // then the number actually decoded.
  int64_t totalFrames() const;

 private:
  void run();

  bool open_ = false;
  PcmFormat format_;
  Decoder decoder_;
  std::thread worker_;
  mutable std::mutex lock_;
  std::condition_variable progress_;
  bool stop_ = false;
  bool done_ = false;
  std::vector<Piece> pieces_;
  std::vector<int16_t> firstChannel_;  // kept for the wave and spectrum views
  int64_t decodedFrames_ = 0;
};

}  // namespace audio
