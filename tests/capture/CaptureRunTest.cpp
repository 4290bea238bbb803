// The program's --capture on the shipped production: repeatable frames, a
// video with sound that ffprobe reads back, and failures that end the run
// loudly without leaving anything that looks like a result. The runs that
// render need a display (the tests run under xvfb-run).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include "CaptureTestSupport.h"
#include "support/LiveProgram.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using capturetest::probe;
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

// ffmpeg that cannot write the end of the video (its index) has been seen
// to exit with status 0; the capture must still fail, and an earlier video
// under the name stays as it was. The disk "fills up" a little before the
// size the same capture had without a limit, i.e. at the trailer.
TEST(CaptureRun, AFullDiskAtTheEndOfAVideoFailsTheCaptureAndKeepsTheEarlierVideo) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-capture"};
  const std::vector<std::string> args = {"--capture", "out.mp4", "--mode", "320x180", "--start", "20000",
                                         "--end", "21000", "--fps", "10", "--samples", "0", "--mute"};
  const auto first = runProgram(folder.path(), args);
  ASSERT_EQ(first.status, 0) << first.errors;
  const fs::path video = folder.path() / "out.mp4";
  const std::string earlier = readFile(video);
  ASSERT_GT(earlier.size(), 2000u);

  const auto full = runProgram(folder.path(), args, {}, static_cast<long>(earlier.size()) - 200);
  EXPECT_EQ(full.status, 1) << full.errors;
  const std::vector<std::string> said = lines(full.errors);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back().rfind("lumenhaven: capture failed: ", 0), 0u) << said.back();
  EXPECT_EQ(full.errors.find("captured "), std::string::npos) << full.errors;
  EXPECT_TRUE(readFile(video) == earlier) << "the earlier video was replaced";
  EXPECT_FALSE(fs::exists(folder.path() / "out.mp4.part"));
}

// One writer per output: a second capture into the same video or folder,
// started while the first runs, is refused with one line naming the first,
// and the first goes on to a whole result.
TEST(CaptureRun, ASecondCaptureIntoTheSameOutputIsRefusedAndTheFirstFinishes) {
  REQUIRE_DISPLAY();
  for (const char* output : {"out.mp4", "frames"}) {
    SCOPED_TRACE(output);
    TempFolder folder{"lh-capture"};
    std::error_code ignored;
    fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);
    const char* display = std::getenv("DISPLAY");
    LiveProgram first(folder.path(),
                      {"--capture", output, "--mode", "64x36", "--start", "20000", "--end", "23000", "--fps", "30",
                       "--samples", "0", "--mute"},
                      display ? display : "");
    ASSERT_TRUE(first.waitForLog("capturing ", 120)) << first.standardError();
    TempFolder other{"lh-capture"};
    const std::string shared = (folder.path() / output).string();
    const auto second = runProgram(other.path(), {"--capture", shared, "--mode", "64x36", "--start", "20000",
                                                  "--end", "21000", "--samples", "0"});
    EXPECT_EQ(second.status, 1) << second.errors;
    const std::vector<std::string> said = lines(second.errors);
    ASSERT_EQ(said.size(), 1u) << second.errors;
    EXPECT_EQ(said[0].rfind("lumenhaven: capture failed: " + shared + " is being written by another capture (process ", 0),
              0u)
        << said[0];

    ASSERT_TRUE(first.wait(300)) << "the first capture did not end";
    EXPECT_EQ(first.exitCode(), 0) << first.standardError();
    if (std::string(output) == "frames") {
      EXPECT_EQ(capturetest::filesIn(folder.path() / "frames").size(), 90u);
    } else {
      const std::string frames = probe(folder.path() / output, "-select_streams v:0 -count_frames -show_entries "
                                                               "stream=nb_read_frames -of default=nw=1");
      EXPECT_NE(frames.find("nb_read_frames=90"), std::string::npos) << frames;
    }
  }
}

// A FIFO where the capture writes a partial file would stop the capture
// for good (opening it waits for a reader); it is refused at once instead.
struct FifoCase {
  const char* what;
  const char* output;
  const char* fifo;     // made before the run
  const char* reason;   // in the one line
};

TEST(CaptureRun, AFifoAtAPartialNameIsRefusedInsteadOfHangingTheCapture) {
  REQUIRE_DISPLAY();
  const FifoCase cases[] = {
      {"the video's partial file", "out.mp4", "out.mp4.part", "out.mp4.part is not a regular file"},
      {"a frame's partial file", "frames", "frames/frame_000001.png.part", "frame_000001.png.part is not a regular file"},
  };
  for (const FifoCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-capture"};
    std::error_code ignored;
    fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);
    fs::create_directories((folder.path() / c.fifo).parent_path());
    ASSERT_EQ(mkfifo((folder.path() / c.fifo).c_str(), 0644), 0);
    const char* display = std::getenv("DISPLAY");
    LiveProgram program(folder.path(),
                        {"--capture", c.output, "--mode", "64x36", "--start", "20000", "--end", "20500", "--fps",
                         "10", "--samples", "0", "--mute"},
                        display ? display : "");
    ASSERT_TRUE(program.wait(120)) << "the capture hangs";
    EXPECT_EQ(program.exitCode(), 1) << program.standardError();
    const std::vector<std::string> said = lines(program.standardError());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind("lumenhaven: capture failed: ", 0), 0u) << said.back();
    EXPECT_NE(said.back().find(c.reason), std::string::npos) << said.back();
    EXPECT_FALSE(fs::exists(folder.path() / "out.mp4"));
    EXPECT_FALSE(fs::exists(folder.path() / "frames" / "frame_000000.png"));
  }
}

// What the production or the driver cannot give is refused before the first
// frame, with one line, instead of black frames and a success. (--frames
// keeps a run that wrongly renders such a range short.)
TEST(CaptureRun, RangesPastTheEndAndUnrenderableFramesFailWithOneLine) {
  REQUIRE_DISPLAY();
  const RefusedCapture cases[] = {
      {"an end past the production's end",
       {"--capture", "frames", "--mode", "64x36", "--start", "20000", "--end", "99999999", "--frames", "3",
        "--samples", "0"},
       {},
       "--end 99999999 is past the production's end (",
       "frames"},
      {"a start past the production's end",
       {"--capture", "frames", "--mode", "64x36", "--start", "99999000", "--end", "99999999", "--frames", "3",
        "--samples", "0"},
       {},
       "--start 99999000 is not before the production's end (",
       "frames"},
      {"a read-back that fails at frame 2",
       {"--capture", "out.mp4", "--mode", "64x36", "--start", "20000", "--end", "21000", "--fps", "10",
        "--samples", "0", "--mute"},
       {"LH_TEST_CAPTURE_READ_BACK_FAILS_AT=2"},
       "frame 2 could not be read back: GL_OUT_OF_MEMORY",
       "out.mp4"},
  };
  for (const RefusedCapture& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-capture"};
    const auto run = runProgram(folder.path(), c.args, c.environment);
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::vector<std::string> said = lines(run.errors);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind("lumenhaven: capture failed: ", 0), 0u) << said.back();
    EXPECT_NE(said.back().find(c.reason), std::string::npos) << said.back();
    EXPECT_EQ(run.errors.find("captured "), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(folder.path() / c.output));
    EXPECT_FALSE(fs::exists(folder.path() / (std::string(c.output) + ".part")));
  }
}

// Ctrl+C in a terminal reaches the program and its X server (one process
// group): the server may end first, and Xlib would then end the program
// from inside a drawing call. The capture still takes back its output and
// says why it stopped.
struct DisplayLossCase {
  const char* what;
  bool interrupted;  // SIGINT to the program as well as to the server
  const char* output;
  const char* reason;
};

TEST(CaptureRun, AnXServerThatGoesFirstStillLeavesNothingBehindAndAReason) {
  const DisplayLossCase cases[] = {
      {"the server ends alone, writing a video", false, "out.mp4",
       "lumenhaven: capture failed: the connection to the X display was lost after "},
      {"Ctrl+C to the program and its server, writing frames", true, "frames",
       "lumenhaven: capture failed: stopped by SIGINT after "},
      {"Ctrl+C to the program and its server, writing a video", true, "out.mp4",
       "lumenhaven: capture failed: stopped by SIGINT after "},
  };
  for (const DisplayLossCase& c : cases) {
    SCOPED_TRACE(c.what);
    capturetest::OwnXServer server;
    if (!server.running()) GTEST_SKIP() << "Xvfb cannot be started";
    TempFolder folder{"lh-capture"};
    std::error_code ignored;
    fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);
    LiveProgram program(folder.path(),
                        {"--capture", c.output, "--mode", "64x36", "--start", "20000", "--end", "200000", "--fps",
                         "30", "--samples", "0", "--mute"},
                        server.display());
    ASSERT_TRUE(program.waitForLog("capturing ", 120)) << program.standardError();
    // Mid-capture: once the progress line shows frames written.
    for (int waited = 0; program.standardError().find("frame ") == std::string::npos && waited < 1200; ++waited) {
      sleepMs(100);
    }
    ASSERT_NE(program.standardError().find("frame "), std::string::npos) << program.standardError();
    // As a terminal delivers Ctrl+C: to every process of the group at once.
    if (c.interrupted) program.sendSignal(SIGINT);
    server.stop(c.interrupted ? SIGINT : SIGTERM);
    ASSERT_TRUE(program.wait(60)) << "did not end after the display went";
    EXPECT_EQ(program.exitCode(), 1) << program.standardError();
    // The reason is said (Xlib may add its own line after it, from the
    // shut-down that follows the capture).
    const std::vector<std::string> said = lines(program.standardError());
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [&](const std::string& line) { return line.rfind(c.reason, 0) == 0; }))
        << program.standardError();
    EXPECT_FALSE(fs::exists(folder.path() / c.output));
    EXPECT_FALSE(fs::exists(folder.path() / (std::string(c.output) + ".part")));
  }
}

}  // namespace
