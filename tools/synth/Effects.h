#pragma once
// The send effects and the master clean-up, each processing whole buffers:
// a ping-pong echo, a room reverb, a high-pass that takes out DC and
// sub-sonic rumble, and the limiter that holds the peaks under the ceiling.

#include <vector>

namespace synth {

// Stereo echo whose repeats alternate between the sides, each repeat darker.
// Adds its output to outL/outR.
void applyPingPong(const std::vector<float>& inL, const std::vector<float>& inR, int delayFrames, double feedback,
                   double dampHz, std::vector<float>& outL, std::vector<float>& outR);

// Parallel damped comb filters into series all-passes per side, with slightly
// different lengths left and right for width. room (0..1) sets the decay time,
// damp (0..1) how fast highs die. Adds level × its output to outL/outR.
void applyReverb(const std::vector<float>& inL, const std::vector<float>& inR, double room, double damp,
                 double level, std::vector<float>& outL, std::vector<float>& outR);

// Look-ahead peak limiter, in place: no sample leaves above `ceiling`. The
// gain falls smoothly over `lookahead` frames before a peak (so the peak is
// not clipped) and recovers with the given release time after it.
void applyLimiter(std::vector<float>& left, std::vector<float>& right, double ceiling, int lookahead,
                  double releaseSeconds);

// Second-order Butterworth high-pass at cutoffHz, in place.
void applyHighPass(std::vector<float>& samples, double cutoffHz);

}  // namespace synth
