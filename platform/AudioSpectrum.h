#pragma once
// The spectrum of a block of samples, for views of what is playing: a
// rectangular window (the samples as they are) and a radix-2 FFT.
//
// Pure arithmetic; nothing here touches a device.

namespace audio {

// Reads 2 * count samples and writes count magnitudes: bin k is the
// frequency k / (2 * count) of the sample rate, from 0 to just under half
// of it. A full-scale sine that falls on a bin gives 1 there. `count` must
// be a power of two from 64 to 8192; otherwise nothing is written and the
// result is false.
bool magnitudeSpectrum(const float* samples, int count, float* out);

}  // namespace audio
