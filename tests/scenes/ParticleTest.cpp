// Particle life, the air-particle ground rule, and billboard geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SceneFixture.h"
#include "scenes/AirParticles.h"
#include "scenes/Particle.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

using demomath::Vector3;
using scenes::Particle;

namespace {

// One parameter set for ParticleLife: the energy given at birth and the tick counts the particle
// is expected to reach.
struct LifeCase {
  float maxEnergy;
  int livesTicks;  // ticks survived; the next one removes it
  int peakTick;    // tick with the largest size and alpha
};

class ParticleLife : public ::testing::TestWithParam<LifeCase> {};

// Ticks are counted only while the particle is still in the list after tickParticles, so the tick
// that removes it is not counted; the strict comparison keeps the first tick that reaches the top
// alpha.
TEST_P(ParticleLife, LivesItsEnergyAndPeaksHalfway) {
  const LifeCase c = GetParam();
  std::vector<Particle> list = {Particle::born(Vector3(), Vector3(0, 1, 0), c.maxEnergy, 2.0f, 0.8f)};
  int ticks = 0;
  int peakTick = 0;
  float peakAlpha = -1.0f;
  while (true) {
    scenes::tickParticles(list);
    if (list.empty()) break;
    ++ticks;
    if (list[0].alpha > peakAlpha) {
      peakAlpha = list[0].alpha;
      peakTick = ticks;
    }
    ASSERT_LT(ticks, 1000);
  }
  EXPECT_EQ(ticks, c.livesTicks);
  EXPECT_EQ(peakTick, c.peakTick);
  EXPECT_NEAR(peakAlpha, 0.8f, 1e-4f);
}

// Halving the energy halves the life and moves the peak with it: 1.0 lives 100 ticks and peaks at
// 50, while 0.5 lives 50 and peaks at 25.
INSTANTIATE_TEST_SUITE_P(Energies, ParticleLife,
                         ::testing::Values(LifeCase{1.0f, 100, 50}, LifeCase{0.5f, 50, 25}));

TEST(ParticleTick, MovesSwellsAndFadesWithAge) {
  // The last three born arguments are the energy, the top size and the top alpha; a newborn starts
  // at full energy with zero size and zero alpha.
  Particle p = Particle::born(Vector3(1, 2, 3), Vector3(0.5f, 0, -1), 1.0f, 4.0f, 0.5f);
  EXPECT_EQ(p.energy, 1.0f);
  EXPECT_EQ(p.size, 0.0f);
  EXPECT_EQ(p.alpha, 0.0f);
  ASSERT_TRUE(p.tick());
  // One tick adds the whole velocity: (1, 2, 3) plus (0.5, 0, -1) gives (1.5, 2, 2).
  EXPECT_TRUE(near(p.position, Vector3(1.5f, 2, 2)));
  EXPECT_NEAR(p.age, 0.01f, 1e-6f);
  EXPECT_NEAR(p.size, 4.0f * std::sin(3.141592f * 0.01f), 1e-5f);
}

TEST(ParticleTick, RemovingTheDeadKeepsTheOthersInOrder) {
  std::vector<Particle> list;
  // The energies 0.005 and 0.001 are expected to run out on the first tick, and the other three
  // must keep their order.
  for (float e : {0.5f, 0.005f, 0.7f, 0.001f, 0.9f}) {
    list.push_back(Particle::born(Vector3(e, 0, 0), Vector3(), e, 1, 1));
  }
  scenes::tickParticles(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].maxEnergy, 0.5f);
  EXPECT_EQ(list[1].maxEnergy, 0.7f);
  EXPECT_EQ(list[2].maxEnergy, 0.9f);
}

TEST(ParticleBillboard, QuadSpansTheCameraAxesBySize) {
  Particle p = Particle::born(Vector3(10, 0, 0), Vector3(), 1, 1, 1);
  p.size = 2.0f;
  p.alpha = 0.25f;
  scenes::VertexBatch quads(scenes::VertexBatch::Primitive::Quads, true);
  scenes::appendBillboards(quads, {p}, demomath::Color3(1, 0.5f, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  ASSERT_EQ(quads.size(), 4u);
  // Each corner sits the size, 2, from the centre along both given axes, so the quad is 4 wide;
  // with a as the fourth argument's axis and b as the fifth's, the corners run (-a, -b), (+a, -b),
  // (+a, +b), (-a, +b), matching the texture corners checked below.
  EXPECT_TRUE(near(quads.positionAt(0), Vector3(10, -2, -2)));
  EXPECT_TRUE(near(quads.positionAt(1), Vector3(10, -2, 2)));
  EXPECT_TRUE(near(quads.positionAt(2), Vector3(10, 2, 2)));
  EXPECT_TRUE(near(quads.positionAt(3), Vector3(10, 2, -2)));
  EXPECT_EQ(quads.colorAt(2).a, 0.25f);
  EXPECT_EQ(quads.colorAt(2).g, 0.5f);
  const std::vector<float> expectedUv = {0, 0, 1, 0, 1, 1, 0, 1};
  EXPECT_EQ(quads.texCoords(), expectedUv);
}

class AirParticlesTest : public SceneTest {};

// The ground check runs after the move: the tick that takes y below zero zeroes the energy but
// leaves the particle in the list, and the next tick removes it.
TEST_F(AirParticlesTest, ParticleBelowGroundVanishesOneTickLater) {
  scenes::AirParticles air;
  air.particles.push_back(Particle::born(Vector3(0, 0.015f, 0), Vector3(0, -0.01f, 0), 1, 1, 1));
  air.update(context(), now());  // y 0.005: still above
  ASSERT_EQ(air.particles.size(), 1u);
  air.update(context(), now());  // y -0.005: crossed, loses its energy
  ASSERT_EQ(air.particles.size(), 1u);
  EXPECT_LT(air.particles[0].position.y, 0.0f);
  EXPECT_EQ(air.particles[0].energy, 0.0f);
  air.update(context(), now());
  EXPECT_TRUE(air.particles.empty());
}

// The cap is the fixture's maxairparticles of 300 scaled by the event's progress, so 0.5 gives
// 150; each update adds at most one particle, so ten updates give ten.
TEST_F(AirParticlesTest, BirthsFollowTheEventUpToTheLimitOnePerTick) {
  addEvent("particles", 0, 1000);
  setTime(500);  // progress 0.5: at most 150
  scenes::AirParticles air;
  for (int i = 0; i < 10; ++i) air.update(context(), now());
  EXPECT_EQ(air.particles.size(), 10u);
  size_t most = 0;
  for (int i = 0; i < 300; ++i) {
    air.update(context(), now());
    ASSERT_LE(air.particles.size(), 150u);
    most = std::max(most, air.particles.size());
  }
  EXPECT_EQ(most, 150u);

  setTime(0);  // progress 0: no births, the living ones age away
  air.update(context(), now());
  ASSERT_FALSE(air.particles.empty());
  // Energy equals maxEnergy only at birth, so a particle below it was born before this update.
  for (const Particle& p : air.particles) EXPECT_LT(p.energy, p.maxEnergy);  // none newborn
}

}  // namespace
