#pragma once
// The one process-wide random generator: the 32-bit Mersenne Twister
// (MT19937) of the reference implementation, and the helpers that draw from
// it. Scenes reseed it with fixed seeds to replay camera shots, so each
// helper's arithmetic and the order of its draws are fixed: the same seed
// gives the same numbers on every machine.
//
// The state is global and unguarded; only the main thread draws.

#include <cstdint>

#include "math/Vector3.h"

namespace demomath {

// Reinitialises the generator (the reference init_genrand). The app seeds
// it at start-up with the millisecond timer it reads.
void seedRandom(uint32_t seed);

// The next tempered 32-bit output.
uint32_t randomUInt();
// u * scale with u = output / 2^32 in double, rounded to float before the
// multiplication (u can round up to exactly 1.0 for outputs near 2^32).
float randomFloat(float scale);
// An output modulo n (0 when n is 0; one number is drawn either way).
uint32_t randomInt(uint32_t n);
// True when randomFloat(1) is below p.
bool randomChance(float p);
// a + u (b - a) with u = randomFloat(1).
float randomBetween(float a, float b);
// The lower end plus (output >> 1) AND the distance. The AND makes the
// result uniform only when the distance is one less than a power of two;
// other distances reach only offsets whose bits are a subset of the
// distance's bits (0 and 5 never give 2 or 3). Equal ends draw nothing.
int randomIntBetween(int a, int b);
// radius * (sin t cos p, sin t sin p, cos t) with p = pi' u1, t = 2 pi' u2
// (u1 drawn first) and pi' = 3.141592. Not uniform over the sphere.
Vector3 randomOnSphere(float radius);

}  // namespace demomath
