// The timeline window: what scrolls past the now marker and where.

#include "GuiTestSupport.h"
#include "sync/SyncManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIManager.h"
#include "gui/TimelineWindow.h"
#include "app/DemoSystem.h"
#include "app/DemoGuiHost.h"

namespace {

using namespace demogui;

class GuiTimeline : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    programGui().start(host, kScreenWidth, kScreenHeight);
    window = programGui().timelineWindow.get();
  }
  void at(int ms) {
    DemoSystem::instance().timer().seek(ms);
    painter.clear();
    window->draw();
  }
  // The outline rectangles drawn in a band: their left and right x.
  std::vector<std::pair<float, float>> boxesIn(int band) const {
    std::vector<std::pair<float, float>> out;
    for (const auto& s : painter.shapesOf(GuiShape::LineLoop)) {
      if (s.vertices[0].y == static_cast<float>(window->y + band)) out.push_back({s.vertices[0].x, s.vertices[1].x});
    }
    return out;
  }

  BareDemo demo;
  DemoGuiHost host{&demo};
  TimelineWindow* window = nullptr;
};

TEST_F(GuiTimeline, TimeToXIsAPixelPerTenthOfASecondTruncatedTowardsZero) {
  DemoSystem::instance().timer().seek(1000);
  struct Case {
    int t, x;
  } cases[] = {{1000, 400}, {1150, 401}, {850, 399}, {0, 390}, {1099, 400}, {901, 400}, {81000, 1200}};
  for (const Case& c : cases) EXPECT_EQ(window->timeToX(c.t), c.x) << c.t;
}

TEST_F(GuiTimeline, AnEffectIsDrawnOnlyWhileSomeOfItIsOnTheScreen) {
  demo.addTimelineEntry("mordvale", 50000, 70000, 0);
  at(60000);
  ASSERT_EQ(boxesIn(TimelineWindow::kEffectBand), (std::vector<std::pair<float, float>>{{300.0f, 500.0f}}));
  const auto* name = painter.findText("effect: mordvale");
  ASSERT_NE(name, nullptr);
  EXPECT_FLOAT_EQ(name->x, 315.0f);
  EXPECT_FLOAT_EQ(name->y, 300.0f + 30 + 10);
  const auto* span = painter.findText("[50000, 70000]");
  ASSERT_NE(span, nullptr);
  EXPECT_FLOAT_EQ(span->y, 300.0f + 30 + 11 + 12);
  const auto* end = painter.findText("70000");
  ASSERT_NE(end, nullptr);
  EXPECT_FLOAT_EQ(end->x, 500.0f);
  EXPECT_FLOAT_EQ(end->y, 300.0f + 30 + 60);
  EXPECT_EQ(end->flags, 40);

  at(0);  // starts 500 pixels right of the middle: off an 800-pixel screen
  EXPECT_TRUE(boxesIn(TimelineWindow::kEffectBand).empty());
  EXPECT_EQ(painter.findText("effect: mordvale"), nullptr);
}

TEST_F(GuiTimeline, EffectsAreListedInStartOrder) {
  demo.addTimelineEntry("mordvale", 5000, 9000, 0);
  demo.addTimelineEntry("title", 0, 5000, 0);
  at(3000);
  std::vector<std::string> effects;
  for (const std::string& text : painter.textStrings()) {
    if (text.rfind("effect: ", 0) == 0) effects.push_back(text);
  }
  EXPECT_EQ(effects, (std::vector<std::string>{"effect: title", "effect: mordvale"}));
}

TEST_F(GuiTimeline, AnEventLongPastIsNotDrawn) {
  democore::SyncManager& sync = democore::SyncManager::instance();
  struct Case {
    const char* name;
    int time, length;
    bool drawn;
  } cases[] = {
      {"gone", 50000, 9000, false},     // ended 41 s ago: 410 pixels left of the middle
      {"justgone", 50000, 10000, true}, // its end is on the left edge
      {"now", 99000, 2000, true},
  };
  for (const Case& c : cases) {
    democore::Event e;
    e.time = c.time;
    e.length = c.length;
    e.name = c.name;
    sync.addEvent(c.name, e);
  }
  at(100000);
  for (const Case& c : cases) {
    EXPECT_EQ(painter.findText(std::string("event: ") + c.name) != nullptr, c.drawn) << c.name;
  }
  // The progress line rises from the bottom-left to the top-right corner.
  const int top = window->y + TimelineWindow::kEventBand;
  bool found = false;
  for (const auto& s : painter.shapesOf(GuiShape::Lines)) {
    const auto& v = s.vertices;
    if (v[0].x == 390.0f && v[0].y == top + 50.0f && v[1].x == 410.0f && v[1].y == static_cast<float>(top)) {
      found = true;
      EXPECT_EQ(v[0].color, colors().shadeHalf);
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(GuiTimeline, JumpMarkerAtTheCurrentTimeCoversTheNowMarkerBelowItsLabel) {
  DemoSystem::instance().setJumpTime(42000);
  at(42000);
  const auto lines = painter.shapesOf(GuiShape::Lines);
  ASSERT_GE(lines.size(), 2u);
  const auto& now = lines[0].vertices;
  EXPECT_FLOAT_EQ(now[0].x, 400.0f);
  EXPECT_FLOAT_EQ(now[0].y, 315.0f);
  EXPECT_FLOAT_EQ(now[1].y, 550.0f);
  EXPECT_EQ(now[0].color, demomath::Color4(1, 0, 0, 1));
  const auto& jump = lines.back().vertices;  // no effects, events or triggers
  EXPECT_FLOAT_EQ(jump[0].x, 400.0f);
  EXPECT_FLOAT_EQ(jump[0].y, 300.0f);
  EXPECT_FLOAT_EQ(jump[1].y, 550.0f);
  EXPECT_EQ(jump[0].color, demomath::Color4(0, 0, 1, 1));
  const auto* label = painter.findText("42000");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->flags, 48);
  EXPECT_FLOAT_EQ(label->y, 315.0f);
  ASSERT_NE(painter.findText("jump time"), nullptr);
  EXPECT_FLOAT_EQ(painter.findText("jump time")->y, 300.0f + 250 - 30);
}

TEST_F(GuiTimeline, TheEndMarkerIsTheProductionsEndTime) {
  demo.setEndTime(30000);
  at(20000);
  const auto* label = painter.findText("demo end");
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(label->x, 500.0f);
}

TEST_F(GuiTimeline, AProductionWithoutATimelineShowsTheClockButNoEndMarkerOrEffects) {
  // The poem disk is no Demo: the window keeps its clock, jump time and sync
  // bands but has no production end or effects to show.
  NullProduction disk(democore::kPoemDiskProduction);
  DemoGuiHost diskHost(&disk);
  programGui().start(diskHost, kScreenWidth, kScreenHeight);
  window = programGui().timelineWindow.get();
  at(20000);
  EXPECT_NE(painter.findText("20000"), nullptr);
  EXPECT_NE(painter.findText("jump time"), nullptr);
  EXPECT_EQ(painter.findText("demo end"), nullptr);
  EXPECT_TRUE(boxesIn(TimelineWindow::kEffectBand).empty());
}

TEST_F(GuiTimeline, ATriggerListBoxRunsFromItsFirstTriggerToTheEndOfItsLast) {
  democore::SyncManager& sync = democore::SyncManager::instance();
  democore::TriggerList future;
  future.name = "camtrigger";
  future.add({20000, 1000, 1.0f});
  future.add({10000, 500, 1.0f});
  sync.addTriggerList("camtrigger", future);
  democore::TriggerList empty;
  empty.name = "silent";
  sync.addTriggerList("silent", empty);
  at(0);
  EXPECT_EQ(boxesIn(TimelineWindow::kTriggerBand), (std::vector<std::pair<float, float>>{{500.0f, 610.0f}}));
  const auto* name = painter.findText("triggers: camtrigger");
  ASSERT_NE(name, nullptr);
  EXPECT_FLOAT_EQ(name->x, 515.0f);
  EXPECT_EQ(painter.findText("triggers: silent"), nullptr);
  // Each trigger: its start and end lines and the falling-value line.
  int shaded = 0;
  for (const auto& s : painter.shapesOf(GuiShape::Lines)) shaded += s.vertices[0].color == colors().shadeHalf;
  EXPECT_EQ(shaded, 6);
}

}  // namespace

namespace {

// Ten thousand events and trigger lists, all spanning the screen, each list
// with a hundred triggers spread over ten minutes: the window draws what is
// on the screen once, not every event, list and trigger.
TEST_F(GuiTimeline, ThousandsOfLanesDrawOnlyWhatTheScreenShows) {
  democore::SyncManager& sync = democore::SyncManager::instance();
  for (int i = 0; i < 10000; ++i) {
    democore::Event e;
    e.name = "event" + std::to_string(i);
    e.time = (i % 50) * 100;  // fifty different starts
    e.length = 600000;
    sync.addEvent(e.name, e);
    democore::TriggerList list;
    list.name = "triggers" + std::to_string(i);
    for (int k = 0; k < 100; ++k) list.add({k * 6000 + (i % 7) * 200, 500, 1.0f});
    sync.addTriggerList(list.name, list);
  }
  at(300000);
  // The screen is 800 pixels at 100 ms each: 80 s of the ten minutes, about
  // 14 triggers of a list, in 7 different places.
  EXPECT_LT(painter.shapes.size(), 1000u) << "drawn off the screen or on top of each other";
  EXPECT_LE(painter.texts.size(), 2u * (kScreenWidth / 8) + 10);
  EXPECT_NE(painter.findText("event: event0"), nullptr);
  EXPECT_NE(painter.findText("triggers: triggers0"), nullptr);
  sync.clear();
}

}  // namespace
