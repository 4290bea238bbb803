#pragma once
// Integer noise for the generated textures. Everything is computed in
// integers so that the pictures come out bit for bit the same with any
// compiler, optimisation level or processor.

#include <cstdint>

namespace imagekit {

// A well-mixed 32-bit hash of a lattice point and a seed.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed);

// Value noise on a lattice of `cell` pixels that repeats every `period`
// pixels (period must be a multiple of cell), with smoothstep interpolation.
// Returns 0..65535.
uint32_t valueNoise(int x, int y, int cell, int period, uint32_t seed);

// Sum of value-noise octaves from `largestCell` down to `smallestCell`
// (halving the cell each time); each octave's weight is the previous one
// times `persistencePercent` / 100. Returns 0..65535, tileable like
// valueNoise.
uint32_t fractalNoise(int x, int y, int largestCell, int smallestCell, int period, uint32_t seed,
                      int persistencePercent);

}  // namespace imagekit
