// The information windows: their lines, where the values come from, and the
// help window's size.

#include "GuiTestSupport.h"
#include "render/RenderStats.h"
#include "gui/GUIDraw.h"
#include "gui/GUIManager.h"
#include "gui/InfoWindows.h"
#include "app/DemoSystem.h"
#include "app/DemoGuiHost.h"

namespace {

using namespace demogui;

// Starts the manager with a host over a bare demo so the info windows exist, and zeroes the
// process-wide render counters before and after each test.
class GuiInfoWindows : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    programGui().start(host, kScreenWidth, kScreenHeight);
    RenderStats::instance().reset();
  }
  void TearDown() override {
    RenderStats::instance().reset();
    GuiTest::TearDown();
  }
  BareDemo demo;
  // Declared after demo, so demo is already constructed when its address is handed to the host.
  DemoGuiHost host{&demo};
};

TEST_F(GuiInfoWindows, GeneralInfoShowsClockMarksAndTheViewNameLineByLine) {
  DemoSystem& system = DemoSystem::instance();
  // These three values come back below as the time, jump time and demo end lines.
  system.timer().seek(12345);
  system.setJumpTime(4000);
  demo.setEndTime(90000);  // the production's own end, as its script gives it
  GUIManager& m = programGui();
  GeneralInfoWindow& window = *m.generalInfoWindow;

  struct Case {
    int view;
    const char* name;
  } cases[] = {{1, "timeline view"}, {2, "spline editor view"}, {3, "parameter view"}, {0, nullptr}};
  for (const Case& c : cases) {
    m.currentView = c.view;
    painter.clear();
    window.draw();
    std::vector<std::string> expected = {"fps = 0", "time = 12345", "demo end = 90000", "jump time = 4000"};
    if (c.name) expected.push_back(c.name);
    EXPECT_EQ(painter.textStrings(), expected) << c.view;
    for (size_t k = 0; k < painter.texts.size(); ++k) {
      EXPECT_FLOAT_EQ(painter.texts[k].x, 24.0f);
      // The window's top is at 35, so lines start 2 below it at 37 and step by the painter's line
      // height of 11 with no gap.
      EXPECT_FLOAT_EQ(painter.texts[k].y, 37.0f + 11.0f * k);
      EXPECT_EQ(painter.texts[k].flags, 10);
      EXPECT_EQ(painter.texts[k].color, colors().ink);
    }
  }
}

TEST_F(GuiInfoWindows, RenderStatisticsShowTheCountersOfTheFrame) {
  RenderStats& stats = RenderStats::instance();
  stats.shadersBound = 7;
  stats.texturesBound = 12;
  programGui().renderStatisticsWindow->draw();
  EXPECT_EQ(painter.textStrings(),
            (std::vector<std::string>{"meshes drawn = 0", "meshes culled = 0", "shaders bound = 7",
                                      "textures bound = 12", "materials bound = 0"}));
  // The window sits at y 120, so lines start at 122 and the fifth, index 4, is at 122 + 4 * 11 =
  // 166.
  EXPECT_FLOAT_EQ(painter.texts[4].y, 122.0f + 44.0f);
}

TEST_F(GuiInfoWindows, HelpWindowDrawsItsFirstFrameAsPlacedAndThenFitsItsTenLines) {
  HelpWindow& help = *programGui().helpWindow;
  const std::vector<std::string> lines = {"F1 - reload script",
                                          "F2 - reinit everything",
                                          "F3 - reload resources",
                                          "",
                                          "J - go to jump time",
                                          "S - toggle sound",
                                          "",
                                          "Tab - toggle GUI",
                                          "arrow keys - control time",
                                          "ctrl + number - switch view"};
  struct Frame {
    float width, height;
  } frames[] = {{150, 72}, {170, 10 * 12 + 6}, {170, 10 * 12 + 6}};
  for (const Frame& f : frames) {
    painter.clear();
    help.draw();
    const auto fill = painter.shapesOf(GuiShape::Quads).at(0).vertices;
    EXPECT_FLOAT_EQ(fill[2].x - fill[0].x, f.width);
    EXPECT_FLOAT_EQ(fill[2].y - fill[0].y, f.height);
    EXPECT_EQ(painter.textStrings(), lines);
    // Ten lines a pixel apart fit inside the frame from the second frame on.
    EXPECT_FLOAT_EQ(painter.texts[9].y, 35.0f + 2.0f + 9 * 12.0f);
  }
  // Fitting changes the size but leaves the window's x where start-up put it.
  EXPECT_EQ(help.x, 600);
}

}  // namespace
