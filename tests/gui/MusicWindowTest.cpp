// The music window (view 4): what it draws where, and how a click, a drag
// and the wheel move the demo time and the time axis.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "GuiTestSupport.h"
#include "sync/SyncManager.h"
#include "gui/GUIManager.h"
#include "gui/InfoWindows.h"
#include "gui/MusicWindow.h"
#include "gui/SplineEditorWindow.h"
#include "gui/TimelineWindow.h"
#include "base/Keys.h"
#include "app/DemoSystem.h"
#include "app/DemoGuiHost.h"

namespace {

using namespace demogui;

// The program's host with music of the test's own, remembering every seek
// it is asked for before seeking as the program does.
class MusicHost : public DemoGuiHost {
 public:
  using DemoGuiHost::DemoGuiHost;
  GuiMusic music() override { return info; }
  void musicSamples(int64_t first, int count, float* out) override {
    samplesRead += count;
    for (int i = 0; i < count; ++i) {
      const int64_t f = first + i;
      out[i] = f >= 0 && f < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(f)] : 0.0f;
    }
  }
  void seekTo(int ms) override {
    seeks.push_back(ms);
    DemoGuiHost::seekTo(ms);
  }

  // 100 s at 1000 frames a second of a sine of amplitude 0.5 with a period
  // of 20 frames.
  void loadTone() {
    samples.resize(100000);
    for (size_t f = 0; f < samples.size(); ++f) samples[f] = 0.5f * static_cast<float>(std::sin(f * 3.14159265358979 / 10));
    info.id = 1;
    info.sampleRate = 1000;
    info.frames = info.decoded = static_cast<int64_t>(samples.size());
  }

  GuiMusic info;
  std::vector<float> samples;
  std::vector<int> seeks;
  int64_t samplesRead = 0;
};

struct Segment {
  float x1, y1, x2, y2;
  demomath::Color4 color;
};

class GuiMusicWindow : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Far past every time the cases click on: a seek stays before the end.
    demo.setEndTime(600000);
    start();
  }
  // A fresh GUI in view 4, the clock at `ms`.
  void start(int ms = 60000) {
    programGui().start(host, kScreenWidth, kScreenHeight);
    programGui().currentView = 4;
    window = programGui().musicWindow.get();
    setTime(ms);
    host.seeks.clear();
  }
  static void setTime(int ms) { DemoSystem::instance().timer().seek(ms); }
  static int now() { return DemoSystem::instance().timer().time(); }
  void update() { programGui().update(); }
  void draw() {
    painter.clear();
    window->draw();
  }
  // Every line segment drawn, from line lists of any length.
  std::vector<Segment> segments() const {
    std::vector<Segment> out;
    for (const auto& shape : painter.shapesOf(GuiShape::Lines)) {
      for (size_t i = 0; i + 1 < shape.vertices.size(); i += 2) {
        const GuiVertex& a = shape.vertices[i];
        const GuiVertex& b = shape.vertices[i + 1];
        out.push_back({a.x, a.y, b.x, b.y, a.color});
      }
    }
    return out;
  }
  // Vertical segments at x (to half a pixel).
  std::vector<Segment> verticalsAt(float x) const {
    std::vector<Segment> out;
    for (const Segment& s : segments()) {
      if (s.x1 == s.x2 && std::abs(s.x1 - x) <= 0.5f) out.push_back(s);
    }
    return out;
  }
  // Texts written in the name column below the bands, top to bottom.
  std::vector<RecordingPainter::Text> laneLabels() const {
    std::vector<RecordingPainter::Text> out;
    for (const auto& t : painter.texts) {
      if (t.x < MusicWindow::kNameWidth && t.y > kLanesTop && t.text.rfind("(", 0) != 0) out.push_back(t);
    }
    return out;
  }

  // The window is (0, 100, 800, 450) on the 800 x 600 screen; its time area
  // runs from 150 to 798 with the now line in the middle, at 474. The
  // recording painter's line height is 11, so the ruler ends at 117, the
  // waveform at 207, the timeline entries at 226 and the lanes start at 230.
  static constexpr int kNowX = 474;
  static constexpr int kLanesTop = 230;

  BareDemo demo;
  MusicHost host{&demo};
  MusicWindow* window = nullptr;
};

TEST_F(GuiMusicWindow, CtrlFourShowsTheMusicWindowAloneAndTheOtherViewsStay) {
  GUIManager& m = programGui();
  m.currentView = 1;
  struct Step {
    int digit;
    std::vector<GUIWindow*> windows;
  } steps[] = {
      {'4', {m.musicWindow.get()}},
      {'1', {m.timelineWindow.get(), m.generalInfoWindow.get(), m.renderStatisticsWindow.get(), m.helpWindow.get()}},
      {'4', {m.musicWindow.get()}},
      {'2', {m.splineEditorWindow.get()}},
      {'3', {m.generalInfoWindow.get(), m.renderStatisticsWindow.get(), m.helpWindow.get()}},
  };
  for (const Step& s : steps) {
    fake.held = {vk::Control, s.digit};
    update();
    EXPECT_EQ(m.currentView, s.digit - '0');
    EXPECT_EQ(m.shownWindows(), s.windows) << static_cast<char>(s.digit);
  }
  EXPECT_EQ(m.musicWindow->x, 0);
  EXPECT_EQ(m.musicWindow->y, 100);
  EXPECT_EQ(m.musicWindow->width, kScreenWidth);
  EXPECT_EQ(m.musicWindow->height, kScreenHeight - 150);
}

TEST_F(GuiMusicWindow, AClickPastTheDemoEndHoldsTheDemoAtItsEndInsteadOfEndingTheRun) {
  demo.setEndTime(62000);
  start(60000);
  click(kNowX + 200, 300, [&] { update(); });  // 64000 ms
  EXPECT_EQ(now(), 61999);
  EXPECT_TRUE(demo.holdingAtEnd());
  EXPECT_TRUE(demo.isRunning());
  DemoSystem::instance().setPaused(false);
}

TEST_F(GuiMusicWindow, AClickMovesTheTimeToTheTimeUnderTheMouse) {
  struct Case {
    const char* what;
    int time, x;
    std::optional<int> seek;
  } cases[] = {
      {"on the now line", 60000, kNowX, 60000},
      {"50 pixels right", 60000, kNowX + 50, 61000},
      {"100 pixels left", 60000, kNowX - 100, 58000},
      {"the first pixel of the time area", 60000, 150, 60000 - 324 * 20},
      {"the last pixel of the time area", 60000, 798, 60000 + 324 * 20},
      {"before the start of the demo", 1000, kNowX - 100, 0},
      {"in the name column", 60000, 100, std::nullopt},
  };
  for (const Case& c : cases) {
    start(c.time);
    click(c.x, 300, [&] { update(); });
    const std::vector<int> expected = c.seek ? std::vector<int>{*c.seek} : std::vector<int>{};
    EXPECT_EQ(host.seeks, expected) << c.what;
    EXPECT_EQ(now(), c.seek.value_or(c.time)) << c.what << ": the clock moved with the music";
    if (c.seek && *c.seek > 0) {
      // The now line moves to the click: what was under the mouse stays there.
      EXPECT_EQ(window->axis().nowX, c.x) << c.what;
      EXPECT_EQ(window->axis().timeAt(c.x), *c.seek) << c.what;
    }
  }
}

TEST_F(GuiMusicWindow, DraggingSeeksWhileTheMouseMoves) {
  moveTo(400, 300);
  fake.left = true;
  poll();
  update();
  const int first = 60000 + (400 - kNowX) * 20;
  ASSERT_EQ(host.seeks, std::vector<int>{first});
  fake.x = 430;
  poll();
  update();
  EXPECT_EQ(host.seeks, (std::vector<int>{first, first + 30 * 20}));
  poll();  // held still: the music plays on from there, unseeked
  update();
  EXPECT_EQ(host.seeks.size(), 2u);
  fake.left = false;
  poll();
  update();
  moveTo(500, 300);
  update();
  EXPECT_EQ(host.seeks.size(), 2u) << "moving after the release seeks nothing";

  // A drag let go outside the window is over: a press outside that moves
  // into the window later does not seek.
  moveTo(400, 300);
  fake.left = true;
  poll();
  update();
  moveTo(400, 50);
  update();
  fake.left = false;
  poll();
  update();
  host.seeks.clear();
  fake.left = true;
  poll();
  update();
  for (int x : {410, 420, 430}) {
    fake.x = static_cast<float>(x);
    fake.y = 300.0f;
    poll();
    update();
  }
  EXPECT_TRUE(host.seeks.empty());
}

TEST_F(GuiMusicWindow, TheWheelZoomsAboutTheMouse) {
  struct Step {
    int mouseX;
    int notches;
    int msPerPixel;
  } steps[] = {
      {600, 1, 10},   // towards the screen: in
      {500, 1, 5},
      {300, -2, 20},  // out again, elsewhere
      {700, -1, 50},
      {530, 20, 1},   // held at the ends
      {530, -30, 1000},
  };
  for (const Step& s : steps) {
    moveTo(s.mouseX, 300);
    const int64_t underMouse = window->axis().timeAt(s.mouseX);
    fake.wheelSum += 120.0f * s.notches;
    poll();
    update();
    EXPECT_EQ(window->msPerPixel(), s.msPerPixel) << s.mouseX << " " << s.notches;
    // The time under the mouse stays in the column under the mouse.
    EXPECT_LT(std::abs(window->axis().timeAt(s.mouseX) - underMouse), s.msPerPixel) << s.mouseX << " " << s.notches;
  }
  EXPECT_TRUE(host.seeks.empty()) << "zooming does not move the time";

  // Zooming in far from the now line would push it out of the window: it
  // stops at the edge, so the current time stays in sight.
  moveTo(300, 300);
  fake.wheelSum += 120.0f * 9;
  poll();
  update();
  EXPECT_EQ(window->msPerPixel(), 1);
  EXPECT_EQ(window->axis().nowX, window->timeRight());
  fake.wheelSum -= 120.0f * 9;
  poll();
  update();

  // Over the name column the wheel does not zoom.
  moveTo(60, 300);
  fake.wheelSum += 120.0f;
  poll();
  update();
  EXPECT_EQ(window->msPerPixel(), 1000);
}

TEST_F(GuiMusicWindow, EveryEventAndTriggerListHasALaneOfItsOwn) {
  democore::SyncManager& sync = democore::SyncManager::instance();
  // Thirty events over the same time with long names, and three lists.
  for (int i = 0; i < 30; ++i) {
    democore::Event event;
    event.name = "a long event name that cannot fit in the column " + std::to_string(100 + i);
    event.time = 59000 + i * 10;
    event.length = 5000;
    sync.addEvent(event.name, event);
  }
  for (const char* name : {"camtrigger", "heartbeat", "ripple"}) {
    democore::TriggerList list;
    list.name = name;
    list.add({60000, 300, 1.0f});
    sync.addTriggerList(name, list);
  }
  draw();
  std::vector<RecordingPainter::Text> labels = laneLabels();
  ASSERT_FALSE(labels.empty());
  // 316 pixels of lanes at least 15 high: 21 lanes shown, 12 left out.
  EXPECT_EQ(labels.size(), 21u);
  EXPECT_NE(painter.findText("(12 more)"), nullptr);
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_LE(labels[i].x + painter.textWidth(labels[i].text), MusicWindow::kNameWidth) << labels[i].text;
    EXPECT_LE(labels[i].y + 5.5f, window->y + window->height) << labels[i].text;
    if (i > 0) {
      EXPECT_GE(labels[i].y - labels[i - 1].y, 11.0f) << labels[i].text;
    }
  }
  // The events' spans lie one below the other, though their times overlap.
  std::vector<std::pair<float, float>> spans;
  for (const auto& shape : painter.shapesOf(GuiShape::LineLoop)) {
    if (shape.vertices[0].x >= window->timeLeft() && shape.vertices[0].y >= kLanesTop) {
      spans.push_back({shape.vertices[0].y, shape.vertices[2].y});
    }
  }
  ASSERT_EQ(spans.size(), 21u);
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << i;

  // The wheel over the name column scrolls to the lanes left out.
  moveTo(60, 400);
  fake.wheelSum -= 120.0f * 100;
  poll();
  update();
  draw();
  labels = laneLabels();
  ASSERT_EQ(labels.size(), 21u);
  EXPECT_EQ(labels.back().text, "ripple");
  EXPECT_EQ(labels[labels.size() - 3].text, "camtrigger");
}

TEST_F(GuiMusicWindow, TriggersAreTicksAsTallAsTheirPowerInTheirLane) {
  democore::TriggerList list;
  list.name = "camtrigger";
  list.add({60000, 0, 1.0f});
  list.add({61000, 400, 0.5f});
  list.add({200000, 300, 1.0f});  // far off the screen
  democore::SyncManager::instance().addTriggerList("camtrigger", list);
  draw();
  // One lane of 36 pixels from 230: ticks from its bottom, 2 pixels in.
  const std::vector<Segment> full = verticalsAt(kNowX + 0.5f);
  const std::vector<Segment> half = verticalsAt(kNowX + 50.5f);
  auto tickIn = [](const std::vector<Segment>& at) -> std::optional<Segment> {
    for (const Segment& s : at) {
      if (std::max(s.y1, s.y2) == kLanesTop + 34) return s;
    }
    return std::nullopt;
  };
  const std::optional<Segment> a = tickIn(full);
  const std::optional<Segment> b = tickIn(half);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_FLOAT_EQ(std::min(a->y1, a->y2), kLanesTop + 2.0f);
  EXPECT_FLOAT_EQ(std::min(b->y1, b->y2), kLanesTop + 18.0f);
  // The half-power trigger falls to nothing over its 400 ms (20 pixels).
  bool fall = false;
  for (const Segment& s : segments()) {
    if (s.x1 == kNowX + 50.5f && s.x2 == kNowX + 70.5f && s.y1 == kLanesTop + 18.0f && s.y2 == kLanesTop + 34.0f)
      fall = true;
  }
  EXPECT_TRUE(fall);
}

TEST_F(GuiMusicWindow, TheWaveformShowsEachColumnsRangeAndIsReadOnce) {
  host.loadTone();
  draw();
  // At 20 ms to the pixel a column holds a whole period: from +0.5 to -0.5.
  // The band runs from 119 to 205: middle 162, 42 pixels either way.
  int columns = 0;
  for (const Segment& s : segments()) {
    if (s.x1 != s.x2 || s.x1 < window->timeLeft() || std::min(s.y1, s.y2) < 118 || std::max(s.y1, s.y2) > 206) continue;
    if (std::abs(s.y1 - s.y2) < 2) continue;  // the middle line's ends
    ++columns;
    EXPECT_NEAR(std::min(s.y1, s.y2), 162 - 21, 0.01) << s.x1;
    EXPECT_NEAR(std::max(s.y1, s.y2), 162 + 21, 0.01) << s.x1;
  }
  EXPECT_EQ(columns, 798 - 150 + 1);
  EXPECT_EQ(host.samplesRead, columns * 20);

  host.samplesRead = 0;
  draw();
  EXPECT_EQ(host.samplesRead, 0) << "a second frame reads nothing";
  setTime(60200);  // ten columns on
  draw();
  EXPECT_EQ(host.samplesRead, 10 * 20);
}

TEST_F(GuiMusicWindow, TheBeatGridFollowsTheScriptsTempoWithBarsStronger) {
  struct Case {
    int beatsPerBar;
    std::vector<int> barTimes, beatTimes;
    const char* header;
  } cases[] = {
      {3, {60000, 61500}, {60500, 61000, 62000}, "120 bpm, 3/bar"},
      {0, {60000, 62000}, {60500, 61000, 61500}, "120 bpm, 4/bar"},
  };
  for (const Case& c : cases) {
    democore::Beat beat;
    beat.bpm = 120;
    beat.beatsPerBar = c.beatsPerBar;
    democore::SyncManager::instance().addBeat("songbeat", beat);
    draw();
    EXPECT_NE(painter.findText(c.header), nullptr) << c.header;
    auto alphaAt = [&](int t) {
      const float x = kNowX + (t - 60000) / 20 + 0.5f;
      for (const Segment& s : verticalsAt(x)) {
        if (s.y1 == 117.0f && s.y2 == 546.0f) return s.color.a;
      }
      return -1.0f;
    };
    for (int t : c.barTimes) EXPECT_FLOAT_EQ(alphaAt(t), 0.45f) << c.header << " bar at " << t;
    for (int t : c.beatTimes) EXPECT_FLOAT_EQ(alphaAt(t), 0.12f) << c.header << " beat at " << t;
  }
  democore::SyncManager::instance().clear();
  draw();
  EXPECT_NE(painter.findText("no beat"), nullptr);
}

TEST_F(GuiMusicWindow, MarksTheEndTheJumpTimeTheEntriesAndTheCurrentTime) {
  demo.addTimelineEntry("mordvale", 55000, 70000, 2);
  demo.addTimelineEntry("title", 0, 16000, 1);
  demo.setEndTime(62000);
  DemoSystem::instance().setJumpTime(58000);
  draw();
  struct Mark {
    const char* text;
    float x;
  } marks[] = {{"demo end", kNowX + 100 + 3}, {"jump time", kNowX - 100 + 3}, {"60000", kNowX + 3}};
  for (const Mark& m : marks) {
    const auto* text = painter.findText(m.text);
    ASSERT_NE(text, nullptr) << m.text;
    EXPECT_FLOAT_EQ(text->x, m.x) << m.text;
  }
  EXPECT_NE(painter.findText("mordvale"), nullptr);
  EXPECT_EQ(painter.findText("title"), nullptr) << "long over: off the screen";
  EXPECT_FALSE(verticalsAt(kNowX + 100.5f).empty());
}

}  // namespace
