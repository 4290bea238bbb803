// The Mordvale scene without a display: initialisation, camera shots and
// drift, the cut, beam and bellow rules, and the counters kept across
// re-initialisation.

#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "sync/SyncManager.h"
#include "math/Random.h"
#include "scenes/Mordvale.h"
#include "script/Params.h"

using demomath::Vector3;

namespace {

class MordvaleTest : public SceneTest {};

struct Shot {
  Vector3 eye, target, eyeDrift, targetDrift;
};

Shot shotOf(const Mordvale& scene) {
  return Shot{scene.eye(), scene.target(), scene.eyeDrift(), scene.targetDrift()};
}

// Initialises the scene from a given generator state and cuts twice.
std::vector<Shot> firstThreeShots(Mordvale& scene, uint32_t generatorState) {
  demomath::seedRandom(generatorState);
  scene.init(SceneTest::context());
  std::vector<Shot> shots = {shotOf(scene)};
  SceneTest::addTriggers("camtrigger", {1000, 2000});
  for (int t : {1000, 2000}) {
    SceneTest::setTime(t);
    scene.update(SceneTest::currentFrame(), SceneTest::context());
    shots.push_back(shotOf(scene));
  }
  return shots;
}

TEST_F(MordvaleTest, SameCameraSeedGivesTheSameShotsAndStarsOnTwoRuns) {
  Mordvale first;
  const std::vector<Shot> a = firstThreeShots(first, 1);
  const std::vector<scenes::Star> stars = first.stars();
  SetUp();  // a second run of the program
  Mordvale second;
  const std::vector<Shot> b = firstThreeShots(second, 2);
  ASSERT_EQ(a.size(), 3u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].eye, b[i].eye) << "shot " << i;
    EXPECT_EQ(a[i].target, b[i].target) << "shot " << i;
    EXPECT_EQ(a[i].eyeDrift, b[i].eyeDrift) << "shot " << i;
  }
  EXPECT_NE(a[0].eye, a[1].eye);
  EXPECT_NE(a[1].eye, a[2].eye);
  ASSERT_EQ(stars.size(), second.stars().size());
  for (size_t i = 0; i < stars.size(); ++i) {
    ASSERT_EQ(stars[i].position, second.stars()[i].position);
    ASSERT_EQ(stars[i].color, second.stars()[i].color);
  }
  EXPECT_EQ(first.brightStars()[0].position, second.brightStars()[0].position);

  // Another seed, another sky.
  SetUp();
  overrideParams([&](Params& p) { p.addInt("mordvale", "cameraseed", 99); });
  Mordvale third;
  third.init(context());
  EXPECT_NE(third.eye(), a[0].eye);
  EXPECT_NE(third.stars()[0].position, stars[0].position);
}

// The first shot rebuilt from "cameraseed" by the documented draws: the
// 400 seeds, the stars (two numbers for the sphere, one for the fade each),
// then the shot from the first seed.
TEST_F(MordvaleTest, FirstShotFollowsTheSeedListAndTheDocumentedDraws) {
  Params& params = Params::instance();
  demomath::seedRandom(1234);
  std::vector<uint32_t> seeds;
  for (int i = 0; i < 400; ++i) seeds.push_back(demomath::randomInt(4294967295u));

  demomath::seedRandom(seeds[0]);
  const float distance = params.getRange("cameradistance").random();
  Vector3 eye = demomath::randomOnSphere(1.0f) * distance;
  eye.y = std::fabs(eye.y);
  const demomath::Range bound = params.getRange("camera_y_bound");
  eye.y = std::min(std::max(eye.y, bound.first), bound.second);
  const float offset = params.getRange("cameratargetoffset").random();
  const Vector3 target = Vector3(0, 20, 0) + demomath::randomOnSphere(1.0f) * offset;
  const Vector3 eyeDrift = demomath::randomOnSphere(1.0f);
  const Vector3 targetDrift = demomath::randomOnSphere(1.0f);

  Mordvale scene;
  scene.init(SceneTest::context());
  EXPECT_EQ(scene.cameraSeeds(), seeds);
  EXPECT_EQ(scene.nextShot(), 1);
  EXPECT_EQ(scene.eye(), eye);
  EXPECT_EQ(scene.target(), target);
  EXPECT_EQ(scene.up(), Vector3(0, 1, 0));
  EXPECT_EQ(scene.eyeDrift(), eyeDrift);
  EXPECT_EQ(scene.targetDrift(), targetDrift);
}

TEST_F(MordvaleTest, StarCountSevenGivesSevenAndThreeBrightStars) {
  overrideParams([&](Params& p) { p.addInt("mordvale", "starcount", 7); });
  Mordvale scene;
  scene.init(SceneTest::context());
  EXPECT_EQ(scene.stars().size(), 7u);
  EXPECT_EQ(scene.brightStars().size(), 3u);
}

TEST_F(MordvaleTest, CameraIsPlacedOnTheHeightBoundAndDriftNeverLeavesIt) {
  // A bound above every possible height: each shot starts on the lower
  // bound; a bound below, on the upper one.
  struct Case {
    demomath::Range bound;
    float expected;
  };
  for (const Case& c : {Case{demomath::Range(200, 300), 200}, Case{demomath::Range(-50, -10), -10}}) {
    overrideParams([&](Params& p) { p.addRange("mordvale", "camera_y_bound", c.bound); });
    Mordvale scene;
    scene.init(SceneTest::context());
    EXPECT_EQ(scene.eye().y, c.expected);
  }

  overrideParams([&](Params& p) { p.addRange("mordvale", "camera_y_bound", demomath::Range(10, 12)); });
  Mordvale scene;
  scene.init(SceneTest::context());
  for (int tick = 0; tick < 3000; ++tick) {
    scene.update(currentFrame(), context());
    ASSERT_GE(scene.eye().y, 10.0f);
    ASSERT_LE(scene.eye().y, 12.0f);
  }
}

TEST_F(MordvaleTest, CameraDriftsFiveUnitsAndItsAimOneUnitPerSecond) {
  Mordvale scene;
  scene.init(SceneTest::context());
  const Vector3 eye = scene.eye();
  const Vector3 target = scene.target();
  // Unbounded height: let the drift show whole.
  overrideParams([](Params& p) { p.addRange("mordvale", "camera_y_bound", demomath::Range(-1e6f, 1e6f)); });
  for (int i = 0; i < 100; ++i) scene.update(currentFrame(), context());
  EXPECT_NEAR((scene.eye() - eye).length(), 5.0f, 1e-2f);
  EXPECT_NEAR((scene.target() - target).length(), 1.0f, 1e-3f);
  EXPECT_EQ(scene.ground()->lastCamera, scene.eye());
}

TEST_F(MordvaleTest, WithoutCameraTriggersTheFirstShotStays) {
  Mordvale scene;
  scene.init(SceneTest::context());
  for (int t = 0; t < 5000; t += 10) {
    setTime(t);
    scene.update(currentFrame(), context());
  }
  EXPECT_EQ(scene.nextShot(), 1);
}

TEST_F(MordvaleTest, JumpingBackBeforeACameraTriggerCutsToANewShot) {
  addTriggers("camtrigger", {1000, 2000});
  Mordvale scene;
  scene.init(SceneTest::context());
  setTime(1500);
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.nextShot(), 2);
  const Vector3 secondShot = scene.eye();
  setTime(500);  // back before the trigger: the count falls to 0
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.nextShot(), 3);
  EXPECT_NE(scene.eye(), secondShot);
  EXPECT_EQ(scene.lastCamTriggers(), 0);
}

TEST_F(MordvaleTest, CutRegrowsTheLeyNetworksDeterministically) {
  addTriggers("camtrigger", {1000});
  Mordvale a;
  a.init(context());
  setTime(1000);
  a.update(currentFrame(), context());
  const Vector3 end = a.site()->leyNetworks[0]->segments[7].end;

  setTime(0);
  demomath::seedRandom(31337);  // a different generator state before init
  Mordvale b;
  b.init(context());
  setTime(1000);
  b.update(currentFrame(), context());
  EXPECT_EQ(b.site()->leyNetworks[0]->segments[7].end, end);
}

TEST_F(MordvaleTest, ShotAfterTheFourHundredthStartsTheSeedListOver) {
  Mordvale scene;
  scene.init(SceneTest::context());
  const Vector3 firstShot = scene.eye();
  const int cuts = Mordvale::kCameraSeeds;
  democore::TriggerList list;
  for (int i = 1; i <= cuts; ++i) list.add(democore::Trigger{i * 10, 5, 1.0f});
  democore::SyncManager::instance().addTriggerList("camtrigger", list);
  for (int i = 1; i < cuts; ++i) {
    setTime(i * 10);
    scene.update(currentFrame(), context());
  }
  EXPECT_EQ(scene.nextShot(), 400);
  setTime(cuts * 10);
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.nextShot(), 1);
  // The same seed as the first shot, one tick of drift later.
  EXPECT_TRUE(near(scene.eye(), firstShot + scene.eyeDrift() * 0.05f, 1e-3f));
}

TEST_F(MordvaleTest, BeamTriggerSpawnsABatchAtTheGlobe) {
  overrideParams([&](Params& p) { p.addRange("mordvale", "beamadd", demomath::Range(3, 3)); });
  addTriggers("beamtriggers", {1000});
  Mordvale scene;
  scene.init(SceneTest::context());
  setTime(1000);
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.site()->beams.size(), 3u);
  EXPECT_EQ(scene.lastBeamTriggers(), 1);
  scene.update(currentFrame(), context());  // same count: nothing more
  EXPECT_EQ(scene.site()->beams.size(), 3u);
}

TEST_F(MordvaleTest, BellowSpawnsOneBatchEveryTenTicksAndNoneAtItsEnds) {
  // Long-lived beams, one per batch: a batch shows as one more beam.
  overrideParams([](Params& p) { p.addRange("mordvale", "beamenergy", demomath::Range(5, 5)); });
  addEvent("bellow2", 10000, 1000);
  Mordvale scene;
  scene.init(SceneTest::context());
  auto ticksAt = [&scene](int t) {
    SceneTest::setTime(t);
    const size_t before = scene.site()->beams.size();
    scene.update(SceneTest::currentFrame(), SceneTest::context());
    return scene.site()->beams.size() > before;
  };
  EXPECT_FALSE(ticksAt(10000));  // progress 0: not running
  EXPECT_EQ(scene.bellowTicks(), 0);
  int batches = 0;
  for (int t = 10010; t <= 10990; t += 10) batches += ticksAt(t);  // 99 ticks inside
  EXPECT_EQ(batches, 9);  // ticks 11, 21, ... 91 of the run-wide count
  EXPECT_EQ(scene.bellowTicks(), 9);
  EXPECT_FALSE(ticksAt(11000));  // progress 1: over
  EXPECT_EQ(scene.bellowTicks(), 9);

  // The count carries on: the next second of bellowing gives ten batches.
  addEvent("bellow2", 20000, 1010);
  batches = 0;
  for (int t = 20010; t <= 21000; t += 10) batches += ticksAt(t);  // 100 ticks inside
  EXPECT_EQ(batches, 10);
}

TEST_F(MordvaleTest, RunWideCountersSurviveReinitialisation) {
  addTriggers("camtrigger", {1000, 2000});
  addTriggers("beamtriggers", {1500});
  Mordvale scene;
  scene.init(SceneTest::context());
  setTime(2500);
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.lastCamTriggers(), 2);
  EXPECT_EQ(scene.lastBeamTriggers(), 1);

  scene.init(SceneTest::context());  // a reload: the first shot again, but the counts are kept
  EXPECT_EQ(scene.nextShot(), 1);
  EXPECT_EQ(scene.lastCamTriggers(), 2);
  scene.update(currentFrame(), context());  // same counts as before the reload: no cut, no beams
  EXPECT_EQ(scene.nextShot(), 1);
  EXPECT_TRUE(scene.site()->beams.empty());
}

TEST_F(MordvaleTest, InitReplacesTheSubObjects) {
  Mordvale scene;
  scene.init(SceneTest::context());
  ASSERT_NE(scene.globe(), nullptr);
  EXPECT_EQ(scene.site()->leyNetworks.size(), 4u);
  EXPECT_EQ(scene.globe()->faces.size(), 1620u);
  scene.init(SceneTest::context());
  ASSERT_NE(scene.globe(), nullptr);
}

TEST_F(MordvaleTest, UpdateBeforeInitDoesNothing) {
  Mordvale scene;
  scene.update(currentFrame(), context());
  EXPECT_EQ(scene.site(), nullptr);
}

}  // namespace
