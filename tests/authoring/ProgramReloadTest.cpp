// The real program in developer mode while files of its data folder are
// saved: each save is one reload, a broken shader keeps its program, and
// with developer mode off nothing is watched.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "LogWaits.h"
#include "support/LiveProgram.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

using authoringtest::occurrences;
using authoringtest::save;
using authoringtest::waitForCount;

TEST(ProgramReload, EachSaveInDeveloperModeIsOneReload) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder folder("lh-reloadprog");
  const fs::path run = folder.path() / "run";
  makeDeveloperDataFolder(run, "");
  // Real copies of the folders that are saved into, never the repository's.
  for (const char* sub : {"shaders", "graphics"}) {
    fs::remove(run / "data" / sub);
    fs::copy(shippedData() / sub, run / "data" / sub, fs::copy_options::recursive);
  }
  PrivateDisplay screen("1024x768x24");
  ASSERT_TRUE(screen.running());
  LiveProgram program(run, {"--no-dialog", "--windowed", "--mode", "640x360", "--samples", "0"}, screen.name());
  ASSERT_TRUE(program.waitForLog("watching data/script.txt, data/shaders and data/graphics for saves", 60))
      << program.logText() << program.standardError();
  ASSERT_TRUE(program.waitForLog("starting demo now!", 60));

  const std::string script = readFile(run / "data/script.txt");
  const std::string fragment = readFile(run / "data/shaders/postprocess_invert.fs");
  const std::string picture = readFile(run / "data/graphics/noise1.png");
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* logged;
  } cases[] = {
      {"the script", [&] { save(run / "data/script.txt", script + "\n; saved\n"); },
       "reload: data/script.txt changed"},
      {"a picture", [&] { save(run / "data/graphics/noise1.png", picture); },
       "reload: data/graphics/noise1.png changed"},
      {"a broken shader", [&] { save(run / "data/shaders/postprocess_invert.fs", "void main() { broken }\n"); },
       "shader postprocess_invert: keeping the last working program"},
      {"the shader fixed", [&] { save(run / "data/shaders/postprocess_invert.fs", fragment); },
       "reload: data/shaders/postprocess_invert.fs changed"},
  };
  // After each save a marker picture is saved: its reload comes after any
  // reload the case's own save could still cause (its events were read
  // first and settle first), so once the marker is in the log the case's
  // count is final, however slow the machine.
  const char* const marker = "reload: data/graphics/zzmarker.png changed";
  int markers = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = occurrences(program.logText(), c.logged);
    c.act();
    ASSERT_TRUE(waitForCount(program, c.logged, before + 1, 120)) << program.logText();
    save(run / "data/graphics/zzmarker.png", picture);
    ASSERT_TRUE(waitForCount(program, marker, ++markers, 120)) << program.logText();
    EXPECT_EQ(occurrences(program.logText(), c.logged), before + 1) << program.logText();
  }
  const std::string log = program.logText();
  EXPECT_EQ(occurrences(log, "reload: ") - occurrences(log, marker), 4) << log;
  EXPECT_EQ(occurrences(log, "OpenGL error!"), 0) << log;

  screen.xdotool("search --sync --name \"time =\" windowfocus --sync");
  screen.xdotool("keydown Escape");
  EXPECT_TRUE(program.wait(30));
  EXPECT_EQ(program.exitCode(), 0) << program.standardError();
}

TEST(ProgramReload, WithDeveloperModeOffNothingIsWatched) {
  RunFolder folder;
  folder.copyShippedData();
  const RunResult result =
      runProgram(folder.path(), "--no-dialog --windowed --mode 320x240 --samples 0 --frames 5");
  ASSERT_TRUE(result.endedCleanly()) << result.describe();
  EXPECT_EQ(result.log.find("watching"), std::string::npos) << result.log;
}

}  // namespace
