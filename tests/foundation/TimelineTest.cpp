/*
 * Tests how a demo's timeline maps demo time to scene entries: which entries are active, the
 * position inside an entry, draw order by priority, updates when two entries overlap, and what is
 * logged for a scene that is not registered. Most tests build a BareDemo, register RecordingScene
 * objects that count the calls made on them, add timeline entries, and call initScenes before
 * asking the timeline anything. CapturedLog collects the log text that the tests search.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "support/CapturedLog.h"
#include "app/Demo.h"
#include "sync/Frame.h"
#include "render/Scene.h"
#include "render/SceneContext.h"
#include "support/NullProduction.h"

namespace {

// Records what the production asks of it.
class RecordingScene : public render::Scene {
 public:
  // draws may be null; then draw records nothing and only the counters change.
  explicit RecordingScene(std::string name, std::vector<std::string>* draws = nullptr)
      : name_(std::move(name)), draws_(draws) {}
  void init(render::SceneContext&) override { ++inits; }
  void release() override { ++releases; }
  void update(const democore::Frame&, render::SceneContext&) override { ++ticks; }
  void draw(const democore::Frame&, render::SceneContext&) override {
    if (draws_) draws_->push_back(name_);
  }
  // The counters are public so a test can read them through a raw pointer it kept before handing
  // the scene to the demo.
  int inits = 0;
  int releases = 0;
  int ticks = 0;

 private:
  std::string name_;
  std::vector<std::string>* draws_;
};

// The frame the loop hands down at demo time t.
democore::Frame at(int t) {
  democore::Frame frame;
  frame.time = t;
  return frame;
}

TEST(Timeline, EntryIsActiveFromStartUntilJustBeforeEnd) {
  CapturedLog log;
  BareDemo demo;
  // The demo owns the scene from here on; the raw pointer is only read while demo is in scope.
  auto* scene = new RecordingScene("a");
  demo.addScene("a", std::unique_ptr<render::Scene>(scene));
  demo.addTimelineEntry("a", 5000, 10000, 0);
  demo.initScenes();

  // Positions follow (t - 5000) / 5000: 7500 gives 0.5 and 9999 gives 4999 / 5000 = 0.9998, while
  // 4999 and 10000 fall outside the half-open range [5000, 10000).
  struct Case {
    int time;
    bool active;
    float position;
  } cases[] = {{4999, false, 0.0f}, {5000, true, 0.0f}, {7500, true, 0.5f}, {9999, true, 0.9998f},
               {10000, false, 0.0f}};
  for (const Case& c : cases) {
    const auto& entry = *demo.timeline().front();
    EXPECT_EQ(entry.isActive(c.time), c.active) << c.time;
    if (c.active) {
      EXPECT_NEAR(entry.positionAt(c.time), c.position, 1e-4) << c.time;
    }
  }
  // Advancing the timeline hands the entry's position to its scene, and position() reports it
  // afterwards.
  demo.advanceTimeline(at(7500));
  EXPECT_FLOAT_EQ(scene->position(), 0.5f);
  // The absence of a "Trying to fetch" error shows the entry found its scene by name.
  EXPECT_EQ(log.text().find("Trying to fetch"), std::string::npos);
  EXPECT_NE(log.text().find("created a timeline entry for scene \"a\" at [5000,10000]"), std::string::npos);
}

TEST(Timeline, EntryWithEndNotAfterStartIsNeverActive) {
  // A start equal to the end gives an empty range and a start after the end gives a reversed one;
  // neither is active at the tested times.
  democore::TimelineEntry entry("a", 100, 100, 0);
  EXPECT_FALSE(entry.isActive(100));
  democore::TimelineEntry reversed("a", 200, 100, 0);
  EXPECT_FALSE(reversed.isActive(150));
}

TEST(Timeline, DrawsByPriorityKeepingDeclarationOrderForTies) {
  CapturedLog log;
  std::vector<std::string> draws;
  BareDemo demo;
  // Scenes are registered in a different order from their entries, so the draw order can only come
  // from the entries.
  for (const char* key : {"low", "high", "tie1", "tie2"}) demo.addScene(key, std::unique_ptr<render::Scene>(new RecordingScene(key, &draws)));
  demo.addTimelineEntry("high", 0, 1000, 2);
  demo.addTimelineEntry("tie1", 0, 1000, 1);
  demo.addTimelineEntry("low", 0, 1000, 0);
  demo.addTimelineEntry("tie2", 0, 1000, 1);
  demo.initScenes();
  render::SceneContext context = democore::sceneContextFor("timeline");
  for (auto* scene : demo.drawOrder(500)) scene->draw(at(500), context);
  // Lower priority draws first, so higher priority draws over it; tie1 and tie2 share priority 1
  // and keep the order their entries were added in.
  EXPECT_EQ(draws, (std::vector<std::string>{"low", "tie1", "tie2", "high"}));
}

TEST(Timeline, OneSceneOnTwoOverlappingEntriesTicksTwiceAndTakesTheLaterPosition) {
  CapturedLog log;
  BareDemo demo;
  auto* scene = new RecordingScene("s");
  demo.addScene("s", std::unique_ptr<render::Scene>(scene));
  demo.addTimelineEntry("s", 0, 2000, 0);
  demo.addTimelineEntry("s", 1000, 3000, 0);
  demo.initScenes();
  demo.advanceTimeline(at(1016));  // first frame of both: 300 ms capped, 29 ticks each
  // Two active entries give two update passes on the same scene object, so the tick count doubles.
  EXPECT_EQ(scene->ticks, 58);
  // The position comes from the later entry, starting at 1000: (1016 - 1000) / 2000 = 0.008,
  // whereas the first entry would give 1016 / 2000.
  EXPECT_NEAR(scene->position(), 16.0f / 2000.0f, 1e-6);
  // The scene is listed once for each active entry.
  EXPECT_EQ(demo.drawOrder(1016).size(), 2u);
}

TEST(Timeline, UnknownSceneIsLoggedAndSkipped) {
  CapturedLog log;
  BareDemo demo;
  demo.addScene("beacon", std::make_unique<RecordingScene>("beacon"));
  demo.addScene("title", std::make_unique<RecordingScene>("title"));
  // Two entries name the same missing scene, so the test can check that the hint appears once per
  // name and not once per entry.
  demo.addTimelineEntry("missing", 0, 1000, 0);
  demo.addTimelineEntry("missing", 1000, 2000, 0);
  demo.initScenes();
  EXPECT_NE(log.text().find("error! Trying to fetch scene missing but it does not exist\n\n"), std::string::npos);
  // What there is, and where a new one goes: once for the name.
  const std::string hint = "the scene types are beacon and title; a new one is a class with a row in scenes/SceneTable.cpp";
  const size_t first = log.text().find(hint);
  EXPECT_NE(first, std::string::npos) << log.text();
  // A second search starting just past the first match must find nothing.
  EXPECT_EQ(log.text().find(hint, first + 1), std::string::npos) << log.text();
  // The problem also reaches the demo's notices, together with the names of the registered scenes.
  const std::vector<std::string> notices = demo.notices();
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const std::string& notice) {
    return notice == "timeline: no scene is called \"missing\" (the scene types are beacon and title)";
  }));
  demo.advanceTimeline(at(500));
  // An entry without a scene is dropped, so nothing is drawn at a time it covers.
  EXPECT_TRUE(demo.drawOrder(500).empty());
}

TEST(Timeline, EveryRegisteredSceneIsInitialisedOnceWhetherUsedOrNot) {
  CapturedLog log;
  BareDemo demo;
  auto* used = new RecordingScene("used");
  auto* unused = new RecordingScene("unused");
  demo.addScene("used", std::unique_ptr<render::Scene>(used));
  demo.addScene("unused", std::unique_ptr<render::Scene>(unused));
  demo.addTimelineEntry("used", 0, 1000, 0);
  // initScenes initialises every registered scene, including one that no entry uses.
  demo.initScenes();
  EXPECT_EQ(used->inits, 1);
  EXPECT_EQ(unused->inits, 1);
  EXPECT_NE(log.text().find("added scene \"unused\" to the demo"), std::string::npos);
}

TEST(Timeline, EntriesByStartSortsAscending) {
  CapturedLog log;
  BareDemo demo;
  // No scenes are registered and initScenes is not called; entriesByStart still fills the vector
  // in ascending order of start time.
  demo.addTimelineEntry("c", 3000, 4000, 0);
  demo.addTimelineEntry("a", 1000, 4000, 0);
  demo.addTimelineEntry("b", 2000, 4000, 0);
  std::vector<democore::TimelineEntry*> sorted;
  demo.entriesByStart(sorted);
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0]->sceneName, "a");
  EXPECT_EQ(sorted[1]->sceneName, "b");
  EXPECT_EQ(sorted[2]->sceneName, "c");
}

}  // namespace
