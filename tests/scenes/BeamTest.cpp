// Light beams: birth values and draw order, life, and the spawn rules.

#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "math/Matrix3.h"
#include "math/Random.h"
#include "scenes/Beam.h"
#include "scenes/Lumenhaven.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

using demomath::Vector3;

namespace {

class BeamTest : public SceneTest {};

TEST_F(BeamTest, BeamOfHalfEnergyLivesFiftyTicksBrightestAtTwentyFive) {
  overrideParams([](Params& p) { p.addRange("mordvale", "beamenergy", demomath::Range(0.5f, 0.5f)); });
  scenes::Beam beam;
  beam.init(SceneTest::params(), Vector3(0, 25, 0), 1.0f);
  EXPECT_EQ(beam.maxEnergy, 0.5f);
  EXPECT_EQ(beam.fade, 0.0f);
  int ticks = 0;
  int brightest = 0;
  float best = -1.0f;
  while (beam.age()) {
    ++ticks;
    const float s = std::sin(3.141592f * beam.fade);
    if (s > best) {
      best = s;
      brightest = ticks;
    }
  }
  EXPECT_EQ(ticks, 50);
  EXPECT_EQ(brightest, 25);
}

// Rebuilds a beam from the seed with the documented order of draws, and
// checks the class made the same one with no extra or missing draw.
TEST_F(BeamTest, BirthDrawsInTheDocumentedOrder) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    const Vector3 point(1, 25, -2);
    Params& params = Params::instance();
    const demomath::Range energy = params.getRange("beamenergy");
    const demomath::Range alphaRange = params.getRange("beamalpha");
    const demomath::Range radius = params.getRange("beamradius");
    const demomath::Range height = params.getRange("beamheight");
    const demomath::Range rotation = params.getRange("beamrotation");
    const float w = params.getFloat("beamwidth");

    demomath::seedRandom(seed);
    const float e = energy.random();
    demomath::Vector3 colour(1, 1, 1);
    if (demomath::randomChance(0.5f)) colour = demomath::randomOnSphere(1.0f);
    const float a = alphaRange.random() * 2.0f;
    demomath::randomFloat(1.0f);
    const float r = radius.random();
    const Vector3 apex = point + demomath::randomOnSphere(r);
    const float h = height.random();
    const float ra = rotation.random();
    const float rb = rotation.random();
    const float turn = 2.0f * 3.141592f * demomath::randomFloat(1.0f);
    const Vector3 corner0 = demomath::Matrix3::rotation(ra, turn, rb) * (apex + Vector3(-w, h, -w));
    const uint32_t next = demomath::randomUInt();

    demomath::seedRandom(seed);
    scenes::Beam beam;
    beam.init(SceneTest::params(), point, 2.0f);
    EXPECT_EQ(beam.maxEnergy, e);
    EXPECT_EQ(beam.energy, e);
    EXPECT_EQ(beam.color.r, colour.x);
    EXPECT_EQ(beam.color.b, colour.z);
    EXPECT_EQ(beam.alpha, a);
    EXPECT_EQ(beam.apex, apex);
    EXPECT_TRUE(near(beam.top, apex + Vector3(0, h, 0)));
    EXPECT_TRUE(near(beam.corners[0], corner0));
    EXPECT_EQ(demomath::randomUInt(), next) << "seed " << seed;
  }
}

TEST_F(BeamTest, FanIsFourTrianglesFromABrightApexToDarkCorners) {
  scenes::Beam beam;
  beam.apex = Vector3(0, 0, 0);
  for (int i = 0; i < 4; ++i) beam.corners[i] = Vector3(float(i), 1, 0);
  beam.alpha = 0.8f;
  beam.fade = 0.5f;
  beam.color = demomath::Color3(0, 0, 1);
  scenes::VertexBatch triangles;
  beam.appendTo(triangles);
  ASSERT_EQ(triangles.size(), 12u);
  const int order[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(triangles.positionAt(t * 3), beam.apex);
    EXPECT_EQ(triangles.positionAt(t * 3 + 1), beam.corners[order[t][0]]);
    EXPECT_EQ(triangles.positionAt(t * 3 + 2), beam.corners[order[t][1]]);
    const demomath::Color4 inner = triangles.colorAt(t * 3);
    EXPECT_NEAR(inner.a, 0.8f, 1e-5f);  // sin(pi/2) at half its life
    EXPECT_EQ(inner.r, 0.5f);           // white halfway to the colour
    EXPECT_EQ(inner.b, 1.0f);
    EXPECT_EQ(triangles.colorAt(t * 3 + 1).a, 0.0f);
    EXPECT_EQ(triangles.colorAt(t * 3 + 2).b, 1.0f);
  }
}

// A fan that would leave every 8-bit pixel as it was is not sent: at birth
// and at the end of its life (the half sine at 0 or below) and while its
// apex alpha is under half a step. A faint fan that still adds a step is.
TEST_F(BeamTest, SiteSendsOnlyTheFansThatAddLight) {
  struct Case {
    float alpha;
    float fade;
    bool sent;
  };
  const float step = 1.0f / 255.0f;
  const Case cases[] = {
      {0.05f, 0.0f, false},          // just born
      {0.05f, 1.0f, false},          // sin(pi) rounds below 0
      {0.05f, 0.5f, true},
      {0.45f * step, 0.5f, false},   // under half a step everywhere
      {0.55f * step, 0.5f, true},    // the apex rounds up to one step
      {0.05f, 0.01f, false},         // 0.05 x sin(0.0314): 0.4 of a step
      {0.05f, 0.05f, true},          // 0.05 x sin(0.157): two steps
  };
  scenes::Lumenhaven site;
  for (const Case& c : cases) {
    scenes::Beam beam;
    beam.alpha = c.alpha;
    beam.fade = c.fade;
    EXPECT_EQ(beam.addsNothing(), !c.sent) << c.alpha << " at " << c.fade;
    site.beams.push_back(beam);
  }
  scenes::VertexBatch triangles;
  site.appendBeams(triangles);
  size_t expected = 0;
  for (const Case& c : cases) {
    if (!c.sent) continue;
    ASSERT_LT(expected, triangles.size());
    EXPECT_NEAR(triangles.colorAt(expected).a, c.alpha * std::sin(3.14159265f * c.fade), 1e-6f);
    expected += 12;
  }
  EXPECT_EQ(triangles.size(), expected);
}

struct SpawnCase {
  demomath::Range beamAdd;
  int minBeams;
  int maxBeams;
};

TEST_F(BeamTest, SpawnAddsTheIntegerPartOfARandomBeamAdd) {
  const SpawnCase cases[] = {
      {demomath::Range(0.0f, 0.9f), 0, 0},
      {demomath::Range(3.0f, 3.0f), 3, 3},
      {demomath::Range(2.0f, 4.99f), 2, 4},
      {demomath::Range(-3.0f, -1.0f), 0, 0},
  };
  for (const SpawnCase& c : cases) {
    overrideParams([&c](Params& p) { p.addRange("mordvale", "beamadd", c.beamAdd); });
    for (int round = 0; round < 50; ++round) {
      scenes::Lumenhaven site;
      site.spawnBeams(params(), Vector3(0, 25, 0));
      EXPECT_GE(static_cast<int>(site.beams.size()), c.minBeams);
      EXPECT_LE(static_cast<int>(site.beams.size()), c.maxBeams);
    }
  }
}

}  // namespace
