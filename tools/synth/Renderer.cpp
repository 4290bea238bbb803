/*
 * renderSong turns a parsed song into a stereo mix in fixed stages. expandNotes supplies the notes
 * and sidechainCurve the duck envelope; each note is rendered by renderVoice and summed into the
 * dry mix and into the delay and reverb buses. The delay bus then feeds the ping-pong echo, whose
 * output also reaches the reverb. After that come the 20 Hz high-pass, the end fade and the finite
 * and silence checks, and for a master also the gain and the limiter. Every stage works on buffers
 * sized to song.lengthSamples().
 */
#include "Renderer.h"

#include <algorithm>
#include <cmath>

#include "Arrangement.h"
#include "Dsp.h"
#include "Effects.h"
#include "Voice.h"

namespace synth {

namespace {

// How far the side-chained instruments dip after each hit of the side-chain
// instrument: 0 none .. 1 full, falling in 3 ms and recovering over `release`
// seconds along a quadratic curve.
std::vector<float> sidechainCurve(const Song& song, const std::vector<Note>& notes, int64_t frames) {
  // There is one value per frame, and it stays all zeros when no side-chain instrument is set
  // (sidechain below 0).
  std::vector<float> dip(frames, 0.0f);
  if (song.sidechain < 0) return dip;
  const double rate = Song::kSampleRate;
  // At 44.1 kHz the fall takes 132 frames. recover is kept at one frame or more, so the division
  // below is never by zero.
  const int64_t fall = static_cast<int64_t>(0.003 * rate);
  const int64_t recover = std::max<int64_t>(1, static_cast<int64_t>(song.sidechainRelease * rate));
  for (const Note& note : notes) {
    if (note.instrument != song.sidechain) continue;
    const int64_t start = song.stepToSample(note.startStep);
    // One hit rises as i/fall up to 1, then falls as (1-(i-fall)/recover)² towards 0. For example,
    // with recover 4410, frame fall+2205 gets 0.25. Where hits overlap the larger dip wins,
    // velocity scales each hit, and frames past the song's end are skipped.
    for (int64_t i = 0; i < fall + recover && start + i < frames; ++i) {
      double amount;
      if (i < fall) {
        amount = static_cast<double>(i) / fall;
      } else {
        const double u = 1.0 - static_cast<double>(i - fall) / recover;
        amount = u * u;
      }
      float& d = dip[start + i];
      d = std::max(d, static_cast<float>(amount * note.velocity));
    }
  }
  return dip;
}

}  // namespace

float peakOf(const StereoBuffer& buffer) {
  float peak = 0.0f;
  for (float s : buffer.left) peak = std::max(peak, std::fabs(s));
  for (float s : buffer.right) peak = std::max(peak, std::fabs(s));
  return peak;
}

bool renderSong(const Song& song, StereoBuffer& out, std::string& error, bool master) {
  const std::vector<Note> notes = expandNotes(song);
  const int64_t frames = song.lengthSamples();
  out.left.assign(frames, 0.0f);
  out.right.assign(frames, 0.0f);
  StereoBuffer delayBus, reverbBus;
  delayBus.left.assign(frames, 0.0f);
  delayBus.right.assign(frames, 0.0f);
  reverbBus.left.assign(frames, 0.0f);
  reverbBus.right.assign(frames, 0.0f);
  const std::vector<float> dip = sidechainCurve(song, notes, frames);

  std::vector<float> voiceL, voiceR;
  for (size_t n = 0; n < notes.size(); ++n) {
    const Note& note = notes[n];
    const Instrument& in = song.instruments[note.instrument];
    const Placement& placement = song.placements[note.placement];
    const int64_t start = song.stepToSample(note.startStep);
    // The written length of the note in samples. Both of its ends go through stepToSample, so the
    // rounding follows the song grid.
    const int64_t written = song.stepToSample(note.startStep + note.lengthSteps) - start;

    VoiceRequest request;
    request.instrument = &in;
    request.pitch = note.pitch;
    request.velocity = note.velocity;
    request.frames = naturalVoiceFrames(in, written);
    request.noteOffFrame = written;
    if (in.mono) {
      // The next note of this instrument cuts the voice; a note that starts
      // while this one is still held slides from its pitch.
      for (size_t k = n + 1; k < notes.size(); ++k) {
        // Notes of this instrument at the same start step (a chord) are skipped, so only the first
        // later start cuts this voice. The note-off is moved voiceFadeFrames() earlier so the
        // release can fade out before the cut.
        if (notes[k].instrument != note.instrument || notes[k].startStep == note.startStep) continue;
        const int64_t cut = song.stepToSample(notes[k].startStep) - start;
        request.frames = std::min(request.frames, cut);
        request.noteOffFrame = std::min(request.noteOffFrame, cut - voiceFadeFrames());
        break;
      }
      for (size_t k = n; k-- > 0;) {
        if (notes[k].instrument != note.instrument || notes[k].startStep == note.startStep) continue;
        // The nearest earlier start of this instrument glides into this note only if it is still
        // held at this note's start step. The loop stops after looking at that one note either
        // way.
        if (notes[k].startStep + notes[k].lengthSteps >= note.startStep) request.glideFrom = notes[k].pitch;
        break;
      }
    }
    // This keeps a voice from writing past the end of the song buffers.
    request.frames = std::min(request.frames, frames - start);
    const int64_t spanStart = song.stepToSample(placement.startStep);
    // This is the note's position inside its placement, which the placement's gain and cutoff
    // ramps use; rampSpan is kept at one frame or more.
    request.rampOffset = start - spanStart;
    request.rampSpan = std::max<int64_t>(1, song.stepToSample(placement.startStep + placement.lengthSteps) - spanStart);
    request.gainFrom = placement.gainFrom;
    request.gainTo = placement.gainTo;
    request.cutoffFrom = placement.cutoffFrom;
    request.cutoffTo = placement.cutoffTo;
    // The seed mixes the song seed, the instrument and the note's step and pitch. Because pitch
    // stays below 128, step*128+pitch is different for every step and pitch pair: step 16 with
    // pitch 60 gives 2108.
    request.seed = mixSeed(mixSeed(song.seed, note.instrument + 1), static_cast<uint64_t>(note.startStep) * 128 + note.pitch);
    renderVoice(request, voiceL, voiceR);

    for (int64_t i = 0; i < request.frames; ++i) {
      const int64_t at = start + i;
      // An instrument with duck 1 is silent at a full dip. The sends receive the ducked signal.
      const float duck = 1.0f - in.duck * dip[at];
      const float l = voiceL[i] * duck, r = voiceR[i] * duck;
      out.left[at] += l;
      out.right[at] += r;
      if (in.delaySend > 0) {
        delayBus.left[at] += l * in.delaySend;
        delayBus.right[at] += r * in.delaySend;
      }
      if (in.reverbSend > 0) {
        reverbBus.left[at] += l * in.reverbSend;
        reverbBus.right[at] += r * in.reverbSend;
      }
    }
  }

  // Echoes go to the mix and, a little, into the reverb.
  StereoBuffer echo;
  echo.left.assign(frames, 0.0f);
  echo.right.assign(frames, 0.0f);
  // delayBeats is converted to steps and then to samples; a result of zero is raised to one frame.
  const int delayFrames = static_cast<int>(song.stepToSample(song.delayBeats * Song::kStepsPerBeat));
  applyPingPong(delayBus.left, delayBus.right, std::max(1, delayFrames), song.delayFeedback, song.delayDampHz,
                echo.left, echo.right);
  for (int64_t i = 0; i < frames; ++i) {
    out.left[i] += echo.left[i];
    out.right[i] += echo.right[i];
    // The reverb gets 30% of the echo on top of the instruments' direct sends.
    reverbBus.left[i] += echo.left[i] * 0.3f;
    reverbBus.right[i] += echo.right[i] * 0.3f;
  }
  applyReverb(reverbBus.left, reverbBus.right, song.reverbRoom, song.reverbDamp, song.reverbLevel, out.left,
              out.right);

  applyHighPass(out.left, 20.0);
  applyHighPass(out.right, 20.0);

  // A raised-cosine fade over the last fadeOut seconds, clamped to the song length. u runs from
  // 1/fade to 1, so the last frame gets a gain of exactly 0.
  const int64_t fade = std::min<int64_t>(frames, static_cast<int64_t>(song.fadeOut * Song::kSampleRate));
  for (int64_t i = 0; i < fade; ++i) {
    const double u = static_cast<double>(i + 1) / fade;
    const float g = static_cast<float>(0.5 * (1.0 + std::cos(3.141592653589793 * u)));
    out.left[frames - fade + i] *= g;
    out.right[frames - fade + i] *= g;
  }

  for (int64_t i = 0; i < frames; ++i) {
    if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i])) {
      // The first non-finite frame is reported in milliseconds; at 44.1 kHz, frame 88200 is 2000
      // ms.
      error = "the mix is not finite at " + std::to_string(i * 1000 / Song::kSampleRate) + " ms";
      return false;
    }
  }
  const float peak = peakOf(out);
  if (peak <= 0.0f) {
    error = "the song is silent";
    return false;
  }
  if (!master) return true;
  // Bring the peak to the ceiling plus the drive, then let the limiter take
  // the drive back off the loudest hits only.
  const double ceiling = std::pow(10.0, song.peakDb / 20.0);
  // For example, a peak of -1 dB gives a ceiling of about 0.891. A drive of 3 dB then lifts the
  // loudest sample to about 1.259, and the limiter pulls every frame above 0.891 back under it.
  const float gain = static_cast<float>(ceiling * std::pow(10.0, song.limiterDrive / 20.0) / peak);
  for (int64_t i = 0; i < frames; ++i) {
    out.left[i] *= gain;
    out.right[i] *= gain;
  }
  // The look-ahead is 3 ms, which is 132 frames at 44.1 kHz.
  applyLimiter(out.left, out.right, ceiling, static_cast<int>(0.003 * Song::kSampleRate), song.limiterRelease);
  return true;
}

}  // namespace synth
