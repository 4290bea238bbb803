/*
 * Computes the magnitude spectrum of a sample block: magnitudeSpectrum checks the size, copies 2 *
 * count real samples into complex form, runs the in-place fft and keeps the first count bins,
 * scaled.
 */
#include "platform/AudioSpectrum.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace audio {

namespace {

void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Puts the data in bit-reversed order, with j tracking i reversed (n = 8: i = 1 gives j = 4);
  // swapping only when i < j swaps each pair once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass merges pairs of half-length transforms, with w stepping through the twiddle factors.
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * M_PI / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = a[start + k];
        const std::complex<double> odd = a[start + k + length / 2] * w;
        a[start + k] = even + odd;
        a[start + k + length / 2] = even - odd;
        w *= step;
      }
    }
  }
}

}  // namespace

bool magnitudeSpectrum(const float* samples, int count, float* out) {
  // A power of two clears to 0 under count & (count - 1): 64 & 63 is 0, but 96 & 95 is 64.
  if (count < 64 || count > 8192 || (count & (count - 1)) != 0) return false;
  const size_t n = static_cast<size_t>(count) * 2;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = samples[i];
  fft(a);
  // A sine on a bin peaks at 2 * count / 2 = count in the raw transform, so dividing by count
  // gives 1; the upper bins mirror these for real input and are dropped.
  for (int k = 0; k < count; ++k) out[k] = static_cast<float>(std::abs(a[static_cast<size_t>(k)]) / count);
  return true;
}

}  // namespace audio
