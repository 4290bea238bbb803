// Ley-line networks: growth, the ground rule, and their particles.

#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "math/Random.h"
#include "scenes/Globe.h"
#include "scenes/LeyNetwork.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

using demomath::Vector3;
using scenes::LeyNetwork;

namespace {

class LeyNetworkTest : public SceneTest {};

// Each count below five (0, 1 and 5 are tried) must still yield exactly five root segments, and
// every root must fit the overridden length and fade ranges.
TEST_F(LeyNetworkTest, AtMostFiveSegmentsGivesTheFiveRoots) {
  for (int count : {0, 1, 5}) {
    overrideParams([count](Params& p) {
      p.addInt("mordvale", "leylinecount", count);
      p.addRange("mordvale", "leylinelength", demomath::Range(2, 4));
      p.addRange("mordvale", "leyfade", demomath::Range(0.5f, 1));
    });
    // The root is off the origin, so the start check shows that roots begin at the given root
    // point and not at zero.
    LeyNetwork network(Vector3(3, 0, -3));
    network.regrow(params());
    ASSERT_EQ(network.segments.size(), 5u) << count;
    for (const scenes::LeySegment& s : network.segments) {
      EXPECT_EQ(s.start, Vector3(3, 0, -3));
      EXPECT_EQ(s.end.y, 0.0f);  // roots run flat over the ground
      const float length = (s.end - s.start).length();
      // The 1e-4 slack absorbs rounding in the length computed from the end points.
      EXPECT_GE(length, 2.0f - 1e-4f);
      EXPECT_LE(length, 4.0f + 1e-4f);
      // The lower end of the "leyfade" range, 0.5, is the least brightness a root may get.
      EXPECT_GE(s.brightness, 0.5f);
    }
  }
}

// With 400 segments and turns of up to 1.5 either way, many branches point down, so the y = 0 stop
// gets used.
TEST_F(LeyNetworkTest, BranchesSproutFromEarlierSegmentsDimmingAndNeverBelowGround) {
  // Steep turns send many branches downwards: each must stop at y = 0.
  overrideParams([](Params& p) {
    p.addInt("mordvale", "leylinecount", 400);
    p.addRange("mordvale", "leylinelength", demomath::Range(2, 4));
    // A fade range of 1..1 takes the random spread out of root brightness, leaving only the 0.7
    // step per branch generation.
    p.addRange("mordvale", "leyfade", demomath::Range(1, 1));
    p.addRange("mordvale", "leyrotate", demomath::Range(-1.5f, 1.5f));
  });
  // A fixed seed makes the run repeatable, so the "clamped > 0" check at the end gives the same
  // result on every run.
  demomath::seedRandom(77);
  LeyNetwork network(Vector3(0, 0, 0));
  network.regrow(params());
  ASSERT_EQ(network.segments.size(), 400u);
  int clamped = 0;
  // Indices below 5 are the roots, which the first test checks.
  for (size_t i = 5; i < network.segments.size(); ++i) {
    const scenes::LeySegment& s = network.segments[i];
    EXPECT_GE(s.end.y, 0.0f);
    if (s.end.y == 0.0f) ++clamped;
    // Its start lies on the middle part of some earlier segment, and it is
    // 0.7 times as bright as that parent.
    bool onParent = false;
    // Only earlier segments (j < i) are tried, so a parent always comes before its branch in the
    // list.
    for (size_t j = 0; j < i && !onParent; ++j) {
      const scenes::LeySegment& p = network.segments[j];
      const Vector3 d = p.end - p.start;
      // t places the branch start along the parent, with 0 at its start and 1 at its end. For a
      // parent from (0,0,0) to (10,0,0) and a start at (3,0,0), t = 30 / 100 = 0.3. A zero-length
      // parent gets -1, which can never match.
      const float t = d.lengthSquared() > 0 ? (s.start - p.start).dot(d) / d.lengthSquared() : -1;
      onParent = t >= 0.2f - 1e-3f && t <= 0.8f + 1e-3f &&
                 (p.start + d * t - s.start).length() < 1e-3f &&
                 std::fabs(s.brightness - p.brightness * 0.7f) < 1e-6f;
    }
    EXPECT_TRUE(onParent) << "segment " << i;
  }
  // At least one branch has to end exactly on y = 0, which shows the stop was applied.
  EXPECT_GT(clamped, 0);
}

TEST_F(LeyNetworkTest, RegrowReplacesTheSegments) {
  LeyNetwork network(Vector3(1, 0, 1));
  network.regrow(params());
  const size_t count = network.segments.size();
  const Vector3 firstEnd = network.segments[0].end;
  // The count is unchanged after a second regrow but the first end moves, so regrow draws fresh
  // segments in place of the old ones and does not append to them.
  network.regrow(params());
  EXPECT_EQ(network.segments.size(), count);
  EXPECT_NE(network.segments[0].end, firstEnd);
}

TEST_F(LeyNetworkTest, LinesGrowWithTheFadeAndFlashWithTheHeartbeat) {
  LeyNetwork network(Vector3(0, 0, 0));
  // One segment 10 long along x with brightness 0.5, at a quarter of the fade.
  network.segments = {{Vector3(0, 0, 0), Vector3(10, 0, 0), 0.5f}};
  network.fade = 0.25f;
  addTriggers("heartbeat", {0}, 100, 1.0f);
  setTime(0);  // heartbeat value 1: brightness doubles
  scenes::VertexBatch lines(scenes::VertexBatch::Primitive::Lines);
  network.appendLines(context(), now(), lines);
  ASSERT_EQ(lines.size(), 2u);
  // The drawn end is start + fade × (end − start) = (0,0,0) + 0.25 × (10,0,0) = (2.5, 0, 0).
  EXPECT_EQ(lines.positionAt(1), Vector3(2.5f, 0, 0));
  // Alpha is brightness × fade × 2 while the heartbeat is 1: 0.5 × 0.25 × 2 = 0.25.
  EXPECT_NEAR(lines.colorAt(0).a, 0.5f * 0.25f * 2.0f, 1e-6f);
}

TEST_F(LeyNetworkTest, EmitsOnlyWhileEmittingAndBelowTheLimit) {
  LeyNetwork network(Vector3(0, 0, 0));
  network.regrow(params());
  // Passing false adds no particles, yet after this one update fade is already 1.
  network.update(context(), now(), 1.0f, false, nullptr);
  EXPECT_TRUE(network.leyParticles.empty());
  EXPECT_EQ(network.fade, 1.0f);
  network.update(context(), now(), 1.0f, true, nullptr);
  EXPECT_EQ(network.leyParticles.size(), 2u);  // "leyparticleadd" 2
  for (int i = 0; i < 200; ++i) network.update(context(), now(), 1.0f, true, nullptr);
  // The limit is tested before a batch, so one batch may overshoot it.
  EXPECT_LE(network.leyParticles.size(), 40u + 2u);
}

TEST_F(LeyNetworkTest, ParticlesRiseWithMovestartAndStandStillAfterTheNewWorld) {
  addEvent("movestart", 0, 1000);
  addEvent("newworld", 5000, 1000);
  addEvent("particleblow", 9000, 1000);
  LeyNetwork network(Vector3(0, 0, 0));
  network.regrow(params());

  // When movestart is complete, new particles have no sideways speed and move upwards.
  setTime(1000);  // movestart complete: m = 1, straight up
  network.update(context(), now(), 1.0f, true, nullptr);
  ASSERT_FALSE(network.leyParticles.empty());
  for (const scenes::Particle& p : network.leyParticles) {
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_GT(p.velocity.y, 0.0f);
  }

  setTime(9500);  // blown, but the new world has come: they stand still
  // The particles are cleared so that only those born on this tick are checked.
  network.leyParticles.clear();
  network.update(context(), now(), 1.0f, true, nullptr);
  ASSERT_FALSE(network.leyParticles.empty());
  // At 9500 the blow is at its midpoint, but newworld ended at 6000, so the new particles have
  // zero velocity.
  for (const scenes::Particle& p : network.leyParticles) EXPECT_EQ(p.velocity, Vector3());
}

TEST_F(LeyNetworkTest, BlownParticlesFlyAwayFromTheGlobeAtTenTimesTheirSpeed) {
  addEvent("movestart", 0, 1000);
  addEvent("particleblow", 500, 1000);
  scenes::Globe globe;
  globe.center = Vector3(0, 25, 0);
  LeyNetwork network(Vector3(0, 0, 0));
  network.regrow(params());
  setTime(1000);
  network.update(context(), now(), 1.0f, true, &globe);
  ASSERT_FALSE(network.leyParticles.empty());
  // The range is read from the same Params instance the network read, so the bounds match what was
  // drawn.
  const demomath::Range speed = Params::instance().getRange("leyparticlespeed");
  for (const scenes::Particle& p : network.leyParticles) {
    const Vector3 away = (p.position - globe.center).normalized();
    // Each velocity points along the line from the globe centre (0,25,0) to the particle's
    // position.
    EXPECT_TRUE(near(p.velocity.normalized(), away));
    EXPECT_GE(p.velocity.length(), 10.0f * speed.first - 1e-4f);
    EXPECT_LE(p.velocity.length(), 10.0f * speed.second + 1e-4f);
  }
}

}  // namespace
