#pragma once
// Small signal-processing pieces shared by the voices and the effects: a
// seeded random generator, band-limited oscillator steps and a state-variable
// filter. Everything is plain float/double arithmetic with no state outside
// the objects, so a render depends only on the song and its seed.

#include <cmath>
#include <cstdint>

namespace synth {

constexpr double kTwoPi = 6.283185307179586;

// SplitMix64: one 64-bit state, good statistics, and the same numbers on every
// machine. Used for noise and for the start phases of oscillators.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1) with 24 bits, exact in a float.
  float unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
  float bipolar() { return unit() * 2.0f - 1.0f; }

 private:
  uint64_t state_;
};

// Mixes several numbers into one seed, so each note and oscillator gets its
// own stream that does not shift when other notes are added before it.
inline uint64_t mixSeed(uint64_t a, uint64_t b) {
  Random r(a ^ (b * 0xD1B54A32D192ED03ull));
  return r.next();
}

// Correction of a naive saw or square step at phase t (0..1) advancing dt
// per sample (polynomial band-limited step); removes most of the aliasing.
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// Trapezoidal state-variable filter: stable under fast cutoff changes, which
// the filter envelopes and sweeps rely on.
class SvFilter {
 public:
  void set(double cutoffHz, double resonance, double sampleRate) {
    const double fc = std::fmin(std::fmax(cutoffHz, 10.0), sampleRate * 0.45);
    g_ = std::tan(3.141592653589793 * fc / sampleRate);
    k_ = 1.4142 - 1.3 * resonance;  // 0: Butterworth; 1: strongly ringing
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  // Returns low-, band- and high-pass of one input sample.
  void process(double x, double& low, double& band, double& high) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    band = v1 * k_;  // unity gain at the centre
    high = x - k_ * v1 - v2;
  }

 private:
  double g_ = 0, k_ = 1.4142, a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};

inline double midiToHz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

}  // namespace synth
