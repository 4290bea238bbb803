// The scenes on a real OpenGL context: render-target pushes match the
// passes, frames are repeatable, and three fixed moments match their golden
// pictures. Run under xvfb-run.
//
// Set LH_UPDATE_GOLDEN=1 to rewrite the golden pictures after a deliberate
// change of the look, and LH_SCENE_FRAMES to a folder to keep the frames.

#include <gtest/gtest.h>

#include <cstdlib>

#include "SceneGLFixture.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "math/Random.h"
#include "scenes/Mordvale.h"
#include "scenes/Title.h"
#include "app/DemoSystem.h"

namespace {

const std::string kGoldenDir = std::string(LH_SOURCE_DIR) + "/tests/scenes/golden/";

class SceneDrawTest : public SceneGLTest {
 protected:
  // One frame as the frame loop makes it: clear, then the scene.
  RgbImage frame(render::Scene& scene, uint32_t seed = 7) {
    // Each scene reads its own namespace, as the production hands it.
    render::SceneContext& own = dynamic_cast<Title*>(&scene) ? context("title") : context();
    clearFrame();
    demomath::seedRandom(seed);
    scene.draw(currentFrame(), own);
    return readFrame();
  }

  // Starts Mordvale and ticks it at time t as the timeline would when
  // jumping there: the scene's position, then the ticks.
  void runMordvale(Mordvale& scene, int t, int ticks) {
    setTime(t);
    scene.init(context());
    scene.setPosition(t / 220000.0f);
    for (int i = 0; i < ticks; ++i) scene.update(currentFrame(), context());
  }

  void expectMatchesGolden(const RgbImage& frame, const std::string& name) {
    // LH_SCENE_FRAMES=folder keeps the full frames for a look.
    if (const char* keep = std::getenv("LH_SCENE_FRAMES")) frame.writePpm(std::string(keep) + "/" + name + ".ppm");
    const RgbImage small = frame.downsampled(4);
    const std::string path = kGoldenDir + name + ".ppm";
    const char* update = std::getenv("LH_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
      ASSERT_TRUE(small.writePpm(path)) << path;
      return;
    }
    RgbImage golden;
    ASSERT_TRUE(RgbImage::readPpm(path, golden)) << "missing golden picture " << path;
    ASSERT_EQ(golden.width, small.width);
    ASSERT_EQ(golden.height, small.height);
    // Averaged 4 x 4 blocks absorb rasteriser noise; a block that moves
    // by more than 24 levels is a change. A few such blocks (0.5 %) are
    // allowed for edges that land one pixel over.
    int changed = 0;
    for (size_t i = 0; i < small.rgb.size(); i += 3) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(small.rgb[i + c]) - int(golden.rgb[i + c])) > 24) {
          ++changed;
          break;
        }
      }
    }
    const int blocks = small.width * small.height;
    EXPECT_LE(changed, blocks / 200) << name << ": " << changed << " of " << blocks
                                     << " blocks differ (run with LH_UPDATE_GOLDEN=1 to accept)";
  }
};

TEST_F(SceneDrawTest, TitlePushesOneTargetPerPassAndInvertsWithAlternative) {
  addProductionSync();
  Title title;
  title.init(context("title"));
  title.update(currentFrame(), context("title"));
  setTime(2000);  // the group logo at its brightest
  title.setPosition(0.25f);

  const RgbImage plain = frame(title);
  EXPECT_TRUE(PostProcess::instance().stack().empty());
  EXPECT_TRUE(logIsClean());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  DemoSystem::instance().setAlternative(true);
  const RgbImage inverted = frame(title);
  EXPECT_TRUE(PostProcess::instance().stack().empty());
  EXPECT_TRUE(logIsClean());
  // The mostly black picture turns mostly white.
  EXPECT_LT(plain.meanLevel(), 80.0);
  EXPECT_GT(inverted.meanLevel(), 255.0 - 80.0);
  EXPECT_NEAR(plain.meanLevel() + inverted.meanLevel(), 255.0, 25.0);
}

TEST_F(SceneDrawTest, TitleLogoShowsOnlyDuringItsEvent) {
  addProductionSync();
  Title title;
  title.init(context("title"));
  title.update(currentFrame(), context("title"));
  setTime(9000);  // both events over: nothing but black
  const RgbImage after = frame(title);
  setTime(2000);
  const RgbImage during = frame(title);
  EXPECT_LT(after.meanLevel(), 1.0);
  EXPECT_GT(during.meanLevel(), after.meanLevel() + 1.0);
}

TEST_F(SceneDrawTest, MordvalePushesATargetPerPassAndOneMoreWithPsyko) {
  addProductionSync();
  Mordvale scene;
  runMordvale(scene, 20000, 30);
  const RgbImage plain = frame(scene);
  EXPECT_TRUE(PostProcess::instance().stack().empty());
  EXPECT_TRUE(logIsClean());
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  setTime(64000);  // a psyko trigger at full power: inverted
  const RgbImage psyko = frame(scene);
  EXPECT_TRUE(PostProcess::instance().stack().empty());
  EXPECT_TRUE(logIsClean());
  EXPECT_GT(psyko.meanLevel(), 128.0);
  EXPECT_LT(plain.meanLevel(), 128.0);

  DemoSystem::instance().setAlternative(true);
  setTime(20000);
  const RgbImage alternative = frame(scene);
  EXPECT_TRUE(PostProcess::instance().stack().empty());
  EXPECT_TRUE(logIsClean());
  EXPECT_NEAR(plain.meanLevel() + alternative.meanLevel(), 255.0, 25.0);
}

TEST_F(SceneDrawTest, FrameAtAFixedTimeIsTheSameTwice) {
  addProductionSync();
  Mordvale scene;
  runMordvale(scene, 52000, 200);
  const RgbImage first = frame(scene);
  const RgbImage second = frame(scene);
  EXPECT_GT(first.meanLevel(), 0.5);
  EXPECT_TRUE(first.rgb == second.rgb);

  Title title;
  title.init(context("title"));
  title.update(currentFrame(), context("title"));
  setTime(6000);
  EXPECT_TRUE(frame(title).rgb == frame(title).rgb);
}

TEST_F(SceneDrawTest, GoldenTitle) {
  addProductionSync();
  Title title;
  title.init(context("title"));
  title.update(currentFrame(), context("title"));
  setTime(6000);  // the production title at full strength
  title.setPosition(0.75f);
  expectMatchesGolden(frame(title), "title");
}

TEST_F(SceneDrawTest, GoldenVerse) {
  addProductionSync();
  Mordvale scene;
  runMordvale(scene, 24500, 300);  // the first verse line at full strength
  expectMatchesGolden(frame(scene), "verse");
  EXPECT_TRUE(logIsClean());
}

TEST_F(SceneDrawTest, GoldenGlobe) {
  addProductionSync();
  Mordvale scene;
  runMordvale(scene, 49000, 300);  // arrived, after the beam triggers
  expectMatchesGolden(frame(scene), "globe");
  EXPECT_TRUE(logIsClean());
}

}  // namespace
