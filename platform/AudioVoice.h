#pragma once
// A voice: one OpenAL source playing one clip, with its play-head.
//
// States: Idle (created, never played) -> Playing <-> Paused -> Ended (the
// clip played to its end). play() starts over from the beginning in any
// state. The position is the audible play-head (AudioPlayHead.h): smooth and
// monotonic while playing, frozen while paused, 0 when idle or ended.
//
// The source stops when the mixer is done with the last samples, one device
// latency before the listener hears them; the voice stays Playing until
// then, its play-head running on to the end.
//
// The clip decodes in the background; the voice queues its pieces on the
// source whenever it is asked for its state or position, so a voice polled
// once per frame keeps its queue filled. play() waits until a few seconds
// are decoded, far more than a frame lasts; should the source still run dry
// (nobody asked for seconds), it carries on from where it stopped.
//
// What it does NOT do: decode (the clip does) or know about demo time.
// All calls come from one thread.

#include <cstddef>
#include <cstdint>

#include "platform/AudioPlayHead.h"

namespace audio {

class Clip;

class Voice {
 public:
  enum class State { Idle, Playing, Paused, Ended };

  Voice() = default;
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Makes a source for an open clip and attaches it. False without a device.
  bool create(Clip& clip);
  void destroy();
  bool exists() const { return source_ != 0; }

  // Plays the clip from its beginning. Returns once the beginning is being
  // heard (the device latency later, at most 0.3 s), so a clock started
  // right after play() runs in step with what the listener hears. Waits for
  // the first seconds of the decode when it has only just begun.
  void play();
  // How many seconds of the clip must be decoded before play() starts the
  // source (5 by default; at least the first piece is always waited for).
  void setStartAhead(double seconds) { startAhead_ = seconds; }
  // Pauses or resumes; nothing unless playing or paused.
  void setPaused(bool paused);
  // Moves the play-head to `seconds` at once. False, and nothing changes,
  // when not playing or paused or when the target lies outside the clip. A
  // target the decode has not reached yet waits for it.
  bool setPosition(double seconds);
  // The audible play-head in seconds.
  double position();
  // The `count` samples of the clip's first channel that end at the
  // play-head, in -1..1 (0 before the start). False, writing nothing, when
  // not playing or paused.
  bool recentSamples(int count, float* out);
  void setGain(float gain);
  State state();

 private:
  static double now();
  void waitUntilHeard();
  // Queues the pieces decoded since the last call.
  void queueDecoded();
  // The source has stopped: at the end of the clip the last samples are
  // still being heard; before it, the source ran out before the decode was
  // queued in full and carries on from where it stopped.
  void sourceStopped();
  double totalSeconds() const;

  unsigned source_ = 0;
  Clip* clip_ = nullptr;
  State state_ = State::Idle;
  bool draining_ = false;  // the source has stopped at the end; still heard
  double startAhead_ = 5.0;
  size_t queuedPieces_ = 0;
  int64_t queuedFrames_ = 0;
  PlayHead head_;
};

}  // namespace audio
