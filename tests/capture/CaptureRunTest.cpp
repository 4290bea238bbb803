// The program's --capture on the shipped production: repeatable frames, a
// video with sound that ffprobe reads back, and failures that end the run
// loudly without leaving anything that looks like a result. The runs that
// render need a display (the tests run under xvfb-run).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>

#include "CaptureTestSupport.h"
#include "support/LiveProgram.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using capturetest::runProgram;

#define REQUIRE_DISPLAY()                                                      \
  if (!capturetest::displayAvailable()) GTEST_SKIP() << "no X display (run under xvfb-run)"

// The lines of a text, without empty ones.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::string captureName(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", k);
  return name;
}

// Runs ffprobe on a file and returns what it printed.
std::string probe(const fs::path& file, const std::string& options) {
  const std::string command = "ffprobe -v error " + options + " '" + file.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

TEST(CaptureRun, TwoCapturesOfTheSameRangeGiveTheSameFrames) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-capture"};
  // 120.0-120.4 s: the main scene with the beam storm, particles and
  // camera cuts, where anything timed by the machine would show.
  const std::vector<std::string> range = {"--mode", "160x90", "--start", "120000", "--end", "120400",
                                          "--fps", "10", "--samples", "0"};
  std::vector<std::string> first = {"--capture", "one"};
  first.insert(first.end(), range.begin(), range.end());
  std::vector<std::string> second = {"--capture", "two"};
  second.insert(second.end(), range.begin(), range.end());
  const auto run1 = runProgram(folder.path(), first);
  ASSERT_EQ(run1.status, 0) << run1.errors;
  const auto run2 = runProgram(folder.path(), second);
  ASSERT_EQ(run2.status, 0) << run2.errors;

  const std::vector<std::string> expected = {"frame_000000.png", "frame_000001.png", "frame_000002.png",
                                             "frame_000003.png"};
  ASSERT_EQ(capturetest::filesIn(folder.path() / "one"), expected);
  ASSERT_EQ(capturetest::filesIn(folder.path() / "two"), expected);
  for (const std::string& name : expected) {
    const std::string a = readFile(folder.path() / "one" / name);
    EXPECT_GT(a.size(), 100u) << name;
    EXPECT_TRUE(a == readFile(folder.path() / "two" / name)) << name << " differs";
  }
  // The frames are of the moving demo, not one picture four times.
  EXPECT_NE(readFile(folder.path() / "one" / expected[0]),
            readFile(folder.path() / "one" / expected[3]));
  // The summary names the output.
  EXPECT_NE(run1.errors.find("captured 4 frames (120000-120400 ms at 10 fps)"), std::string::npos) << run1.errors;
}

TEST(CaptureRun, FiveSecondsAt30FpsMakeAVideoWith150FramesAndFiveSecondsOfSound) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-capture"};
  const auto run = runProgram(folder.path(), {"--capture", "out.mp4", "--mode", "320x240", "--start", "0",
                                              "--end", "5000", "--fps", "30", "--samples", "0"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const fs::path video = folder.path() / "out.mp4";
  ASSERT_TRUE(fs::exists(video)) << run.errors;
  EXPECT_FALSE(fs::exists(folder.path() / "out.mp4.part"));

  const std::string frames = probe(video, "-select_streams v:0 -count_frames -show_entries "
                                          "stream=nb_read_frames,width,height,codec_name,pix_fmt -of default=nw=1");
  EXPECT_NE(frames.find("nb_read_frames=150"), std::string::npos) << frames;
  EXPECT_NE(frames.find("width=320"), std::string::npos) << frames;
  EXPECT_NE(frames.find("height=240"), std::string::npos) << frames;
  EXPECT_NE(frames.find("codec_name=h264"), std::string::npos) << frames;
  EXPECT_NE(frames.find("pix_fmt=yuv420p"), std::string::npos) << frames;

  const std::string audio = probe(video, "-select_streams a:0 -show_entries stream=duration -of csv=p=0");
  ASSERT_FALSE(audio.empty()) << "no audio stream";
  const double seconds = std::stod(audio);
  EXPECT_NEAR(seconds, 5.0, 0.1) << audio;

  // faststart: the index comes before the media data.
  const std::string head = readFile(video).substr(0, 4096);
  const size_t moov = head.find("moov");
  ASSERT_NE(moov, std::string::npos) << "the index is not at the front";
  const size_t mdat = head.find("mdat");
  EXPECT_TRUE(mdat == std::string::npos || moov < mdat);
}

struct RefusedCapture {
  const char* what;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  const char* reason;  // expected in the one line
  const char* output;  // must not exist afterwards
};

TEST(CaptureRun, FailuresEndTheRunWithOneLineAndLeaveNoResult) {
  TempFolder folder{"lh-capture"};
  std::ofstream(folder.path() / "plain") << "a file where a folder would be";
  const std::vector<RefusedCapture> cases = {
      {"ffmpeg missing", {"--capture", "out.mp4"}, {"PATH=/nonexistent"}, "ffmpeg", "out.mp4"},
      {"video into an unwritable folder", {"--capture", "plain/out.mp4"}, {}, "Not a directory", "plain/out.mp4"},
      {"frames into an unwritable folder", {"--capture", "plain/frames"}, {}, "plain/frames", "plain/frames"},
      {"odd size for a video", {"--capture", "odd.mkv", "--mode", "321x240"}, {}, "even", "odd.mkv"},
  };
  for (const RefusedCapture& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = runProgram(folder.path(), c.args, c.environment);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, -1) << "did not exit normally";
    const std::vector<std::string> said = lines(run.errors);
    ASSERT_EQ(said.size(), 1u) << run.errors;
    EXPECT_EQ(said[0].rfind("lumenhaven: capture failed: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
    EXPECT_FALSE(fs::exists(folder.path() / c.output));
    EXPECT_FALSE(fs::exists(folder.path() / (std::string(c.output) + ".part")));
  }
}

TEST(CaptureRun, AnFfmpegThatStopsEarlyFailsTheRunAndLeavesNoVideo) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-capture"};
  // Stands in for ffmpeg on a full disk: takes one frame, complains, exits.
  fs::create_directory(folder.path() / "bin");
  const fs::path fake = folder.path() / "bin" / "ffmpeg";
  std::ofstream(fake) << "#!/bin/sh\nhead -c 12288 > /dev/null\necho 'av_interleaved_write_frame(): No space left on device' >&2\nexit 1\n";
  fs::permissions(fake, fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  const auto run = runProgram(folder.path(),
                              {"--capture", "out.mp4", "--mode", "64x48", "--start", "20000", "--end", "30000",
                               "--fps", "30", "--samples", "0"},
                              {"PATH=" + (folder.path() / "bin").string() + ":" + (path ? path : "")});
  EXPECT_EQ(run.status, 1) << run.errors;
  const std::vector<std::string> said = lines(run.errors);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().rfind("lumenhaven: capture failed: ffmpeg stopped before the last frame", 0), 0u)
      << said.back();
  EXPECT_NE(said.back().find("No space left on device"), std::string::npos) << said.back();
  EXPECT_EQ(run.errors.find("captured "), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(folder.path() / "out.mp4"));
  EXPECT_FALSE(fs::exists(folder.path() / "out.mp4.part"));
}

TEST(CaptureRun, AFolderWithAnEarlierCaptureIsReplacedOnlyWhenAsked) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-capture"};
  const fs::path frames = folder.path() / "frames";
  fs::create_directory(frames);
  for (int k = 0; k < 5; ++k) std::ofstream(frames / captureName(k)) << "earlier frame " << k;
  const std::vector<std::string> range = {"--capture", "frames", "--mode", "64x48", "--start", "20000",
                                          "--end", "20300", "--fps", "10", "--samples", "0"};

  const auto refused = runProgram(folder.path(), range);
  EXPECT_EQ(refused.status, 1) << refused.errors;
  const std::vector<std::string> said = lines(refused.errors);
  ASSERT_EQ(said.size(), 1u) << refused.errors;
  EXPECT_EQ(said[0].rfind("lumenhaven: capture failed: frames already holds 5 frames of an earlier capture", 0), 0u)
      << said[0];
  EXPECT_EQ(capturetest::filesIn(frames).size(), 5u);
  EXPECT_EQ(readFile(frames / captureName(4)), "earlier frame 4");

  std::vector<std::string> replacing = range;
  replacing.push_back("--replace");
  const auto replaced = runProgram(folder.path(), replacing);
  ASSERT_EQ(replaced.status, 0) << replaced.errors;
  EXPECT_EQ(capturetest::filesIn(frames),
            (std::vector<std::string>{"frame_000000.png", "frame_000001.png", "frame_000002.png"}));
  EXPECT_GT(readFile(frames / captureName(0)).size(), 100u);
}

// A capture stopped by a signal ends as a failed capture: one line saying
// so, status 1, and nothing of its own left behind.
struct SignalCase {
  const char* what;
  int signal;
  const char* output;
  bool earlierCapture;  // the output folder holds frames of an earlier capture (--replace)
};

TEST(CaptureRun, ASignalMidCaptureLeavesNothingBehind) {
  REQUIRE_DISPLAY();
  const SignalCase cases[] = {
      {"Ctrl+C into a new folder", SIGINT, "frames", false},
      {"terminated while writing a video", SIGTERM, "out.mp4", false},
      {"Ctrl+C while replacing an earlier capture", SIGINT, "frames", true},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-capture"};
    std::error_code ignored;
    fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);
    const fs::path output = folder.path() / c.output;
    if (c.earlierCapture) {
      fs::create_directory(output);
      for (int k = 0; k < 3; ++k) std::ofstream(output / captureName(k)) << "earlier frame " << k;
    }
    std::vector<std::string> args = {"--capture", c.output, "--mode", "64x48", "--start", "20000",
                                     "--end", "200000", "--fps", "30", "--samples", "0"};
    if (c.earlierCapture) args.push_back("--replace");
    const char* display = std::getenv("DISPLAY");
    LiveProgram program(folder.path(), args, display ? display : "");
    // The capture has begun once it says so in the log; a moment later
    // frames are being written.
    ASSERT_TRUE(program.waitForLog("capturing ", 120)) << program.standardError();
    sleepMs(1500);
    program.sendSignal(c.signal);
    ASSERT_TRUE(program.wait(60)) << "did not end after the signal";
    EXPECT_EQ(program.exitCode(), 1) << program.standardError();
    const std::vector<std::string> said = lines(program.standardError());
    ASSERT_FALSE(said.empty());
    const std::string expected = std::string("lumenhaven: capture failed: stopped by ") +
                                 (c.signal == SIGINT ? "SIGINT" : "SIGTERM") + " after ";
    EXPECT_EQ(said.back().rfind(expected, 0), 0u) << said.back();
    EXPECT_NE(program.logText().find(expected.substr(12)), std::string::npos) << program.logText();
    if (c.earlierCapture) {
      EXPECT_EQ(capturetest::filesIn(output),
                (std::vector<std::string>{"frame_000000.png", "frame_000001.png", "frame_000002.png"}));
      EXPECT_EQ(readFile(output / captureName(2)), "earlier frame 2");
    } else {
      EXPECT_FALSE(fs::exists(output)) << capturetest::filesIn(output).size() << " files left";
    }
    EXPECT_FALSE(fs::exists(folder.path() / (std::string(c.output) + ".part")));
  }
}

}  // namespace
