// The production's own landscape at moments where the camera stands off the
// origin and looks across it: between the ground's far edge and the foot of
// the horizon band no clear colour may show. Run under xvfb-run.
//
// The backdrop (ground, stars, band, air) is drawn over a pure green that
// nothing in it has. Green may show above the band (the sky) but never
// below the band's opaque foot: that is the streak.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SceneGLFixture.h"
#include "app/Demo.h"
#include "sync/SyncManager.h"
#include "render/GL.h"
#include "scenes/Mordvale.h"
#include "script/Params.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "support/NullProduction.h"
#include "app/DemoSystem.h"

namespace {

class SkyTest : public SceneGLTest {
 protected:
  void SetUp() override {
    SceneGLTest::SetUp();
    if (HasFatalFailure()) return;
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    EngineScriptSinks sinks(DemoSystem::instance(), &demo_);
    ScriptLoader(sinks).load("data/script.txt", &demo_);  // the working folder's data is the repository's
    Params::instance().setNamespace("mordvale");
  }

  static RgbImage drawOverGreen(Mordvale& scene) {
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.drawWorld(context(), now());
    RgbImage image = readFrame();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return image;
  }

  // Clear-colour pixels below a run of opaque rows (the band's foot, or the
  // ground) in the same column.
  static int streakPixels(const RgbImage& image, std::string& where) {
    const int w = image.width;
    const int h = image.height;
    int found = 0;
    for (int x = 0; x < w; ++x) {
      int opaqueRun = 0;
      bool belowOpaque = false;
      for (int y = h - 1; y >= 0; --y) {  // top row first
        const unsigned char* p = &image.rgb[(static_cast<size_t>(y) * w + x) * 3];
        const bool clear = p[0] <= 8 && p[1] >= 247 && p[2] <= 8;
        opaqueRun = p[1] <= 100 ? opaqueRun + 1 : 0;
        if (opaqueRun >= 8) belowOpaque = true;
        if (belowOpaque && clear && found++ == 0) {
          where = "first at x " + std::to_string(x) + ", row " + std::to_string(h - 1 - y);
        }
      }
    }
    return found;
  }

  BareDemo demo_;
};

TEST_F(SkyTest, NoClearColourBetweenTheGroundAndTheHorizonBand) {
  const democore::TimelineEntry* landscape = nullptr;
  for (const auto& e : demo_.timeline())
    if (e->sceneName == "mordvale") landscape = e.get();
  ASSERT_NE(landscape, nullptr);

  Mordvale scene;
  setTime(landscape->start);
  scene.init(context());
  int t = landscape->start;
  for (int moment : {33000, 35500, 49000, 54500, 101000, 106000, 122000, 128000, 134000}) {
    // Every tick from the start of the scene, so the camera is where the
    // production's own cuts and drift put it.
    for (; t <= moment; t += 10) {
      setTime(t);
      scene.setPosition(landscape->positionAt(t));
      scene.update(currentFrame(), context());
    }
    setTime(moment);
    const RgbImage frame = drawOverGreen(scene);
    std::string where;
    const int streak = streakPixels(frame, where);
    if (const char* keep = std::getenv("LH_SCENE_FRAMES")) {
      frame.writePpm(std::string(keep) + "/sky_" + std::to_string(moment) + ".ppm");
    }
    EXPECT_EQ(streak, 0) << "at " << moment << " ms: " << where;
  }
  EXPECT_TRUE(logIsClean());
}

}  // namespace
