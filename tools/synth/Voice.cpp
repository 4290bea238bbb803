/*
 * Renders one note of an instrument sample by sample. Each oscillator's state is first set up from
 * the request's seed. Every frame then builds a pitch multiplier from glide, vibrato and the pitch
 * drop, refreshes the filter cutoffs, sums the oscillators into left and right, filters both sums,
 * and applies the envelope, the final fade, the velocity and the ramped gain. naturalVoiceFrames
 * gives the length a caller can ask for. The fade is applied to the end of whatever length
 * renderVoice is given.
 */
#include "Voice.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"

namespace synth {

namespace {

constexpr double kRate = Song::kSampleRate;
// A moving cutoff is recomputed only at frames 0, 16, 32 and so on, and holds its value in
// between.
constexpr int kFilterUpdate = 16;  // samples between cutoff updates of a modulated filter

// spec points into request.instrument, so the instrument must outlive the render.
struct OscState {
  const Oscillator* spec = nullptr;
  double ratio = 1.0;  // frequency multiple of the note's pitch
  double phase = 0.0;
  double modPhase = 0.0;
  Random noise{0};
};

// Amplitude envelope before the release: linear attack, then an exponential
// fall to the sustain level that is within 2% of it after `decay` seconds.
double envelopeAt(const Envelope& env, double t) {
  // With attack 0 this test fails for every t of 0 or more, so the ramp is skipped without a
  // division by zero.
  if (t < env.attack) return t / env.attack;
  const double d = t - env.attack;
  return env.sustain + (1.0 - env.sustain) * std::exp(-4.0 * d / env.decay);
}

}  // namespace

int64_t voiceFadeFrames() { return static_cast<int64_t>(kRate * 0.005); }

int64_t naturalVoiceFrames(const Instrument& instrument, int64_t writtenFrames) {
  const Envelope& env = instrument.env;
  // A oneshot ignores writtenFrames. For example, attack 0.01 s and decay 0.2 s at 48000 Hz give
  // 10080 frames plus the fade.
  if (instrument.oneshot) return static_cast<int64_t>(std::ceil((env.attack + env.decay) * kRate)) + voiceFadeFrames();
  return writtenFrames + static_cast<int64_t>(std::ceil(env.release * kRate)) + voiceFadeFrames();
}

void renderVoice(const VoiceRequest& request, std::vector<float>& left, std::vector<float>& right) {
  const Instrument& in = *request.instrument;
  // A negative frame count is treated as zero and leaves both buffers empty.
  const int64_t frames = std::max<int64_t>(request.frames, 0);
  left.assign(frames, 0.0f);
  right.assign(frames, 0.0f);
  if (frames == 0) return;

  Random phases(request.seed);
  std::vector<OscState> oscs(in.oscillators.size());
  bool stereo = false;
  for (size_t o = 0; o < oscs.size(); ++o) {
    const Oscillator& spec = in.oscillators[o];
    OscState& s = oscs[o];
    s.spec = &spec;
    // For example, octave 1, semitones 7 and no detune give 2^(1+7/12), about 3.0 times the note's
    // frequency.
    s.ratio = std::pow(2.0, spec.octave + spec.semitones / 12.0 + spec.detuneCents / 1200.0);
    // Drum hits start every oscillator at phase 0 for the same attack each
    // time; sustained sounds start at random phases so detuned oscillators
    // do not begin in step.
    s.phase = in.oneshot ? 0.0 : phases.unit();
    // Each oscillator's noise is seeded from the request seed and its index plus one. The same
    // request therefore renders the same noise, and no two oscillators share a stream.
    s.noise = Random(mixSeed(request.seed, o + 1));
    // A panned oscillator switches on the right-channel filters. Without one, the right channel
    // copies the filtered left.
    stereo = stereo || spec.pan != 0.0f;
  }

  const double baseHz = midiToHz(request.pitch);
  // With keytrack 1, pitch 72 doubles every cutoff. With keytrack 0, the cutoffs stay as written.
  const double keyFactor = std::pow(2.0, (request.pitch - 60) / 12.0 * in.keytrack);
  const bool pitchMoves = in.pitchRatio != 1.0f || in.vibratoCents != 0.0f ||
                          (request.glideFrom >= 0 && in.glide > 0.0f && request.glideFrom != request.pitch);
  const bool cutoffMoves = in.fenvAmount != 0.0f || request.cutoffFrom != request.cutoffTo;

  std::vector<SvFilter> filtersL(in.filters.size()), filtersR(in.filters.size());
  const int64_t fade = std::min<int64_t>(voiceFadeFrames(), frames);
  const int64_t noteOff = in.oneshot ? frames : std::clamp<int64_t>(request.noteOffFrame, 0, frames);
  // The release starts from the level reached at note-off, so the envelope does not jump. With
  // release 0 the rate is 0 and that level holds until the final fade.
  const double envAtOff = envelopeAt(in.env, noteOff / kRate);
  const double releaseRate = in.env.release > 0 ? 4.0 / (in.env.release * kRate) : 0.0;

  double pitchRatio = 1.0;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = i / kRate;
    // For example, rampOffset 100, rampSpan 400 and i 100 give 0.5.
    const double ramp = std::clamp(static_cast<double>(request.rampOffset + i) / request.rampSpan, 0.0, 1.0);

    // Frame 0 always sets pitchRatio, so a voice with nothing moving keeps that value to the end.
    if (pitchMoves || i == 0) {
      double semis = 0.0;
      if (request.glideFrom >= 0 && in.glide > 0.0f)
        semis += (request.glideFrom - request.pitch) * std::exp(-t / in.glide);
      if (in.vibratoCents != 0.0f) {
        // The vibrato depth grows from 0 to full over the 0.3 s after vibratoDelay.
        const double depth = std::clamp((t - in.vibratoDelay) / 0.3, 0.0, 1.0);
        semis += in.vibratoCents / 100.0 * depth * std::sin(kTwoPi * in.vibratoRate * t);
      }
      pitchRatio = std::exp2(semis / 12.0);
      if (in.pitchRatio != 1.0f) pitchRatio *= 1.0 + (in.pitchRatio - 1.0) * std::exp(-t / in.pitchTime);
    }

    if (!in.filters.empty() && (i == 0 || (cutoffMoves && i % kFilterUpdate == 0))) {
      // The sweep is exponential: going from 1 to 4, a ramp of 0.5 gives 2.
      const double sweep = request.cutoffFrom * std::pow(request.cutoffTo / request.cutoffFrom, ramp);
      for (size_t f = 0; f < in.filters.size(); ++f) {
        double cutoff = in.filters[f].cutoff * keyFactor;
        // The filter envelope adds Hz to the first filter only, before the sweep scales it.
        if (f == 0 && in.fenvAmount != 0.0f) {
          double shape = in.fenvAttack > 0 && t < in.fenvAttack ? t / in.fenvAttack : 1.0;
          if (t >= in.fenvAttack && in.fenvDecay > 0) shape = std::exp(-(t - in.fenvAttack) / in.fenvDecay);
          cutoff += in.fenvAmount * shape;
        }
        cutoff *= sweep;
        filtersL[f].set(cutoff, in.filters[f].resonance, kRate);
        if (stereo) filtersR[f].set(cutoff, in.filters[f].resonance, kRate);
      }
    }

    double sumL = 0.0, sumR = 0.0;
    for (OscState& s : oscs) {
      const Oscillator& spec = *s.spec;
      const double hz = baseHz * s.ratio * pitchRatio;
      // The cap keeps each phase step under half a cycle.
      const double dt = std::min(hz / kRate, 0.49);
      const float ph = static_cast<float>(s.phase);
      double v;
      switch (spec.wave) {
        case Wave::Sine: v = std::sin(kTwoPi * s.phase); break;
        case Wave::Saw: v = 2.0 * ph - 1.0 - polyBlep(ph, static_cast<float>(dt)); break;
        case Wave::Square: {
          // half is the phase moved by half a cycle, where the square falls, so the second
          // polyBlep smooths that edge.
          const float half = ph + 0.5f >= 1.0f ? ph - 0.5f : ph + 0.5f;
          v = (ph < 0.5f ? 1.0 : -1.0) + polyBlep(ph, static_cast<float>(dt)) - polyBlep(half, static_cast<float>(dt));
          break;
        }
        case Wave::Triangle: v = 4.0 * std::fabs(s.phase - 0.5) - 1.0; break;
        case Wave::Noise: v = s.noise.bipolar(); break;
        case Wave::Fm: {
          const double index = spec.fmDecay > 0 ? spec.fmIndex * std::exp(-4.0 * t / spec.fmDecay) : spec.fmIndex;
          v = std::sin(kTwoPi * s.phase + index * std::sin(kTwoPi * s.modPhase));
          // The modulator advances fmRatio times as fast as the carrier and wraps into [0, 1).
          s.modPhase += dt * spec.fmRatio;
          s.modPhase -= std::floor(s.modPhase);
          break;
        }
        default: v = 0.0;
      }
      s.phase += dt;
      if (s.phase >= 1.0) s.phase -= 1.0;
      v *= spec.level;
      if (spec.decay > 0) v *= std::exp(-4.0 * t / spec.decay);
      // A pan of -1 mutes the right side and keeps the left at full. The min keeps a centred
      // oscillator at 1 on both sides rather than boosting it.
      sumL += v * std::min(1.0f, 1.0f - spec.pan);
      sumR += v * std::min(1.0f, 1.0f + spec.pan);
    }

    for (size_t f = 0; f < in.filters.size(); ++f) {
      double low, band, high;
      const FilterMode mode = in.filters[f].mode;
      filtersL[f].process(sumL, low, band, high);
      sumL = mode == FilterMode::Lowpass ? low : mode == FilterMode::Highpass ? high : band;
      if (stereo) {
        filtersR[f].process(sumR, low, band, high);
        sumR = mode == FilterMode::Lowpass ? low : mode == FilterMode::Highpass ? high : band;
      }
    }
    if (!stereo) sumR = sumL;

    double env = i < noteOff ? envelopeAt(in.env, t) : envAtOff * std::exp(-(i - noteOff) * releaseRate);
    // In the fade, the last frame gets 1/fade of the level, so the voice ends near zero.
    if (i >= frames - fade) env *= static_cast<double>(frames - i) / fade;
    const double gain = env * request.velocity * in.gain *
                        (request.gainFrom + (request.gainTo - request.gainFrom) * ramp);
    left[i] = static_cast<float>(sumL * gain * std::min(1.0f, 1.0f - in.pan));
    right[i] = static_cast<float>(sumR * gain * std::min(1.0f, 1.0f + in.pan));
  }
}

}  // namespace synth
