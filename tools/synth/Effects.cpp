/*
 * Each routine runs once over whole buffers at Song::kSampleRate. The two send effects read their
 * inputs and add into the output vectors, while the high-pass and the limiter rewrite their
 * buffers in place. The reverb builds fresh Comb and AllPass delay lines on every call, so no
 * state carries over from one call to the next. The output vectors must be at least as long as the
 * inputs, because every loop indexes them by input position.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>

#include "SongFile.h"

namespace synth {

namespace {

constexpr double kRate = Song::kSampleRate;

// A delay line whose feedback runs through a one-pole low-pass (store_). damp is the weight kept
// from the previous filter value: 0 leaves the repeats bright, and values near 1 dull them
// quickly.
class Comb {
 public:
  explicit Comb(int length) : buffer_(length, 0.0) {}
  double process(double x, double feedback, double damp) {
    const double y = buffer_[pos_];
    store_ = y * (1.0 - damp) + store_ * damp;
    // The feedback is written before pos_ advances, so one trip round the loop lasts exactly
    // buffer_.size() samples.
    buffer_[pos_] = x + store_ * feedback;
    if (++pos_ == buffer_.size()) pos_ = 0;
    return y;
  }

 private:
  std::vector<double> buffer_;
  size_t pos_ = 0;
  double store_ = 0.0;
};

// A delay line with a fixed 0.5 feedback. The reverb chains these after the combs to smear the
// comb echoes in time.
class AllPass {
 public:
  explicit AllPass(int length) : buffer_(length, 0.0) {}
  double process(double x) {
    const double delayed = buffer_[pos_];
    buffer_[pos_] = x + delayed * 0.5;
    if (++pos_ == buffer_.size()) pos_ = 0;
    return delayed - x;
  }

 private:
  std::vector<double> buffer_;
  size_t pos_ = 0;
};

}  // namespace

void applyPingPong(const std::vector<float>& inL, const std::vector<float>& inR, int delayFrames, double feedback,
                   double dampHz, std::vector<float>& outL, std::vector<float>& outR) {
  std::vector<double> lineL(delayFrames, 0.0), lineR(delayFrames, 0.0);
  // This is the one-pole low-pass coefficient, exp(-2π·dampHz/rate). For 3000 Hz at 44.1 kHz it is
  // about 0.652, so each pass takes about a third of the new echo and keeps two thirds of the old
  // filter value.
  const double coeff = std::exp(-2.0 * 3.141592653589793 * dampHz / kRate);
  double lowL = 0.0, lowR = 0.0;
  size_t pos = 0;
  for (size_t i = 0; i < inL.size(); ++i) {
    const double echoL = lineL[pos];
    const double echoR = lineR[pos];
    lowL = echoL * (1.0 - coeff) + lowL * coeff;
    lowR = echoR * (1.0 - coeff) + lowR * coeff;
    // The input enters on the left; each pass crosses to the other side.
    lineL[pos] = 0.5 * (inL[i] + inR[i]) + feedback * lowR;
    // The right line gets only feedback from the left echo. A repeat heard on the left therefore
    // comes back on the right one delay later, and the next one on the left again.
    lineR[pos] = feedback * lowL;
    outL[i] += static_cast<float>(echoL);
    outR[i] += static_cast<float>(echoR);
    if (++pos == lineL.size()) pos = 0;
  }
}

void applyReverb(const std::vector<float>& inL, const std::vector<float>& inR, double room, double damp,
                 double level, std::vector<float>& outL, std::vector<float>& outR) {
  // Mutually prime lengths (about 25 to 37 ms) so the echoes do not pile up
  // into one pitch; the right side is a few samples longer.
  static const int kCombs[8] = {1109, 1187, 1277, 1361, 1423, 1493, 1559, 1621};
  static const int kAllPasses[4] = {563, 439, 347, 223};
  // These extra samples on every right-side line make the two sides differ.
  static const int kSpread = 29;
  std::vector<Comb> combsL, combsR;
  std::vector<AllPass> passesL, passesR;
  for (int n : kCombs) {
    combsL.emplace_back(n);
    combsR.emplace_back(n + kSpread);
  }
  for (int n : kAllPasses) {
    passesL.emplace_back(n);
    passesR.emplace_back(n + kSpread);
  }
  // This small gain stops the sum of eight combs, with feedback near 1, from building to large
  // levels. level then scales the wet result.
  const double inputGain = 0.03;
  for (size_t i = 0; i < inL.size(); ++i) {
    const double x = (inL[i] + inR[i]) * inputGain;
    double l = 0.0, r = 0.0;
    for (size_t c = 0; c < combsL.size(); ++c) {
      l += combsL[c].process(x, room, damp);
      r += combsR[c].process(x, room, damp);
    }
    for (size_t a = 0; a < passesL.size(); ++a) {
      l = passesL[a].process(l);
      r = passesR[a].process(r);
    }
    outL[i] += static_cast<float>(l * level);
    outR[i] += static_cast<float>(r * level);
  }
}

void applyLimiter(std::vector<float>& left, std::vector<float>& right, double ceiling, int lookahead,
                  double releaseSeconds) {
  const size_t n = left.size();
  // la is at least one frame, so the averages below never divide by zero.
  const size_t la = static_cast<size_t>(std::max(1, lookahead));
  // Gain each sample needs on its own.
  std::vector<double> need(n);
  for (size_t i = 0; i < n; ++i) {
    const double level = std::max(std::fabs(left[i]), std::fabs(right[i]));
    need[i] = level > ceiling ? ceiling / level : 1.0;
  }
  // hold[k]: the smallest need of frames k-la .. k, then a slow recovery.
  // Averaging hold over the la frames from n to n+la-1 gives a gain that is at
  // most need[n], because every one of those windows contains frame n.
  std::vector<double> hold(n + la, 1.0);
  std::vector<size_t> window;  // indices of a rising run of need values (sliding minimum)
  size_t front = 0;
  // Each sample moves the gain this fraction of the way back towards 1. With a 0.1 s release at
  // 44.1 kHz this is 1-exp(-1/4410), about 0.000227, which covers about 63% of the way in 0.1 s.
  const double recover = 1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 0.001) * kRate));
  double released = 1.0;
  // window, read from front, acts as a monotonic queue. Pushing k first drops every tail index
  // whose need is not smaller, so window[front] always holds the smallest need still in range.
  // Past frame n, only the expiry step runs.
  for (size_t k = 0; k < n + la; ++k) {
    if (k < n) {
      while (window.size() > front && need[window.back()] >= need[k]) window.pop_back();
      window.push_back(k);
    }
    while (window.size() > front && window[front] + la < k) ++front;
    const double minimum = window.size() > front ? need[window[front]] : 1.0;
    // The gain drops at once to any lower target but climbs back only at the release rate.
    released = std::min(minimum, released + (1.0 - released) * recover);
    hold[k] = released;
  }
  double sum = 0.0;
  // This is a running boxcar sum over hold[i..i+la-1]. Each sample adds the value that enters and
  // removes the one that leaves, and min(1, …) absorbs rounding.
  for (size_t k = 0; k < la; ++k) sum += hold[k];
  for (size_t i = 0; i < n; ++i) {
    const double gain = std::min(1.0, sum / la);
    left[i] = static_cast<float>(left[i] * gain);
    right[i] = static_cast<float>(right[i] * gain);
    sum += hold[i + la] - hold[i];
  }
}

void applyHighPass(std::vector<float>& samples, double cutoffHz) {
  const double w = 2.0 * 3.141592653589793 * cutoffHz / kRate;
  // A Q of 1/√2 gives the maximally flat Butterworth response. Every coefficient is divided by a0,
  // so the recursion needs no division.
  const double cosw = std::cos(w), alpha = std::sin(w) / (2.0 * 0.7071067811865476);
  const double a0 = 1.0 + alpha;
  const double b0 = (1.0 + cosw) / 2.0 / a0, b1 = -(1.0 + cosw) / a0, b2 = b0;
  const double a1 = -2.0 * cosw / a0, a2 = (1.0 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // This is direct form I: x1 and x2 hold past inputs, y1 and y2 hold past outputs, and all four
  // start at zero.
  for (float& s : samples) {
    const double x = s;
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    s = static_cast<float>(y);
  }
}

}  // namespace synth
