// Random draws in the order the effects make them. Each case rebuilds what
// an effect makes from a seed, drawing from the generator in the documented
// order, and checks that the effect made the same thing and left the
// generator where the rebuild left it (no extra or missing draw). The
// camera reseeds the generator, so a draw out of order changes every later
// shot, star and network.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SceneFixture.h"
#include "math/Color3.h"
#include "math/Matrix3.h"
#include "math/Random.h"
#include "scenes/Mordvale.h"
#include "scenes/AirParticles.h"
#include "scenes/Globe.h"
#include "scenes/LeyNetwork.h"
#include "scenes/Lumenhaven.h"
#include "script/Params.h"

using demomath::Color3;
using demomath::Range;
using demomath::Vector3;

namespace {

// Every test below seeds the generator, replays an effect's draws by hand, then seeds again with
// the same value and runs the effect. The range helper reads a named Range from the Params
// singleton, and each .random() on it counts as one draw in the replay.
class DrawOrderTest : public SceneTest {
 protected:
  static Range range(const char* name) { return Params::instance().getRange(name); }
};

// Each replay runs once per seed, so a match cannot rest on the numbers of a single generator
// state.
const uint32_t kSeeds[] = {1u, 2u, 77u, 4096u};

// A newborn as the rules of its kind make it, before its first tick.
struct Birth {
  Vector3 position;
  Vector3 velocity;
  // Compared against the particle's maxEnergy, maxSize and maxAlpha, not its current values.
  float energy, size, alpha;
};

// Energy, size and alpha must match exactly, because the same draws in the same order give the
// same floats. Velocity goes through vector arithmetic, so it gets a 1e-6 tolerance. Each caller
// checks position itself, since the fountain's newborns have already moved one tick.
void expectBorn(const scenes::Particle& p, const Birth& b, uint32_t seed) {
  EXPECT_EQ(p.maxEnergy, b.energy) << "seed " << seed;
  EXPECT_EQ(p.maxSize, b.size) << "seed " << seed;
  EXPECT_EQ(p.maxAlpha, b.alpha) << "seed " << seed;
  EXPECT_TRUE(near(p.velocity, b.velocity, 1e-6f)) << "seed " << seed;
}

TEST_F(DrawOrderTest, AirParticleBirth) {
  addEvent("particles", 0, 1000);
  setTime(1000);
  for (uint32_t seed : kSeeds) {
    demomath::seedRandom(seed);
    Birth b;
    const float radius = range("airparticlespawnradius").random();
    b.position = demomath::randomOnSphere(radius);
    // Points drawn below y = 0 are mirrored upward, so births start on or above the ground plane.
    b.position.y = std::fabs(b.position.y);
    b.energy = range("airparticleenergy").random();
    b.size = range("airparticlesize").random();
    b.alpha = range("airparticlealpha").random();
    // A random unit vector added to straight down gives a length anywhere from 0 to 2. The speed
    // scales that vector as it is, without normalising it.
    const Vector3 direction = Vector3(0, -1, 0) + demomath::randomOnSphere(1.0f);
    b.velocity = direction * range("airparticlespeed").random();
    // The draw the effect should leave next. Comparing it after the effect's update catches any
    // extra or missing draw.
    const uint32_t next = demomath::randomUInt();

    demomath::seedRandom(seed);
    scenes::AirParticles air;
    air.update(context(), now());  // ticks the (no) living ones, then one birth
    ASSERT_EQ(air.particles.size(), 1u);
    expectBorn(air.particles[0], b, seed);
    EXPECT_EQ(air.particles[0].position, b.position) << "seed " << seed;
    // The newborn has not been ticked, so its energy is still its full maxEnergy.
    EXPECT_EQ(air.particles[0].energy, b.energy);
    EXPECT_EQ(demomath::randomUInt(), next) << "seed " << seed;
  }
}

TEST_F(DrawOrderTest, FountainBirthsClimbThePillarsInTheirOrder) {
  // Half strength: the limit is far away and the climb is halved.
  addEvent("lumenhavenparticles", 0, 1000);
  addEvent("lumenhavenparticles2", 5000, 1000);
  setTime(500);
  const int count = Params::instance().getInt("lumenhaven_particleaddcount");
  // At least two births, so the order in which several newborns draw is checked as well.
  ASSERT_GT(count, 1);
  for (uint32_t seed : kSeeds) {
    scenes::Lumenhaven site;
    site.init(params());
    demomath::seedRandom(seed);
    std::vector<Birth> births;
    for (int i = 0; i < count; ++i) {
      Birth b;
      // The pillar index is inclusive on both ends: one of four pillars.
      const scenes::Pillar& pillar = site.pillars[demomath::randomIntBetween(0, 3)];
      // At most half way up the pillar. For example, a draw of 0.6 places the birth at 0.3 of the
      // height from the bottom.
      b.position = pillar.bottom + (pillar.top - pillar.bottom) * demomath::randomFloat(1.0f) * 0.5f;
      const float r = range("lumenhavenparticlespawnradius").random();
      b.position += demomath::randomOnSphere(r);
      b.position.y = std::fabs(b.position.y);
      b.energy = range("lumenhavenparticleenergy").random();
      b.size = range("lumenhavenparticlesize").random();
      b.alpha = range("lumenhavenparticlealpha").random();
      b.velocity = demomath::randomOnSphere(1.0f) * 0.01f;
      births.push_back(b);
    }
    // Taken only after every birth has been replayed, because the effect makes all of its births
    // before drawing anything else.
    const uint32_t next = demomath::randomUInt();

    demomath::seedRandom(seed);
    site.update(context(), now(), nullptr);  // born, then ticked once with the rest
    ASSERT_EQ(site.particles.size(), births.size());
    for (size_t i = 0; i < births.size(); ++i) {
      expectBorn(site.particles[i], births[i], seed);
      // One tick moves each newborn by exactly its velocity.
      EXPECT_TRUE(near(site.particles[i].position, births[i].position + births[i].velocity, 1e-5f))
          << "seed " << seed << " particle " << i;
    }
    EXPECT_EQ(demomath::randomUInt(), next) << "seed " << seed;
  }
}

TEST_F(DrawOrderTest, LeyParticleBirthsRiseOrBlowAwayFromTheGlobe) {
  scenes::Globe globe;
  globe.center = Vector3(0, 25, 0);
  addEvent("movestart", 0, 1000);
  setTime(500);
  // Halfway through "movestart" at time 500, the replay scales the rise speed by 0.5 to the power
  // 2.5, about 0.177.
  const float rise = std::pow(0.5f, 2.5f);
  const int count = Params::instance().getInt("leyparticleadd");
  ASSERT_GT(count, 1);
  for (bool blow : {false, true}) {
    // Starting at 0, "particleblow" is already running at time 500. Starting at 9000, it has not
    // begun.
    addEvent("particleblow", blow ? 0 : 9000, 100);
    for (uint32_t seed : kSeeds) {
      scenes::LeyNetwork network(Vector3(9, 0, 9));
      // Regrow runs before the seed, so its draws stay out of the replay.
      network.regrow(params());
      demomath::seedRandom(seed);
      // The segment is chosen before the living particles tick.
      const scenes::LeySegment& segment =
          network.segments[demomath::randomIntBetween(0, static_cast<int>(network.segments.size()) - 1)];
      std::vector<Birth> births;
      for (int i = 0; i < count; ++i) {
        Birth b;
        // A point along the chosen segment, from its start (draw 0) to its end (draw 1).
        b.position = segment.start + (segment.end - segment.start) * demomath::randomFloat(1.0f);
        b.energy = range("leyparticleenergy").random();
        b.size = range("leyparticlesize").random();
        b.alpha = range("leyparticlealpha").random();
        b.velocity = Vector3(0, 1, 0) * range("leyparticlespeed").random() * rise;
        // A blown birth points away from the globe centre at ten times its rise speed. For
        // example, a drawn speed of 0.2 rises at about 0.035 and is blown out at about 0.35.
        if (blow) b.velocity = (globe.center - b.position).normalized() * (-10.0f * b.velocity.length());
        births.push_back(b);
      }
      const uint32_t next = demomath::randomUInt();

      demomath::seedRandom(seed);
      network.update(context(), now(), 1.0f, true, &globe);
      ASSERT_EQ(network.leyParticles.size(), births.size());
      for (size_t i = 0; i < births.size(); ++i) {
        expectBorn(network.leyParticles[i], births[i], seed);
        // Exact position: these newborns have not moved yet.
        EXPECT_EQ(network.leyParticles[i].position, births[i].position) << "seed " << seed;
      }
      EXPECT_EQ(demomath::randomUInt(), next) << "seed " << seed << (blow ? " blown" : "");
    }
  }
}

// The segments of a network regrown from the generator's state.
std::vector<scenes::LeySegment> replayRegrow(const Vector3& root) {
  Params& params = Params::instance();
  const int count = params.getInt("leylinecount");
  const Range length = params.getRange("leylinelength");
  const Range turn = params.getRange("leyrotate");
  std::vector<scenes::LeySegment> segments;
  for (int i = 0; i < 5; ++i) {
    scenes::LeySegment s;
    s.start = root;
    // The first draw becomes the z component and the second the x component.
    const float a = demomath::randomBetween(-1.0f, 1.0f);
    const float b = demomath::randomBetween(-1.0f, 1.0f);
    s.end = root + Vector3(b, 0.0f, a).normalized() * length.random();
    s.brightness = params.getRange("leyfade").random();
    segments.push_back(s);
  }
  for (int i = 5; i < count; ++i) {
    // Only segments already made can be parents, since the index runs from 0 to i − 1.
    const scenes::LeySegment parent = segments[demomath::randomIntBetween(0, i - 1)];
    // The branch starts between 20% and 80% of the way along its parent.
    const float t = demomath::randomBetween(0.2f, 0.8f);
    scenes::LeySegment s;
    s.start = parent.start + (parent.end - parent.start) * t;
    const Vector3 d = (parent.end - parent.start).normalized();
    const float l = length.random();
    // The three turns are drawn as r1, r2, r3 but passed to the rotation reversed.
    const float r1 = turn.random();
    const float r2 = turn.random();
    const float r3 = turn.random();
    s.end = s.start + (demomath::Matrix3::rotation(r3, r2, r1) * d) * l;
    // Written as a negated comparison so that a NaN height is also put on the ground.
    if (!(s.end.y >= 0.0f)) s.end.y = 0.0f;
    // Brightness falls by 0.7 per generation. For example, a root of 1.0 gives 0.7 for a child and
    // 0.49 for a grandchild.
    s.brightness = parent.brightness * 0.7f;
    segments.push_back(s);
  }
  return segments;
}

// Segments must match exactly. Each ASSERT returns from this helper at the first mismatch, because
// later branches hang off earlier segments.
void expectSameSegments(const std::vector<scenes::LeySegment>& got,
                        const std::vector<scenes::LeySegment>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].start, want[i].start) << what << " segment " << i;
    ASSERT_EQ(got[i].end, want[i].end) << what << " segment " << i;
    ASSERT_EQ(got[i].brightness, want[i].brightness) << what << " segment " << i;
  }
}

TEST_F(DrawOrderTest, LeyRegrowDrawsRootDirectionsThenBranchTurnsInOrder) {
  // Turns wide enough that a swapped rotation order shows in every branch.
  overrideParams([](Params& p) { p.addRange("mordvale", "leyrotate", Range(-1.5f, 1.5f)); });
  for (uint32_t seed : kSeeds) {
    const Vector3 root(-9, 0, 9);
    demomath::seedRandom(seed);
    const std::vector<scenes::LeySegment> want = replayRegrow(root);
    const uint32_t next = demomath::randomUInt();

    demomath::seedRandom(seed);
    scenes::LeyNetwork network(root);
    network.regrow(params());
    expectSameSegments(network.segments, want, "seed " + std::to_string(seed));
    EXPECT_EQ(demomath::randomUInt(), next) << "seed " << seed;
  }
}

// The replay builds 20 faces, each with a random colour, then splits every face into three around
// its centroid in four passes (20 × 3⁴ = 1620). It sorts the faces by height and finally draws one
// fade-in length per face.
TEST_F(DrawOrderTest, GlobeColoursThenCentroidSubdivisionThenFadeInTimes) {
  for (uint32_t seed : kSeeds) {
    const float s = Params::instance().getFloat("globesize");
    demomath::seedRandom(seed);
    std::vector<scenes::GlobeFace> faces;
    for (const auto& row : scenes::Globe::kIcosahedronFaceTable) {
      scenes::GlobeFace f;
      const Vector3 c = demomath::randomOnSphere(1.0f);
      f.color = Color3(c.x, c.y, c.z);
      f.vertexA = scenes::Globe::kIcosahedronVertices[row[0]] * s;
      f.vertexB = scenes::Globe::kIcosahedronVertices[row[1]] * s;
      f.vertexC = scenes::Globe::kIcosahedronVertices[row[2]] * s;
      faces.push_back(f);
    }
    for (int pass = 0; pass < 4; ++pass) {
      std::vector<scenes::GlobeFace> divided;
      for (const scenes::GlobeFace& f : faces) {
        // The constant is kept as written because vertices are compared exactly, and dividing by 3
        // could round differently.
        const Vector3 m = (f.vertexA + f.vertexB + f.vertexC) * 0.3333333f;
        const Vector3 corners[3][2] = {{f.vertexA, f.vertexB}, {f.vertexB, f.vertexC}, {f.vertexC, f.vertexA}};
        for (const auto& edge : corners) {
          scenes::GlobeFace g;
          g.vertexA = edge[0];
          g.vertexB = edge[1];
          g.vertexC = m;
          const Vector3 speck = demomath::randomOnSphere(1.0f);
          // Each child's colour is its parent's colour moved by a random vector of length 0.1.
          g.color = f.color + Color3(speck.x, speck.y, speck.z) * 0.1f;
          divided.push_back(g);
        }
      }
      faces.swap(divided);
    }
    // A stable sort keeps faces with equal vertexA.y in subdivision order, so the face indices
    // line up with the globe's.
    std::stable_sort(faces.begin(), faces.end(), [](const scenes::GlobeFace& a, const scenes::GlobeFace& b) {
      return a.vertexA.y < b.vertexA.y;
    });
    const Range speed = Params::instance().getRange("globefadeinspeed");
    std::vector<float> fadeLengths;
    // Fade lengths are drawn after the sort, in sorted face order.
    for (size_t i = 0; i < faces.size(); ++i) fadeLengths.push_back(speed.random());
    const uint32_t next = demomath::randomUInt();

    demomath::seedRandom(seed);
    scenes::Globe globe;
    globe.initDefault(params());
    ASSERT_EQ(globe.faces.size(), faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
      const scenes::GlobeFace& got = globe.faces[i];
      ASSERT_EQ(got.vertexA, faces[i].vertexA) << "seed " << seed << " face " << i;
      ASSERT_EQ(got.vertexC, faces[i].vertexC) << "seed " << seed << " face " << i;
      ASSERT_EQ(got.color.r, faces[i].color.r) << "seed " << seed << " face " << i;
      ASSERT_EQ(got.color.g, faces[i].color.g) << "seed " << seed << " face " << i;
      ASSERT_EQ(got.color.b, faces[i].color.b) << "seed " << seed << " face " << i;
      // Only the length of the fade is replayed, from the stored start and end, within 1e-2.
      ASSERT_NEAR(got.fadeInEnd - got.fadeInStart, fadeLengths[i], 1e-2f) << "seed " << seed << " face " << i;
    }
    EXPECT_EQ(demomath::randomUInt(), next) << "seed " << seed;
  }
}

// Between init and a cut the particles draw numbers of their own; the cut
// reseeds from the next camera seed and then draws the shot, the four
// networks' regrowth and the globe's turn, in that order.
TEST_F(DrawOrderTest, CameraCutReseedsThenDrawsShotNetworksAndGlobeTurn) {
  addEvent("particles", 0, 100);
  addEvent("lumenhavenparticles", 0, 100);
  addTriggers("camtrigger", {3000});
  Mordvale scene;
  scene.init(context());
  // One hundred updates, 10 ms apart, before the trigger at 3000.
  for (int t = 2000; t < 3000; t += 10) {
    setTime(t);
    scene.update(currentFrame(), context());
  }
  ASSERT_FALSE(scene.airParticles()->particles.empty()) << "the particles drew before the cut";
  // Shot 1 has not been taken yet, so the cut at 3000 must reseed from the second camera seed.
  ASSERT_EQ(scene.nextShot(), 1);

  Params& params = Params::instance();
  const Range bound = params.getRange("camera_y_bound");
  // Keeps the camera height within the "camera_y_bound" range.
  auto clampHeight = [&bound](Vector3 v) {
    v.y = std::min(std::max(v.y, bound.first), bound.second);
    return v;
  };
  demomath::seedRandom(scene.cameraSeeds()[1]);
  // Order after the reseed: distance, eye direction, target offset, target direction, eye drift,
  // target drift, the networks, then the globe's turn.
  const float distance = params.getRange("cameradistance").random();
  Vector3 eye = demomath::randomOnSphere(1.0f) * distance;
  eye.y = std::fabs(eye.y);
  eye = clampHeight(eye);
  const float offset = params.getRange("cameratargetoffset").random();
  const Vector3 target = Vector3(0, 20, 0) + demomath::randomOnSphere(1.0f) * offset;
  const Vector3 eyeDrift = demomath::randomOnSphere(1.0f);
  const Vector3 targetDrift = demomath::randomOnSphere(1.0f);
  std::vector<std::vector<scenes::LeySegment>> networks;
  // One regrowth per pillar, rooted at its bottom, in pillar order.
  for (const scenes::Pillar& pillar : scene.site()->pillars) networks.push_back(replayRegrow(pillar.bottom));
  // The same formula that Globe::newOrientation uses.
  const Vector3 orientation = demomath::randomOnSphere(1.0f) * (2.0f * 3.141592f);

  setTime(3000);
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.nextShot(), 2);
  EXPECT_EQ(scene.eyeDrift(), eyeDrift);
  EXPECT_EQ(scene.targetDrift(), targetDrift);
  // One tick of drift after the cut.
  EXPECT_TRUE(near(scene.eye(), clampHeight(eye + eyeDrift * 0.05f), 1e-4f));
  // The target drifts 0.01 per tick and is not clamped. The eye drifts 0.05 per tick and is
  // clamped.
  EXPECT_TRUE(near(scene.target(), target + targetDrift * 0.01f, 1e-4f));
  for (size_t n = 0; n < networks.size(); ++n) {
    expectSameSegments(scene.site()->leyNetworks[n]->segments, networks[n], "network " + std::to_string(n));
  }
  EXPECT_EQ(scene.globe()->orientation, orientation);
}

}  // namespace
