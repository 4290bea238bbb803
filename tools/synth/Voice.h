#pragma once
// One sounding note of one instrument: oscillators, pitch modulation, filters
// and the amplitude envelope, rendered into a stereo buffer. A voice knows
// nothing of other notes; the renderer decides its length (release, mono cut)
// and where it is mixed.

#include <cstdint>
#include <vector>

#include "SongFile.h"

namespace synth {

struct VoiceRequest {
  const Instrument* instrument = nullptr;
  int pitch = 60;
  float velocity = 1.0f;
  int glideFrom = -1;         // pitch to slide from (mono legato), -1 for none
  int64_t frames = 0;         // samples to render, release included
  int64_t noteOffFrame = 0;   // where the release starts (ignored by oneshot instruments)
  // The placement's ramps, evaluated at (rampOffset + frame) / rampSpan.
  float gainFrom = 1.0f, gainTo = 1.0f, cutoffFrom = 1.0f, cutoffTo = 1.0f;
  int64_t rampOffset = 0;
  int64_t rampSpan = 1;
  uint64_t seed = 0;
};

// Frames a note needs when nothing cuts it: the oneshot hit, or the written
// length plus the release and the final fade.
int64_t naturalVoiceFrames(const Instrument& instrument, int64_t writtenFrames);

// The last few milliseconds of every voice fade linearly to zero, so no voice
// ends with a step (a click).
int64_t voiceFadeFrames();

// Renders the voice into left and right, resized to request.frames.
void renderVoice(const VoiceRequest& request, std::vector<float>& left, std::vector<float>& right);

}  // namespace synth
