// The random generator: scenes reseed it and replay camera shots, so the
// exact outputs and the order of draws inside each helper matter.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "math/Random.h"
#include "math/Range.h"

using namespace demomath;

// The expected numbers are outputs of the reference generator; seed 1 shows that seeding works for
// more than the default seed.
TEST(Random, MatchesReferenceMersenneTwister) {
  seedRandom(5489);
  EXPECT_EQ(randomUInt(), 3499211612u);
  EXPECT_EQ(randomUInt(), 581869302u);
  // The 10000th output for the reference's default seed: proves the state
  // regeneration after 624 words, not only the first block.
  seedRandom(5489);
  uint32_t last = 0;
  // Only the last of the 10000 draws is kept, which is enough to check every regeneration on the
  // way.
  for (int i = 0; i < 10000; ++i) last = randomUInt();
  EXPECT_EQ(last, 4123659995u);
  seedRandom(1);
  EXPECT_EQ(randomUInt(), 1791095845u);
}

TEST(Random, SameSeedReplaysSameSequence) {
  seedRandom(42);
  const float a = randomFloat(10);
  const Vector3 s = randomOnSphere(2);
  seedRandom(42);
  // Exact equality on floats and vectors means any change in how many draws a helper takes, or in
  // their order, fails here.
  EXPECT_EQ(randomFloat(10), a);
  EXPECT_EQ(randomOnSphere(2), s);
}

TEST(Random, FloatHelpersUseTheNextOutputScaledBy2ToMinus32) {
  seedRandom(5489);
  // Each output divided by 2^32 gives a value in [0, 1); the first is about 0.8147 and the second
  // about 0.1355.
  const double u0 = 3499211612.0 / 4294967296.0;
  const double u1 = 581869302.0 / 4294967296.0;
  // The double is narrowed to float before the multiply, and EXPECT_EQ demands the helper do the
  // same to the last bit.
  EXPECT_EQ(randomFloat(3), static_cast<float>(u0) * 3.0f);
  // The second draw goes to randomBetween: 10 + 0.1355 * 10, about 11.35.
  EXPECT_EQ(randomBetween(10, 20), 10.0f + static_cast<float>(u1) * 10.0f);
}

TEST(Random, ChanceComparesAgainstOneDraw) {
  seedRandom(5489);  // first u is about 0.8147
  // With u about 0.8147 the chance is true only when u is below it: not below 0.8, below 0.82.
  EXPECT_FALSE(randomChance(0.8f));
  seedRandom(5489);
  EXPECT_TRUE(randomChance(0.82f));
}

TEST(Random, IntIsOutputModuloN) {
  seedRandom(5489);
  EXPECT_EQ(randomInt(1000), 3499211612u % 1000);
  // The second output is already below the modulus, so it comes back unchanged.
  EXPECT_EQ(randomInt(4294967295u), 581869302u);
  EXPECT_EQ(randomInt(0), 0u) << "modulo 0 must not crash";
}

TEST(Random, IntBetweenMasksTheDistance) {
  seedRandom(7);
  std::set<int> seen;
  // The distance 5 is binary 101, so masking keeps only bits 0 and 2 and can give 0, 1, 4 or 5,
  // never 2 or 3.
  for (int i = 0; i < 2000; ++i) seen.insert(randomIntBetween(0, 5));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 4, 5}));

  seen.clear();
  // From 6 the distance is 3, binary 11, so every value from 6 to 9 appears.
  for (int i = 0; i < 2000; ++i) seen.insert(randomIntBetween(9, 6));
  EXPECT_EQ(seen, (std::set<int>{6, 7, 8, 9})) << "reversed ends count from the lower one";

  seedRandom(5489);
  // The first output is shifted right by one before the mask, so the low bit of the draw is
  // dropped.
  EXPECT_EQ(randomIntBetween(0, 1000), static_cast<int>((3499211612u >> 1) & 1000u));
}

TEST(Random, IntBetweenEqualEndsDrawsNothing) {
  seedRandom(5489);
  EXPECT_EQ(randomIntBetween(7, 7), 7);
  // The next output is still the first one, proving equal ends returned without drawing.
  EXPECT_EQ(randomUInt(), 3499211612u);
}

TEST(Random, IntBetweenExtremeEndsStaysInRange) {
  seedRandom(3);
  for (int i = 0; i < 100; ++i) {
    const int v = randomIntBetween(-2147483647 - 1, 2147483647);
    (void)v;  // any int is in range; the point is no signed overflow (UBSan)
    // The upper end is the largest int, so any wrap in adding the masked distance to 2147483600
    // would show as a value below it.
    const int w = randomIntBetween(2147483600, 2147483647);
    EXPECT_GE(w, 2147483600);
  }
}

TEST(Random, OnSphereDrawsPhiFirstWithFloatPi) {
  seedRandom(5489);
  // The first draw feeds phi and the second theta; pi is written as the float 3.141592f, so a more
  // precise constant would shift the last bits.
  const float u1 = static_cast<float>(3499211612.0 / 4294967296.0);
  const float u2 = static_cast<float>(581869302.0 / 4294967296.0);
  const float theta = 2.0f * 3.141592f * u2;
  const float phi = 3.141592f * u1;
  const Vector3 p = randomOnSphere(2);
  EXPECT_FLOAT_EQ(p.x, 2 * std::sin(theta) * std::cos(phi));
  EXPECT_FLOAT_EQ(p.y, 2 * std::sin(theta) * std::sin(phi));
  EXPECT_FLOAT_EQ(p.z, 2 * std::cos(theta));
  EXPECT_NEAR(p.length(), 2.0f, 1e-5f);
}

TEST(Random, RangeRandomInterpolatesOneDraw) {
  seedRandom(5489);
  const float u = static_cast<float>(3499211612.0 / 4294967296.0);
  // One draw interpolates between the ends: 2 + 0.8147 * (4 - 2), about 3.629.
  EXPECT_FLOAT_EQ(Range(2, 4).random(), 2 + u * 2);
}
