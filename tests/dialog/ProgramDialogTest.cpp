// The real program and its dialog: Escape cancels the run before any window
// opens, Enter opens the window with the preselected mode, and a dialog
// that cannot be shown counts as cancelled unless --no-dialog was given.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/LiveProgram.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"

namespace {

const int kStartSeconds = 120;  // a Debug build under a software X server is slow
const int kEndSeconds = 120;

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string lastLine(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!it->empty()) return *it;
  return "";
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Each test runs the program on an X server of its own, so the keys it sends
// cannot reach windows of other tests on a shared display.
class ProgramDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xdotoolAvailable()) GTEST_SKIP() << "needs xdotool (scripts/setup installs it)";
    if (!display.running()) GTEST_SKIP() << "needs Xvfb (scripts/setup installs it)";
  }
  PrivateDisplay display;
  TempFolder folder{"lh-dialog"};
};

TEST_F(ProgramDialogTest, EscapeEndsTheRunWithoutAWindow) {
  LiveProgram run(folder.path(), {"--windowed", "--mode", "800x600", "--frames", "5"}, display.name());
  const std::string id = run.findWindow(display, "the lumenhaven", kStartSeconds);
  ASSERT_FALSE(id.empty()) << "no dialog appeared\n" << run.standardError();

  // Centred on the screen, kept above, with its own 32x32 icon.
  std::istringstream screen(display.run("xdotool getdisplaygeometry"));
  int screenWidth = 0, screenHeight = 0;
  screen >> screenWidth >> screenHeight;
  const std::string geometry = display.run("xdotool getwindowgeometry --shell " + id);
  auto field = [&](const std::string& name) {
    const size_t at = geometry.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(geometry.substr(at + name.size() + 1));
  };
  EXPECT_NEAR(field("X") + field("WIDTH") / 2, screenWidth / 2, 1) << geometry;
  EXPECT_NEAR(field("Y") + field("HEIGHT") / 2, screenHeight / 2, 1) << geometry;
  EXPECT_NE(display.run("xprop -id " + id + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
  EXPECT_NE(display.run("xprop -id " + id + " _NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos);

  display.run("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(run.wait(kEndSeconds)) << "the program did not end after Escape";
  const std::vector<std::string> log = run.logLines();
  EXPECT_EQ(run.exitCode(), 0) << joined(log);
  EXPECT_TRUE(endsWith(lastLine(log), "demo quitting..")) << joined(log);
  EXPECT_FALSE(contains(log, "creating window")) << joined(log);
}

TEST_F(ProgramDialogTest, EnterOpensTheWindowWithThePreselectedMode) {
  // Without a script the program runs in developer mode: 1280x768 if the
  // display has it, else the first offered mode, and 8x multisampling. The
  // private server's only mode is its screen size, 1920x1080.
  struct Case {
    std::vector<std::string> args;
    std::string windowLine;
  } cases[] = {
      {{"--windowed", "--mode", "800x600", "--frames", "5"}, "creating window 800x600x32 fsaa = 8"},
      {{"--windowed", "--frames", "5"}, "creating window 1920x1080x32 fsaa = 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windowLine);
    TempFolder runFolder{"lh-dialog"};
    LiveProgram run(runFolder.path(), c.args, display.name());
    const std::string id = run.findWindow(display, "the lumenhaven", kStartSeconds);
    ASSERT_FALSE(id.empty()) << "no dialog appeared\n" << run.standardError();
    display.run("xdotool windowfocus --sync " + id + " key Return");
    ASSERT_TRUE(run.wait(kEndSeconds)) << "the program did not end after its frames";
    const std::vector<std::string> log = run.logLines();
    EXPECT_EQ(run.exitCode(), 0) << joined(log);
    EXPECT_TRUE(contains(log, c.windowLine)) << joined(log);
    EXPECT_TRUE(contains(log, "window created")) << joined(log);
    EXPECT_TRUE(endsWith(lastLine(log), "demo quitting..")) << joined(log);
  }
}

// Needs no display: the program is started without one.
TEST(ProgramWithoutDisplay, DialogThatCannotBeShownCountsAsCancelled) {
  struct Case {
    std::vector<std::string> args;
    bool windowTried;
  } cases[] = {
      {{"--windowed", "--frames", "5"}, false},
      {{"--no-dialog", "--windowed", "--frames", "5"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempFolder folder{"lh-dialog"};
    LiveProgram run(folder.path(), c.args, /*display=*/"");
    ASSERT_TRUE(run.wait(kEndSeconds));
    const std::vector<std::string> log = run.logLines();
    EXPECT_EQ(contains(log, "creating window"), c.windowTried) << joined(log);
    EXPECT_TRUE(endsWith(lastLine(log), "demo quitting..")) << joined(log);
    if (!c.windowTried) {
      EXPECT_EQ(run.exitCode(), 0) << joined(log);
      EXPECT_NE(run.standardError().find("configuration dialog cannot be shown"), std::string::npos)
          << run.standardError();
    }
  }
}

}  // namespace
