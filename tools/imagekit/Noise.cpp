/*
 * Deterministic integer noise. hash3 mixes a lattice point and a seed into 32 bits; valueNoise
 * eases between the top 16 bits of the hashes at the four corners of a pixel's cell; fractalNoise
 * takes a weighted mean of several valueNoise octaves. Fractions are 16-bit fixed point, where
 * 65536 is 1.0. Both the pixel and the lattice index wrap, so the pattern repeats every cells*cell
 * pixels.
 */
#include "Noise.h"

namespace imagekit {

uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u;
  h ^= x * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= y * 0xC2B2AE35u;
  h *= 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

namespace {

// A modulo that is never negative for a positive period: wrap(-1, 8) is 7, where -1 % 8 is -1.
int wrap(int v, int period) {
  const int r = v % period;
  return r < 0 ? r + period : r;
}

// Smoothstep of a 16-bit fraction, still in 16 bits: 3f^2 - 2f^3.
int64_t smooth16(int64_t f) { return (f * f * (3 * 65536 - 2 * f)) >> 32; }

// Linear interpolation in 16-bit fixed point; t = 32768 gives the midpoint of a and b.
int64_t lerp16(int64_t a, int64_t b, int64_t t) { return a + (((b - a) * t) >> 16); }

}  // namespace

uint32_t valueNoise(int x, int y, int cell, int period, uint32_t seed) {
  if (cell < 1) cell = 1;
  // The tile is the largest multiple of cell that is not above period. With cell 24 and period 100
  // there are 4 cells, so the noise repeats every 96 pixels.
  const int cells = period / cell > 0 ? period / cell : 1;
  const int px = wrap(x, cells * cell);
  const int py = wrap(y, cells * cell);
  const int cx = px / cell;
  const int cy = py / cell;
  // This is the position within the cell as 0..65535, then eased. For px 10 in a cell of 32, it is
  // 10*65536/32 = 20480.
  const int64_t fx = smooth16(static_cast<int64_t>(px - cx * cell) * 65536 / cell);
  const int64_t fy = smooth16(static_cast<int64_t>(py - cy * cell) * 65536 / cell);
  auto corner = [&](int lx, int ly) -> int64_t {
    // The lattice index wraps by the cell count, so the corner at cx + 1 on the last column reuses
    // column 0's hash. Only the hash's top 16 bits are kept.
    return hash3(static_cast<uint32_t>(wrap(lx, cells)), static_cast<uint32_t>(wrap(ly, cells)), seed) >> 16;
  };
  const int64_t top = lerp16(corner(cx, cy), corner(cx + 1, cy), fx);
  const int64_t bottom = lerp16(corner(cx, cy + 1), corner(cx + 1, cy + 1), fx);
  const int64_t v = lerp16(top, bottom, fy);
  return static_cast<uint32_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

uint32_t fractalNoise(int x, int y, int largestCell, int smallestCell, int period, uint32_t seed,
                      int persistencePercent) {
  int64_t sum = 0;
  int64_t total = 0;
  int64_t weight = 1 << 16;
  uint32_t octave = 0;
  // The cell halves each octave, so 64 down to 1 gives seven octaves. If largestCell is below
  // smallestCell, no octave runs and total stays 0.
  for (int cell = largestCell; cell >= smallestCell && cell >= 1; cell /= 2) {
    sum += static_cast<int64_t>(valueNoise(x, y, cell, period, seed + 7919u * octave)) * weight;
    total += weight;
    // With 62 percent, the weights run 65536, 40632, 25191 and so on. The floor of 1 keeps deep
    // octaves from vanishing from total.
    weight = weight * persistencePercent / 100;
    if (weight < 1) weight = 1;
    ++octave;
  }
  if (total == 0) return 0;
  return static_cast<uint32_t>(sum / total);
}

}  // namespace imagekit
