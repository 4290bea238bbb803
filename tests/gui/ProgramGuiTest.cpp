// The real program on an X server of the test's own, driven with xdotool:
// Tab over the running demo shows view 1. The server keeps its screen in a
// file (-fbdir), which is where the pictures are read from.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/LiveProgram.h"
#include "support/PngWriter.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Sync data of our own for the developer-mode run: the logo, a verse and
// camera triggers around the start time.
const char* const kSyncScript =
    "event grouplogo\n{\ntime = 1000\nlength = 4000\n}\n"
    "event verse\n{\ntime = 18000\nlength = 6000\n}\n"
    "trigger camtrigger\n{\n16000 500\n18000 500\n21000 500 0.5\n}\n";

TEST(ProgramGui, TabShowsTheTimelineViewOverTheRunningDemo) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder folder("lh-guiprog");
  fs::create_directories(folder.path() / "fb");
  makeDeveloperDataFolder(folder.path() / "run", kSyncScript);
  PrivateDisplay screen("1024x768x24", folder.path() / "fb");
  ASSERT_TRUE(screen.running());

  LiveProgram program(folder.path() / "run",
                      {"--no-dialog", "--windowed", "--mode", "800x600", "--samples", "0", "--start", "20000"},
                      screen.name());
  const bool started = program.waitForLog("starting demo now!", 60);
  if (started) {
    ASSERT_EQ(screen.xdotool("search --sync --name \"time =\""), 0) << "the window has no developer title";
    Screenshot before;
    ASSERT_TRUE(before.take(screen));
    // Where the timeline window will be, the demo is dark.
    EXPECT_LT(before.brightness(20, 320, 760, 220), 120.0);

    screen.xdotool("search --sync --name \"time =\" windowfocus --sync");
    screen.xdotool("mousemove 500 200");
    screen.xdotool("key Tab");
    Screenshot after;
    bool shown = false;
    for (int i = 0; i < 120 && !shown; ++i) {
      sleepMs(500);
      ASSERT_TRUE(after.take(screen));
      shown = after.brightness(20, 320, 360, 220) > 180.0;
    }
    const std::string saved = after.savePng("gui-program-view1.png");
    EXPECT_TRUE(shown) << "the timeline window did not appear; see " << saved;
    if (shown) {
      // The help window fits itself from its second frame: the picture is
      // looked at until it is complete, for two minutes at most.
      const auto complete = [&] {
        const Rgb now = after.at(400, 540);
        return after.brightness(25, 40, 120, 60) > 180.0 && after.brightness(25, 125, 120, 60) > 180.0 &&
               after.brightness(760, 40, 8, 100) > 180.0 && now[0] > 180 && now[1] < 80;
      };
      for (int i = 0; i < 240 && !complete(); ++i) {
        sleepMs(500);
        ASSERT_TRUE(after.take(screen));
      }
      after.savePng("gui-program-view1.png");
      // General information and render statistics at the top left, the
      // help window at the top right, fitted to 170 pixels.
      EXPECT_GT(after.brightness(25, 40, 120, 60), 180.0) << saved;
      EXPECT_GT(after.brightness(25, 125, 120, 60), 180.0) << saved;
      EXPECT_GT(after.brightness(760, 40, 8, 100), 180.0) << saved;
      // The red now marker in the middle of the timeline window.
      const Rgb now = after.at(400, 540);
      EXPECT_GT(now[0], 180) << saved;
      EXPECT_LT(now[1], 80) << saved;
    }
    // Escape ends the run.
    screen.xdotool("keydown Escape");
    EXPECT_TRUE(program.wait(120)) << "still running after Escape";
  }
  EXPECT_TRUE(started) << program.logText() << program.standardError();
  EXPECT_EQ(program.exitCode(), 0) << program.standardError();
  EXPECT_NE(program.logText().find("demo stopped!"), std::string::npos);
}

}  // namespace
