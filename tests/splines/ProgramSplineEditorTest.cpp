// The real program on an X server of the test's own, driven with xdotool:
// Tab and then Ctrl+2 over the running demo show the spline editor; its
// "reload spline" button brings in the spline file, and a click in edit
// mode selects a point, drawn with its ruler. The server keeps its screen
// in a file (-fbdir), which is where the pictures are read from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/LiveProgram.h"
#include "support/PngWriter.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Cardinal curve through six points, with a split pair at 3000 ms.
const char* const kSplineFile =
    "name = testispline\npoints = 7\ntype = 4\nstiffness = 0.5\ntension = 0\nbias = 0\n"
    "controlpoint 0 = 1400 0.7 false -1\n"
    "controlpoint 1 = 2200 0.35 false -1\n"
    "controlpoint 2 = 3000 0.85 true 3\n"
    "controlpoint 3 = 3000 0.55 true 2\n"
    "controlpoint 4 = 3800 0.3 false -1\n"
    "controlpoint 5 = 4600 0.6 false -1\n"
    "controlpoint 6 = 5400 0.45 false -1\n";

// A developer-mode data folder with the spline in it.
void makeDataFolder(const fs::path& folder) {
  makeDeveloperDataFolder(folder, "");
  fs::create_directories(folder / "data" / "splines");
  std::ofstream(folder / "data/splines/testispline.txt", std::ios::binary) << kSplineFile;
}

// The GUI's row height, from the log line of the editor's "time scale"
// slider, the last slider made at x 10: its y is 11 rows + 10.
int rowHeightFromLog(const std::string& log) {
  int row = 0;
  size_t at = 0;
  const std::string key = "created slider at 10,";
  while ((at = log.find(key, at)) != std::string::npos) {
    at += key.size();
    row = (std::atoi(log.c_str() + at) - 10) / 11;
  }
  return row;
}

TEST(ProgramSplineEditor, CtrlTwoShowsTheEditorOverTheRunningDemo) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder folder("lh-splineprog");
  fs::create_directories(folder.path() / "fb");
  makeDataFolder(folder.path() / "run");
  {
    PrivateDisplay screen("800x600x24", folder.path() / "fb");
    ASSERT_TRUE(screen.running());

    LiveProgram program(folder.path() / "run",
                        {"--no-dialog", "--windowed", "--mode", "800x600", "--samples", "0", "--start", "2000"},
                        screen.name());
    auto log = [&] { return program.logText(); };
    const bool started = program.waitForLog("starting demo now!", 60);
    if (started) {
      const int R = rowHeightFromLog(log());
      ASSERT_GT(R, 0) << log();
      sleepMs(1000);
      screen.xdotool("search --name \"time =\" windowfocus --sync");
      screen.xdotool("mousemove 400 30");
      screen.xdotool("key Tab");
      sleepMs(500);
      screen.xdotool("keydown ctrl+2");
      sleepMs(500);
      screen.xdotool("keyup ctrl+2");

      Screenshot shot;
      bool shown = false;
      for (int i = 0; i < 120 && !shown; ++i) {
        sleepMs(250);
        ASSERT_TRUE(shot.take(screen));
        // The editor's panel (y 100..650) is light from edge to edge; view 1
        // would leave the middle of it dark above the timeline.
        shown = shot.brightness(150, 110, 450, 180) > 180.0 && shot.brightness(150, 400, 450, 150) > 180.0;
      }
      std::string saved = shot.savePpm("spline-editor-view2.ppm");
      EXPECT_TRUE(shown) << "the spline editor did not appear; see " << saved;

      // "reload spline" reads the file; "edit points" and a click on the
      // point at (4600 ms, 0.6) select it. The program takes one window
      // event a frame and may run slowly here, so every step waits until
      // the screen shows that it was taken.
      const auto clickAt = [&](int x, int y) {
        screen.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        sleepMs(400);
        screen.xdotool("mousedown 1");
        sleepMs(400);
        screen.xdotool("mouseup 1");
        sleepMs(400);
      };
      const auto waitFor = [&](auto shows) {
        for (int i = 0; i < 120; ++i) {
          if (shot.take(screen) && shows()) return true;
          sleepMs(250);
        }
        return false;
      };
      const int y0 = 100 + 5 * R + 10;
      clickAt(60, y0 + 21 * R + R / 2);
      // The red curve runs from 1400 to 5400 ms (x 175..675).
      const bool curveShown = waitFor([&] { return shot.redPixels(175, 280, 500, 250) > 300; });
      saved = shot.savePpm("spline-editor-points.ppm");
      EXPECT_TRUE(curveShown) << saved;
      EXPECT_EQ(shot.redPixels(20, 560, 120, 30), 0) << saved;

      // The selected point's ruler crosses the screen at its height (the
      // click moves the point to the mouse), also far right of the curve.
      const int px = 4600 / 8;
      const int py = 100 + static_cast<int>(550 * 0.6f);
      const auto rulerShown = [&] {
        int dark = 0;
        for (int x = 700; x < 790; ++x) {
          for (int y = py - 1; y <= py + 4; ++y) {
            const Rgb p = shot.at(x, y);
            if (p[0] < 80 && p[1] < 80 && p[2] < 80) {
              ++dark;
              break;
            }
          }
        }
        return dark > 80;
      };
      clickAt(40, 100 + 10 + R + R + R / 2);
      clickAt(px + 3, py + 2);
      screen.xdotool("mousemove 700 560");
      const bool selected = waitFor(rulerShown);
      saved = shot.savePpm("spline-editor-points.ppm");
      EXPECT_TRUE(selected) << saved;

      screen.xdotool("keydown Escape");
      program.wait(30);
    }
    EXPECT_TRUE(started) << log() << program.standardError();
    EXPECT_EQ(program.exitCode(), 0) << program.standardError();
    EXPECT_NE(log().find("loadspline file data\\splines\\testispline.txt"), std::string::npos) << log();
  }
}

}  // namespace
