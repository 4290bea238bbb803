// Mordvale's overlay pass and post-processing amounts at moments of the
// production's own script: which picture shows with which event, texture
// and parameters, the alpha threshold, the fade, and the colour split and
// noise strengths. Reads data/script.txt from the repository.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneFixture.h"
#include "app/Demo.h"
#include "sync/SyncManager.h"
#include "scenes/Overlay.h"
#include "script/Params.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "support/NullProduction.h"
#include "support/TempFolder.h"
#include "app/DemoSystem.h"

using demomath::Vector3;

namespace {

// Used in the sin(pi x progress) alpha and chill formulas the tests expect.
const float kPi = 3.141592f;

class ScriptMoments : public SceneTest {
 protected:
  void SetUp() override {
    // The store and sync manager are emptied after SceneTest::SetUp because the first definition
    // of a name wins, so the fixture's typical values would otherwise shadow the script's.
    SceneTest::SetUp();
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    // The script path is relative, so loading runs from the source folder.
    WorkingDirectory here(LH_SOURCE_DIR);
    EngineScriptSinks sinks(DemoSystem::instance(), &demo_);
    ScriptLoader(sinks).load("data/script.txt", &demo_);
    // The loader's closing line shows the whole script was read; without it later checks would run
    // on partial data.
    ASSERT_NE(logText().find("Parsing done!"), std::string::npos) << logText();
    Params::instance().setNamespace("mordvale");
  }

  // A missing scene records a non-fatal failure and returns the first entry so callers still get a
  // reference.
  const democore::TimelineEntry& entry(const std::string& scene) const {
    for (const auto& e : demo_.timeline())
      if (e->sceneName == scene) return *e;
    ADD_FAILURE() << "no timeline entry for " << scene;
    return *demo_.timeline().front();
  }
  static const democore::Event& event(const std::string& name) {
    return democore::SyncManager::instance().getEvent(name);
  }
  // The overlays Mordvale places at demo time t, at its own position then.
  std::vector<scenes::PlacedOverlay> overlaysAt(int t) {
    // Setting the clock first makes now() and the sync readings behind context() agree with t.
    setTime(t);
    return scenes::placeOverlays(context(), now(), entry("mordvale").positionAt(t));
  }

  BareDemo demo_;
};

// Parameter and event names of one overlay, in the order placeOverlays returns them.
struct Picture {
  const char* texture;
  const char* pos;
  const char* delta;
  const char* size;
  const char* event;
};

const Picture kPictures[] = {
    {"title.png", "logopos", "logodelta", "logosize", "demotitle"},
    {"credits1.png", "creditspos1", "creditsdelta1", "creditssize1", "credits1"},
    {"credits2.png", "creditspos2", "creditsdelta2", "creditssize2", "credits2"},
    {"credits3.png", "creditspos3", "creditsdelta3", "creditssize3", "credits3"},
};

TEST_F(ScriptMoments, TitleShowsInTheTitleSceneAndOverTheLandscape) {
  const democore::Event& title = event("demotitle");
  const democore::TimelineEntry& titleScene = entry("title");
  const democore::TimelineEntry& landscape = entry("mordvale");
  EXPECT_TRUE(titleScene.isActive(title.time)) << "the title scene shows the title";
  EXPECT_GT(title.time + title.length, landscape.start + 1000) << "the landscape shows it too";

  // A second into the landscape the title is up, where the parameters say.
  const int t = landscape.start + 1000;
  const std::vector<scenes::PlacedOverlay> placed = overlaysAt(t);
  // All four pictures are placed at any moment, drawn or not, title first.
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_TRUE(placed[0].drawn);
  EXPECT_EQ(placed[0].texture, "title.png");
  EXPECT_GT(placed[0].alpha, 0.5f);
  Params& params = Params::instance();
  const float position = landscape.positionAt(t);
  // The centre drifts with the scene's position: pos + delta x position.
  EXPECT_TRUE(near(placed[0].center, params.getVector3("logopos") + params.getVector3("logodelta") * position));
  EXPECT_EQ(placed[0].size, params.getFloat("logosize"));
}

TEST_F(ScriptMoments, EachPictureShowsWithItsEventTextureAndParameters) {
  Params& params = Params::instance();
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.texture);
    const democore::Event& e = event(picture.event);
    // Halfway through its event a picture's progress is 0.5 and sin(pi x 0.5) = 1; an event at
    // 60000 lasting 5000 has its middle at 62500.
    const int middle = e.time + e.length / 2;
    if (!entry("mordvale").isActive(middle)) continue;
    const std::vector<scenes::PlacedOverlay> placed = overlaysAt(middle);
    const float position = entry("mordvale").positionAt(middle);
    for (size_t i = 0; i < placed.size(); ++i) {
      const democore::Event& own = event(kPictures[i].event);
      // Every overlay is checked against its own event at this moment, not only the picture of
      // this round.
      const float alpha = std::sin(kPi * own.progress(middle));
      EXPECT_EQ(placed[i].texture, kPictures[i].texture);
      EXPECT_NEAR(placed[i].alpha, alpha, 1e-5f) << kPictures[i].texture;
      EXPECT_EQ(placed[i].drawn, alpha >= 0.001f) << kPictures[i].texture;
      EXPECT_TRUE(near(placed[i].center, params.getVector3(kPictures[i].pos) +
                                             params.getVector3(kPictures[i].delta) * position));
      if (placed[i].drawn) {
        EXPECT_EQ(placed[i].size, params.getFloat(kPictures[i].size));
      }
      // getEvent hands back a reference, so the same address means this overlay belongs to this
      // round's event, whose alpha must peak.
      if (&own == &e) {
        EXPECT_NEAR(placed[i].alpha, 1.0f, 1e-3f);
      }
    }
  }
}

TEST_F(ScriptMoments, PictureIsDrawnFromAnAlphaOfOneThousandth) {
  // sin(pi x 1 / length) is below 0.001 for events longer than 3142 ms,
  // and two milliseconds in it is above.
  const democore::Event& e = event("credits1");
  // The upper bound keeps two milliseconds in above 0.001: sin(pi x 2 / length) stays above it
  // only while length is under about 6283.
  ASSERT_GT(e.length, 3142);
  ASSERT_LT(e.length, 6283);
  struct Case {
    int time;
    bool drawn;
  };
  for (const Case& c : {Case{e.time, false}, Case{e.time + 1, false}, Case{e.time + 2, true},
                        Case{e.time + e.length - 2, true}, Case{e.time + e.length - 1, false},
                        Case{e.time + e.length, false}}) {
    // Index 1 is credits1; at the start and 1 ms in the alpha is under 0.001, at 2 ms over, and
    // the end mirrors this.
    EXPECT_EQ(overlaysAt(c.time)[1].drawn, c.drawn) << "at " << c.time;
  }
}

TEST_F(ScriptMoments, FadeIsBlackBeforeTheFadeInAndAfterTheFadeOut) {
  const democore::Event& in = event("fadein");
  const democore::Event& out = event("fadeout");
  struct Case {
    int time;
    float alpha;
  };
  // Fade-in runs the alpha from 1 to 0 over its event, fade-out from 0 back to 1, each at 0.5 in
  // its middle.
  for (const Case& c : {Case{in.time, 1.0f}, Case{in.time + in.length / 2, 0.5f},
                        Case{in.time + in.length, 0.0f}, Case{out.time, 0.0f},
                        Case{out.time + out.length / 2, 0.5f}, Case{out.time + out.length, 1.0f}}) {
    setTime(c.time);
    EXPECT_NEAR(scenes::fadeAlpha(context(), now()), c.alpha, 1e-4f) << "at " << c.time;
  }
}

TEST_F(ScriptMoments, SplitAndNoiseFollowArrivalBreakUpApocalypseAndChill) {
  const democore::Event& arrival = event("arrival");
  const democore::Event& breakup = event("breakupstart");
  const democore::Event& apocalypse = event("apocalypse");
  const democore::Event& noise = event("noise");
  // Keeping the events apart lets each case see one change at a time.
  ASSERT_LT(arrival.time + arrival.length, breakup.time);
  ASSERT_LE(breakup.time + breakup.length, apocalypse.time);
  ASSERT_LT(noise.time + noise.length, breakup.time);
  struct Case {
    int time;
    float k;
    float noisePower;
  };
  // Expected k climbs from 0.01 to 0.05, reaches 0.30 at the break-up's end and falls back to 0.01
  // over the apocalypse, 0.155 being the midpoint; noise power rises from 0.003 to 0.023 and
  // halves to 0.0115 halfway through the apocalypse.
  const Case cases[] = {
      {arrival.time, 0.01f, 0.003f},                          // nothing yet
      {arrival.time + arrival.length / 2, 0.03f, 0.003f},     // arriving
      {noise.time + noise.length, 0.05f, 0.023f},             // arrived, full noise
      {breakup.time + breakup.length, 0.30f, 0.023f},         // broken up
      {apocalypse.time + apocalypse.length / 2, 0.155f, 0.0115f},  // half gone
      {apocalypse.time + apocalypse.length, 0.01f, 0.0f},     // gone
  };
  democore::SyncManager& sync = democore::SyncManager::instance();
  for (const Case& c : cases) {
    setTime(c.time);
    // Any fixed position works; colour noise is compared exactly against sin(130 x position) and
    // sin(30 x position).
    const float position = 0.37f;
    const scenes::PostAmounts a = scenes::postAmounts(context(), now(), position);
    const float chillValue = sync.getTriggerList("noisechill").value(c.time);
    // A value of 0 leaves the chill at 1; the most taken off is 0.4, at a value of 0.5.
    const float chill = 1.0f - std::sin(kPi * chillValue) * 0.4f;
    EXPECT_NEAR(a.k, c.k, 1e-4f) << "at " << c.time;
    EXPECT_NEAR(a.chill, chill, 1e-5f) << "at " << c.time;
    EXPECT_NEAR(a.splitPower, c.k * chill, 1e-4f) << "at " << c.time;
    EXPECT_NEAR(a.noisePower, c.noisePower, 1e-5f) << "at " << c.time;
    EXPECT_EQ(a.redNoise, std::sin(130.0f * position));
    EXPECT_EQ(a.greenNoise, std::sin(30.0f * position));
    EXPECT_EQ(a.blueNoise, a.greenNoise);
  }

  // The chill calms the split while a "noisechill" trigger runs: at a
  // quarter of a full-power trigger sin(pi x 0.75) x 0.4 is taken off.
  const democore::TriggerList& chills = sync.getTriggerList("noisechill");
  int start = 0, length = 0;
  chills.trigger(0, start, length);
  // A zero length would put the quarter at the trigger's start.
  ASSERT_GT(length, 0);
  const int quarter = start + length / 4;
  setTime(quarter);
  const float value = chills.value(quarter);
  ASSERT_GT(value, 0.1f);
  EXPECT_NEAR(scenes::postAmounts(context(), now(), 0.0f).chill, 1.0f - std::sin(kPi * value) * 0.4f, 1e-5f);
  // At a value of 0.75, sin(pi x 0.75) x 0.4 is about 0.28, so the chill is about 0.72, under 0.9.
  EXPECT_LT(scenes::postAmounts(context(), now(), 0.0f).chill, 0.9f);
}

}  // namespace
