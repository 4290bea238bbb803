// A capture of any range gives the same frames as the same moments of a
// capture from the production's start, and an interrupted capture resumed
// with --resume gives the folder an uninterrupted one gives. The runs need
// a display (the tests run under xvfb-run).

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CaptureTestSupport.h"
#include "app/CapturePlan.h"
#include "support/LiveProgram.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using capturetest::runProgram;

#define REQUIRE_DISPLAY()                                                      \
  if (!capturetest::displayAvailable()) GTEST_SKIP() << "no X display (run under xvfb-run)"

std::vector<std::string> captureArgs(const std::string& output, int startMs, int endMs) {
  // 30 fps: frames 33 or 34 ms apart, so the fixed 10 ms ticks keep a
  // remainder that changes from frame to frame.
  return {"--capture", output, "--mode", "320x180", "--fps", "30", "--samples", "0",
          "--start", std::to_string(startMs), "--end", std::to_string(endMs)};
}

// Frames [from, from + count) of one folder against [0, count) of another.
void expectSameFrames(const fs::path& whole, long from, const fs::path& part, long count) {
  long differing = 0;
  for (long k = 0; k < count; ++k) {
    const std::string expected = readFile(whole / captureFrameName(from + k));
    const std::string actual = readFile(part / captureFrameName(k));
    ASSERT_GT(expected.size(), 100u) << captureFrameName(from + k);
    if (expected != actual) {
      if (differing == 0) ADD_FAILURE() << "first difference: " << captureFrameName(k) << " of " << part;
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "frames differ";
}

// How many frames from frame_000000.png on are there without a gap.
long framesWithoutGap(const fs::path& folder) {
  long k = 0;
  while (fs::is_regular_file(folder / captureFrameName(k))) ++k;
  return k;
}

struct RangeCase {
  const char* what;
  int earlierStartMs;
  int laterStartMs;
  int endMs;
  long offset;  // the later capture's first frame among the earlier one's
};

TEST(CaptureRange, ALaterStartGivesTheSameFramesAsAnEarlierOne) {
  REQUIRE_DISPLAY();
  const RangeCase cases[] = {
      // The title ends and the main scene starts at 16 s: particles, ley
      // lines and camera drift build up tick by tick from there, and both
      // captures first run the updates from the production's start.
      {"17-20 s against 14-20 s", 14000, 17000, 20000, 90},
      // A start off the whole-millisecond frames of a capture from 0: the
      // capture's own grid, continued back to 0, is what both share.
      {"16033-19000 ms against 15033-19000 ms", 15033, 16033, 19000, 30},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-range"};
    const auto earlier = runProgram(folder.path(), captureArgs("earlier", c.earlierStartMs, c.endMs));
    ASSERT_EQ(earlier.status, 0) << earlier.errors;
    const auto later = runProgram(folder.path(), captureArgs("later", c.laterStartMs, c.endMs));
    ASSERT_EQ(later.status, 0) << later.errors;
    const long total = static_cast<long>(capturetest::filesIn(folder.path() / "earlier").size());
    const long count = static_cast<long>(capturetest::filesIn(folder.path() / "later").size());
    ASSERT_EQ(count, total - c.offset);
    expectSameFrames(folder.path() / "earlier", c.offset, folder.path() / "later", count);
  }
}

TEST(CaptureRange, AResumedCaptureMatchesAnUninterruptedOne) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-range"};
  std::error_code ignored;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);
  const auto whole = runProgram(folder.path(), captureArgs("whole", 17000, 19000));
  ASSERT_EQ(whole.status, 0) << whole.errors;
  const std::vector<std::string> expected = capturetest::filesIn(folder.path() / "whole");
  ASSERT_EQ(expected.size(), 60u);

  // Killed outright once some frames are there: no clean-up runs, so the
  // folder holds complete frames and perhaps one half-written file.
  const fs::path resumed = folder.path() / "resumed";
  {
    const char* display = std::getenv("DISPLAY");
    LiveProgram program(folder.path(), captureArgs("resumed", 17000, 19000), display ? display : "");
    bool some = false;
    for (int i = 0; i < 1200 && !some; ++i) {
      some = fs::exists(resumed / captureFrameName(12));
      if (!some) sleepMs(50);
    }
    ASSERT_TRUE(some) << program.standardError();
    program.sendSignal(SIGKILL);
    ASSERT_TRUE(program.wait(30));
  }
  const long kept = framesWithoutGap(resumed);
  ASSERT_GE(kept, 13);
  ASSERT_LT(kept, 60) << "the capture ended before it was killed";

  std::vector<std::string> args = captureArgs("resumed", 17000, 19000);
  args.push_back("--resume");
  const auto resume = runProgram(folder.path(), args);
  ASSERT_EQ(resume.status, 0) << resume.errors;
  EXPECT_NE(resume.errors.find("resuming at " + captureFrameName(kept)), std::string::npos) << resume.errors;
  EXPECT_EQ(capturetest::filesIn(resumed), expected);
  expectSameFrames(folder.path() / "whole", 0, resumed, 60);

  // Resuming a complete capture renders nothing and succeeds.
  const auto again = runProgram(folder.path(), args);
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(capturetest::filesIn(resumed), expected);
}

// --resume continues only the capture that made the frames: another range,
// mode, rate or look is refused with one line, and the frames stay.
struct OtherCapture {
  const char* what;
  std::vector<std::string> args;
  const char* difference;  // in the line
};

TEST(CaptureRange, AResumeWithOtherSettingsIsRefusedAndTheFramesStay) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-range"};
  const std::vector<std::string> base = {"--capture", "frames", "--samples", "0", "--resume"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), base.begin(), base.end());
    return more;
  };
  const auto made = runProgram(folder.path(), with({"--mode", "64x36", "--fps", "10", "--start", "20000",
                                                    "--end", "20500"}));
  ASSERT_EQ(made.status, 0) << made.errors;
  const std::vector<std::string> frames = capturetest::filesIn(folder.path() / "frames");
  ASSERT_EQ(frames.size(), 5u);
  ASSERT_TRUE(fs::exists(folder.path() / "frames" / kCaptureRecordName));
  const std::string first = readFile(folder.path() / "frames" / captureFrameName(0));

  const OtherCapture cases[] = {
      {"another frame rate", {"--mode", "64x36", "--fps", "20", "--start", "20000", "--end", "20500"},
       "fps 10, not 20"},
      {"another mode", {"--mode", "96x54", "--fps", "10", "--start", "20000", "--end", "20500"},
       "mode 64x36, not 96x54"},
      {"another start", {"--mode", "64x36", "--fps", "10", "--start", "20100", "--end", "20500"},
       "start 20000, not 20100"},
      {"another end", {"--mode", "64x36", "--fps", "10", "--start", "20000", "--end", "20600"},
       "end 20500, not 20600"},
      {"sharp", {"--mode", "64x36", "--fps", "10", "--start", "20000", "--end", "20500", "--sharp"},
       "sharp 0, not 1"},
  };
  for (const OtherCapture& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runProgram(folder.path(), with(c.args));
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::vector<std::string> said = splitLines(run.errors);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind("lumenhaven: capture failed: frames holds frames of another capture (", 0), 0u)
        << said.back();
    EXPECT_NE(said.back().find(c.difference), std::string::npos) << said.back();
    EXPECT_EQ(capturetest::filesIn(folder.path() / "frames"), frames);
    EXPECT_EQ(readFile(folder.path() / "frames" / captureFrameName(0)), first);
  }

  // Frames nobody recorded the settings of cannot be told apart either.
  fs::remove(folder.path() / "frames" / kCaptureRecordName);
  const auto unrecorded =
      runProgram(folder.path(), with({"--mode", "64x36", "--fps", "10", "--start", "20000", "--end", "20500"}));
  EXPECT_EQ(unrecorded.status, 1) << unrecorded.errors;
  EXPECT_NE(unrecorded.errors.find("without a record of what they show"), std::string::npos) << unrecorded.errors;
  EXPECT_EQ(capturetest::filesIn(folder.path() / "frames"), frames);
}

// A frame counts as done only when it is a whole picture of the capture's
// size; an emptied, cut or damaged one (what a machine that went down may
// leave) is rendered again.
struct DamagedFrame {
  const char* what;
  std::function<void(const fs::path&)> damage;
};

TEST(CaptureRange, AResumeRendersAgainFromTheFirstFrameThatIsNotWhole) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-range"};
  const std::vector<std::string> args = {"--capture", "frames", "--mode", "64x36", "--fps", "10", "--samples",
                                         "0", "--start", "20000", "--end", "20600", "--resume"};
  const auto made = runProgram(folder.path(), args);
  ASSERT_EQ(made.status, 0) << made.errors;
  const fs::path third = folder.path() / "frames" / captureFrameName(2);
  const std::string whole = readFile(third);
  ASSERT_GT(whole.size(), 100u);
  const DamagedFrame cases[] = {
      {"emptied", [](const fs::path& file) { std::ofstream(file, std::ios::trunc); }},
      {"cut short", [&](const fs::path& file) { std::ofstream(file, std::ios::trunc) << whole.substr(0, whole.size() / 2); }},
      {"zeros in the middle",
       [&](const fs::path& file) {
         std::string bytes = whole;
         for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 16; ++i) bytes[i] = '\0';
         std::ofstream(file, std::ios::trunc | std::ios::binary) << bytes;
       }},
  };
  for (const DamagedFrame& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage(third);
    const auto resumed = runProgram(folder.path(), args);
    ASSERT_EQ(resumed.status, 0) << resumed.errors;
    EXPECT_NE(resumed.errors.find("resuming at " + captureFrameName(2)), std::string::npos) << resumed.errors;
    EXPECT_TRUE(readFile(third) == whole) << "the frame was not rendered again";
  }
}

}  // namespace
