// The real program in developer mode at a low frame rate (a pause after
// every frame, as on a machine without a graphics card) while an author
// works beside it: keys typed faster than the frames come, and a script
// saved half-way or with an end time already passed. Nothing of it may end
// or freeze the run. Every wait is on the log or the process, with a deadline.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "LogWaits.h"
#include "support/LiveProgram.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFrameDelayMs = "1500";

using authoringtest::occurrences;
using authoringtest::save;
using authoringtest::waitForCount;

class SlowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
    makeDeveloperDataFolder(run, "");
    ASSERT_TRUE(screen.running());
    setenv("LH_TEST_FRAME_DELAY_MS", kFrameDelayMs, 1);
    program = std::make_unique<LiveProgram>(
        run, std::vector<std::string>{"--no-dialog", "--windowed", "--mode", "320x240", "--samples", "0"}, screen.name());
    unsetenv("LH_TEST_FRAME_DELAY_MS");
    ASSERT_TRUE(program->waitForLog("starting demo now!", 120)) << program->logText() << program->standardError();
    ASSERT_TRUE(program->waitForLog("watching", 120));
    ASSERT_EQ(screen.xdotool("search --sync --name \"time =\" windowfocus --sync"), 0);
  }
  // Escape ends the run, with exit status 0, within a few frames.
  void escape() {
    const auto pressed = std::chrono::steady_clock::now();
    screen.xdotool("keydown Escape");
    ASSERT_TRUE(program->wait(120)) << "still running after Escape";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    // A queue worked off at one message a frame would take over 80 frames
    // (two minutes) here; every message of a frame at once takes two or three.
    EXPECT_LT(seconds, 40.0) << "Escape waited behind the queued keys";
    EXPECT_EQ(program->exitCode(), 0) << program->standardError();
  }

  TempFolder folder{"lh-authoring"};
  fs::path run = folder.path() / "run";
  PrivateDisplay screen{"1024x768x24"};
  std::unique_ptr<LiveProgram> program;
};

TEST_F(SlowProgram, EscapeBehindManyTappedKeysEndsTheRunAtOnce) {
  // 40 taps of Left are 80 messages, typed in far less than a frame.
  screen.xdotool("key --delay 1 --repeat 40 Left");
  escape();
  const std::string log = program->logText();
  EXPECT_EQ(occurrences(log, "demo stopped!"), 1);
  // Every frame is slow here: said once, with the step that took the time.
  // That is the test's pause, unless drawing the first frame took longer
  // still (a sanitizer build on a busy machine).
  EXPECT_EQ(occurrences(log, "slow frame: "), 1) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("slow frame: [0-9]+ ms, [0-9]+ ms of it in (the test's pause after "
                                                "the frame|drawing the scenes \\(the slowest: [a-z]+ [0-9]+ ms\\))\n")))
      << log;
}

TEST_F(SlowProgram, AScriptSavedWithItsEndAlreadyPassedHoldsTheDemoInsteadOfEndingIt) {
  const fs::path script = run / "data/script.txt";
  const std::string original = readFile(script);
  // The end time cut short, as a save caught between two pieces reads.
  std::string cut = original;
  const size_t at = cut.find("endtime = 200000");
  ASSERT_NE(at, std::string::npos);
  cut.replace(at, 16, "endtime = 1");
  save(script, cut);
  ASSERT_TRUE(program->waitForLog("holding the demo at its end (1 ms)", 120)) << program->logText();
  // The run goes on: the whole script saved after it is read and plays on.
  save(script, original);
  ASSERT_TRUE(program->waitForLog("the demo's end is at 200000 ms now: playing on", 120)) << program->logText();
  EXPECT_EQ(occurrences(program->logText(), "demo stopped!"), 0) << program->logText();
  escape();
}

}  // namespace
