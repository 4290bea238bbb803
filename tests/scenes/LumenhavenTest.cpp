// The lumenhaven site: pillars, the particle fountain, waking ley networks,
// and the "beamadd" trigger rule.

#include <gtest/gtest.h>

#include <algorithm>

#include "SceneFixture.h"
#include "scenes/Globe.h"
#include "scenes/Lumenhaven.h"

using demomath::Vector3;
using scenes::Lumenhaven;

namespace {

class LumenhavenTest : public SceneTest {};

TEST_F(LumenhavenTest, InitPlacesFourPillarsAndGrowsANetworkFromEachFoot) {
  Lumenhaven site;
  site.init(params());
  const Vector3 feet[4] = {Vector3(-6, 0, -6), Vector3(-6, 0, 6), Vector3(6, 0, 6), Vector3(6, 0, -6)};
  ASSERT_EQ(site.pillars.size(), 4u);
  ASSERT_EQ(site.leyNetworks.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(site.pillars[i].bottom, feet[i]);
    EXPECT_EQ(site.pillars[i].top, feet[i] + Vector3(0, 14, 0));
    EXPECT_EQ(site.leyNetworks[i]->root, feet[i]);
    EXPECT_EQ(site.leyNetworks[i]->segments.size(), 60u);
  }
  EXPECT_EQ(site.focus, Vector3(0, 20, 0));
}

TEST_F(LumenhavenTest, FountainClimbsThePillarsUpToItsLimit) {
  addEvent("lumenhavenparticles", 0, 1000);
  Lumenhaven site;
  site.init(params());
  setTime(250);  // strength 0.25: limit 100, births rise a quarter up
  size_t most = 0;
  for (int i = 0; i < 200; ++i) {
    site.update(context(), now(), nullptr);
    most = std::max(most, site.particles.size());
  }
  // Batches of four, tested once per tick: up to three over the limit.
  EXPECT_GE(most, 100u);
  EXPECT_LE(most, 103u);
  // Born at most a quarter up the 14-unit pillars plus the spawn radius
  // 1.5, then drifting 0.01 a tick for at most 150 ticks.
  for (const scenes::Particle& p : site.particles) {
    EXPECT_GE(p.position.y, -1.5f);
    EXPECT_LE(p.position.y, 14.0f * 0.25f + 1.5f + 1.5f);
  }
}

TEST_F(LumenhavenTest, AddCountZeroStopsTheFountainBelowTheLimit) {
  overrideParams([](Params& p) { p.addInt("mordvale", "lumenhaven_particleaddcount", 0); });
  addEvent("lumenhavenparticles", 0, 1000);
  setTime(1000);
  Lumenhaven site;
  site.init(params());
  for (int i = 0; i < 20; ++i) site.update(context(), now(), nullptr);
  EXPECT_TRUE(site.particles.empty());
}

TEST_F(LumenhavenTest, NetworksWakeOnlyOnceTheSecondWaveBegins) {
  addEvent("lumenhavenparticles2", 1000, 1000);
  addEvent("emitstart", 0, 10);
  Lumenhaven site;
  site.init(params());
  setTime(1000);  // the second wave's first moment: progress 0
  for (int i = 0; i < 5; ++i) site.update(context(), now(), nullptr);
  for (const auto& network : site.leyNetworks) {
    EXPECT_EQ(network->fade, 0.0f);
    EXPECT_TRUE(network->leyParticles.empty());
  }
  setTime(1500);
  site.update(context(), now(), nullptr);
  for (const auto& network : site.leyNetworks) {
    EXPECT_EQ(network->fade, 0.5f);
    EXPECT_FALSE(network->leyParticles.empty());
  }
  setTime(5000);  // long over: fully grown
  site.update(context(), now(), nullptr);
  EXPECT_EQ(site.leyNetworks[0]->fade, 1.0f);
}

TEST_F(LumenhavenTest, BeamAddTriggerAddsFourBrightBeamsAtTheGlobe) {
  scenes::Globe globe;
  globe.center = Vector3(0, 25, 0);
  addTriggers("beamadd", {1000}, 1000, 1.0f);
  addEvent("apocalypse", 5000, 1000);
  Lumenhaven site;
  site.init(params());

  struct Case {
    int time;
    size_t beams;  // after one tick from none
  };
  // Value 1 at 1000, 0.3 at 1700, 0.15 at 1850 (not above 0.2); the
  // apocalypse has no part before 5000.
  for (const Case& c : {Case{1000, 4}, Case{1700, 4}, Case{1850, 0}, Case{999, 0}}) {
    site.beams.clear();
    setTime(c.time);
    site.update(context(), now(), &globe);
    EXPECT_EQ(site.beams.size(), c.beams) << c.time;
  }
  site.beams.clear();
  setTime(1000);
  site.update(context(), now(), &globe);
  for (const scenes::Beam& beam : site.beams) {
    EXPECT_LE((beam.apex - globe.center).length(), 3.0f + 1e-4f);  // "beamradius" up to 3
  }
}

TEST_F(LumenhavenTest, BeamAddStopsAtFiveHundredBeamsPerUnitOfValue) {
  addTriggers("beamadd", {0}, 100000, 0.5f);  // about 0.5: at most ~250 beams
  overrideParams([](Params& p) { p.addRange("mordvale", "beamenergy", demomath::Range(50, 50)); });
  setTime(0);
  Lumenhaven site;
  site.init(params());
  for (int i = 0; i < 100; ++i) site.update(context(), now(), nullptr);
  EXPECT_GE(site.beams.size(), 250u);
  EXPECT_LE(site.beams.size(), 253u);
}

TEST_F(LumenhavenTest, DeadBeamsAreRemoved) {
  overrideParams([](Params& p) {
    p.addRange("mordvale", "beamenergy", demomath::Range(0.05f, 0.05f));
    p.addRange("mordvale", "beamadd", demomath::Range(2, 2));
  });
  Lumenhaven site;
  site.init(params());
  site.spawnBeams(params(), Vector3(0, 25, 0));
  ASSERT_EQ(site.beams.size(), 2u);
  for (int i = 0; i < 5; ++i) site.update(context(), now(), nullptr);
  EXPECT_EQ(site.beams.size(), 2u);
  site.update(context(), now(), nullptr);
  EXPECT_TRUE(site.beams.empty());
}

}  // namespace
