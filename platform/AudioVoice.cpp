#include "platform/AudioVoice.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"

namespace audio {

namespace {

// play() waits at most this long for the music to be heard.
constexpr double kHearingWaitLimit = 0.3;
// The mixer thread wakes a few milliseconds late now and then.
constexpr double kSchedulingJitter = 0.012;

}  // namespace

Voice::~Voice() { destroy(); }

double Voice::now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool Voice::create(Clip& clip) {
  destroy();
  if (!clip.isOpen() || !retainDevice()) return false;
  ALuint source = 0;
  alGenSources(1, &source);
  if (source == 0 || !alIsSource(source)) {
    closeDevice();
    return false;
  }
  // Music is not placed in space: no panning, no distance attenuation.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  source_ = source;
  clip_ = &clip;
  state_ = State::Idle;
  draining_ = false;
  queuedPieces_ = 0;
  queuedFrames_ = 0;
  head_.setSlack(mixPeriod() + kSchedulingJitter);
  head_.reset(0.0, now());
  queueDecoded();
  return true;
}

void Voice::destroy() {
  if (!source_) return;
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  source_ = 0;
  clip_ = nullptr;
  state_ = State::Idle;
  draining_ = false;
  queuedPieces_ = 0;
  queuedFrames_ = 0;
  closeDevice();
}

void Voice::queueDecoded() {
  std::vector<Clip::Piece> fresh;
  clip_->pieces(queuedPieces_, fresh);
  for (const Clip::Piece& piece : fresh) {
    const ALuint buffer = piece.buffer;
    alSourceQueueBuffers(source_, 1, &buffer);
    ++queuedPieces_;
    queuedFrames_ += piece.frames;
  }
}

void Voice::play() {
  if (!source_) return;
  alSourceStop(source_);
  alSourceRewind(source_);
  // The queue must outlast the longest gap between two polls.
  const int64_t ahead = static_cast<int64_t>(clip_->format().sampleRate * startAhead_);
  clip_->waitDecoded(std::max<int64_t>(1, std::min(ahead, clip_->format().frames)));
  queueDecoded();
  alSourcePlay(source_);
  state_ = State::Playing;
  draining_ = false;
  waitUntilHeard();
  head_.reset(0.0, now());
}

void Voice::waitUntilHeard() {
  // Offset minus latency is where the listener was at the mixer's last
  // update; from then on what is heard moves on in real time. Each new
  // offset sharpens the guess, and the wait ends when it reaches 0.
  const double start = now();
  double lastOffset = -1.0;
  double heard = 0.0;
  double heardAt = start;
  for (;;) {
    double offset = 0.0;
    double latency = 0.0;
    sourceOffset(source_, offset, latency);
    const double t = now();
    if (offset != lastOffset) {
      lastOffset = offset;
      heard = offset - latency;
      heardAt = t;
    }
    if (heard + (t - heardAt) >= 0.0 || t - start > kHearingWaitLimit) return;
    ALint al = AL_PLAYING;
    alGetSourcei(source_, AL_SOURCE_STATE, &al);
    if (al != AL_PLAYING) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void Voice::setPaused(bool paused) {
  const State current = state();
  if (paused && current == State::Playing) {
    position();  // the play-head freezes where the listener is now
    if (!draining_) alSourcePause(source_);
    state_ = State::Paused;
  } else if (!paused && current == State::Paused) {
    if (!draining_) alSourcePlay(source_);
    state_ = State::Playing;
    head_.reset(head_.position(), now());
  }
}

bool Voice::setPosition(double seconds) {
  const State current = state();
  if (current != State::Playing && current != State::Paused) return false;
  if (!(seconds >= 0.0)) return false;
  const int64_t frame = static_cast<int64_t>(std::floor(seconds * clip_->format().sampleRate + 1e-6));
  if (frame >= clip_->totalFrames()) return false;
  if (frame >= queuedFrames_) {
    clip_->waitDecoded(frame + 1);
    queueDecoded();
    if (frame >= queuedFrames_) return false;
  }
  alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
  if (draining_) {
    // The source had stopped at the end: it starts again at the offset,
    // now or when resumed.
    draining_ = false;
    if (current == State::Playing) alSourcePlay(source_);
  }
  head_.reset(seconds, now());
  return true;
}

double Voice::position() {
  const State current = state();
  if (current == State::Paused) return head_.position();
  if (current != State::Playing) return 0.0;
  if (draining_) return std::min(head_.advance(now()), totalSeconds());
  double offset = 0.0;
  double latency = 0.0;
  sourceOffset(source_, offset, latency);
  return std::min(head_.update(offset - latency, now()), totalSeconds());
}

double Voice::totalSeconds() const {
  return static_cast<double>(clip_->totalFrames()) / clip_->format().sampleRate;
}

bool Voice::recentSamples(int count, float* out) {
  const State current = state();
  if ((current != State::Playing && current != State::Paused) || count <= 0) return false;
  const int64_t frame = static_cast<int64_t>(position() * clip_->format().sampleRate);
  clip_->firstChannel(frame - count, count, out);
  return true;
}

void Voice::setGain(float gain) {
  if (source_) alSourcef(source_, AL_GAIN, gain);
}

Voice::State Voice::state() {
  if (!source_) return State::Idle;
  if (state_ == State::Playing && draining_) {
    if (head_.advance(now()) >= totalSeconds()) {
      state_ = State::Ended;
      draining_ = false;
    }
  } else if (state_ == State::Playing) {
    // Read before anything new is queued: a stopped source has played
    // exactly what was queued on it until now.
    ALint al = AL_PLAYING;
    alGetSourcei(source_, AL_SOURCE_STATE, &al);
    if (al == AL_STOPPED) sourceStopped();
  }
  if (state_ == State::Playing || state_ == State::Paused) queueDecoded();
  return state_;
}

void Voice::sourceStopped() {
  const int64_t stoppedAt = queuedFrames_;
  if (clip_->complete() && stoppedAt >= clip_->totalFrames()) {
    // The play-head runs on to the end, where the listener is then.
    draining_ = true;
    head_.advance(now());
    return;
  }
  clip_->waitDecoded(stoppedAt + 1);
  queueDecoded();
  if (queuedFrames_ <= stoppedAt) {
    state_ = State::Ended;
    return;
  }
  // Playing a stopped source starts at the head of its queue unless an
  // offset was set before.
  alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(stoppedAt));
  alSourcePlay(source_);
  // Nothing was heard while the source stood; the play-head waits there.
  const double stoppedSeconds = static_cast<double>(stoppedAt) / clip_->format().sampleRate;
  head_.reset(std::max(head_.position(), stoppedSeconds), now());
}

}  // namespace audio
