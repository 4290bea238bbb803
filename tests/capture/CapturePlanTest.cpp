// The arithmetic of a capture (which time each frame shows, how many frames
// a range has) and the ffmpeg command line, without GL or processes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CapturePlan.h"

namespace {

struct RangeCase {
  int start;
  int end;
  int fps;
  long frames;
};

TEST(CapturePlan, EveryFrameOfTheRangeAndNoMore) {
  const std::vector<RangeCase> cases = {
      {0, 5000, 30, 150},   // 33.3 ms apart, the last at 4966 ms
      {0, 1000, 60, 60},
      {0, 1000, 7, 7},      // the 7th would show 1000 ms, outside the range
      {0, 1001, 7, 8},
      {12000, 12001, 60, 1},
      {0, 0, 30, 0},
      {5000, 4000, 30, 0},
      {0, 222000, 60, 13320},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + " @" + std::to_string(c.fps));
    const long n = captureFrameCount(c.start, c.end, c.fps);
    EXPECT_EQ(n, c.frames);
    if (n > 0) {
      EXPECT_EQ(captureFrameTime(c.start, 0, c.fps), c.start);
      EXPECT_LT(captureFrameTime(c.start, n - 1, c.fps), c.end);
      EXPECT_GE(captureFrameTime(c.start, n, c.fps), c.end);
    }
  }
}

TEST(CapturePlan, FrameTimesRoundDownAndNeverDrift) {
  // 30 fps: 0, 33, 66, 100, 133... every third frame lands on the exact
  // millisecond again, however long the capture.
  const std::vector<int> expected = {0, 33, 66, 100, 133, 166, 200};
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(captureFrameTime(0, static_cast<long>(k), 30), expected[k]);
  EXPECT_EQ(captureFrameTime(500, 3 * 6000, 30), 500 + 600000);
  // k * 1000 passes 32 bits here.
  EXPECT_EQ(captureFrameTime(0, 3000000, 1000), 3000000);
}

struct PreRollCase {
  int start;
  int fps;
  long first;      // the pre-roll's first frame
  int firstTime;   // its demo time
  int secondTime;  // the next one's
};

TEST(CapturePlan, PreRollContinuesTheGridBackToTheStart) {
  const std::vector<PreRollCase> cases = {
      {0, 30, 0, 0, 33},
      {3000, 30, -90, 0, 33},      // the grid of a capture from 0
      {1033, 30, -30, 33, 66},     // 1033 - 1000 ms; rounding down keeps it on its own grid
      {1034, 30, -31, 0, 34},
      {20, 30, 0, 20, 53},         // nothing before the first frame fits
      {120000, 60, -7200, 0, 16},
      {1500, 2, -3, 0, 500},
  };
  for (const PreRollCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " @" + std::to_string(c.fps));
    EXPECT_EQ(capturePreRollFirstFrame(c.start, c.fps), c.first);
    EXPECT_EQ(captureFrameTime(c.start, c.first, c.fps), c.firstTime);
    EXPECT_EQ(captureFrameTime(c.start, c.first + 1, c.fps), c.secondTime);
    // Nothing before the production's start.
    EXPECT_LT(captureFrameTime(c.start, c.first - 1, c.fps), 0);
  }
}

TEST(CapturePlan, NegativeFramesRoundDownLikePositiveOnes) {
  // A capture from 1000 and one from 2000 (its frame 30) share one grid:
  // frame k of the first is frame k - 30 of the second, before 0 as well.
  for (long k = -30; k < 60; ++k) EXPECT_EQ(captureFrameTime(1000, k, 30), captureFrameTime(2000, k - 30, 30)) << k;
}

TEST(CapturePlan, PathDecidesBetweenFramesAndVideo) {
  const std::vector<std::pair<std::string, CaptureKind>> cases = {
      {"out.mp4", CaptureKind::Video},       {"/tmp/Demo.MKV", CaptureKind::Video},
      {"frames", CaptureKind::Frames},       {"frames/", CaptureKind::Frames},
      {"clip.mov", CaptureKind::Frames},     {"mp4", CaptureKind::Frames},
  };
  for (const auto& c : cases) EXPECT_EQ(captureKindFor(c.first), c.second) << c.first;
}

TEST(CapturePlan, FrameNamesSortInFrameOrder) {
  EXPECT_EQ(captureFrameName(0), "frame_000000.png");
  EXPECT_EQ(captureFrameName(149), "frame_000149.png");
  EXPECT_LT(captureFrameName(9), captureFrameName(10));
}

TEST(CapturePlan, OnlyFrameNamesMarkAnEarlierCapture) {
  const std::pair<const char*, bool> cases[] = {
      {"frame_000000.png", true},       {"frame_1234567.png", true},  {"frame_00000.png", false},
      {"frame_000000.png.part", false}, {"frame_00000a.png", false},  {"Frame_000000.png", false},
      {"notes.txt", false},             {".capture-probe", false},    {"frame_.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCaptureFrameName(c.first), c.second) << c.first;
  EXPECT_TRUE(isCaptureFrameName(captureFrameName(0)));
  EXPECT_TRUE(isCaptureFrameName(captureFrameName(12345678)));
}

VideoEncoding sampleEncoding() {
  VideoEncoding e;
  e.outputPath = "/videos/out.mp4.part";
  e.width = 1280;
  e.height = 720;
  e.fps = 30;
  e.audioPath = "/demo/data/audio/lumenhaven.ogg";
  e.audioStartMs = 1500;
  e.audioLengthMs = 5000;
  return e;
}

// The value that follows `option` in the list; empty when it is missing.
std::string after(const std::vector<std::string>& args, const std::string& option, size_t from = 0) {
  const auto it = std::find(args.begin() + static_cast<long>(from), args.end(), option);
  return it == args.end() || it + 1 == args.end() ? std::string() : *(it + 1);
}

TEST(CapturePlan, FfmpegReadsRawFramesAndTheMusicCutToTheRange) {
  const std::vector<std::string> args = ffmpegArguments(sampleEncoding());
  EXPECT_EQ(after(args, "-f"), "rawvideo");
  EXPECT_EQ(after(args, "-pix_fmt"), "rgb24");
  EXPECT_EQ(after(args, "-s"), "1280x720");
  EXPECT_EQ(after(args, "-framerate"), "30");
  EXPECT_EQ(after(args, "-ss"), "1.500");
  EXPECT_EQ(after(args, "-t"), "5.000");
  EXPECT_EQ(after(args, "-c:v"), "libx264");
  EXPECT_EQ(after(args, "-crf"), "23");
  EXPECT_EQ(after(args, "-c:a"), "aac");
  EXPECT_EQ(after(args, "-movflags"), "+faststart");
  // The cut belongs to the music input: -ss and -t come before its -i.
  const auto ss = std::find(args.begin(), args.end(), "-ss");
  const auto music = std::find(args.begin(), args.end(), "file:/demo/data/audio/lumenhaven.ogg");
  ASSERT_NE(music, args.end());
  EXPECT_LT(ss, music);
  EXPECT_EQ(*(music - 1), "-i");
  EXPECT_EQ(args.back(), "file:/videos/out.mp4.part");
  // The output video is yuv420p, after the input's rgb24.
  const auto firstPixFmt = std::find(args.begin(), args.end(), "-pix_fmt");
  EXPECT_EQ(after(args, "-pix_fmt", static_cast<size_t>(firstPixFmt - args.begin()) + 1), "yuv420p");
}

TEST(CapturePlan, SilentVideoHasNoMusicInputAndMatroskaNoFaststart) {
  VideoEncoding e = sampleEncoding();
  e.crf = 0;
  EXPECT_EQ(after(ffmpegArguments(e), "-crf"), "0");
  e.audioPath.clear();
  e.matroska = true;
  const std::vector<std::string> args = ffmpegArguments(e);
  EXPECT_EQ(std::count(args.begin(), args.end(), "-i"), 1);
  EXPECT_EQ(std::count(args.begin(), args.end(), "-map"), 1);
  EXPECT_EQ(std::find(args.begin(), args.end(), "-movflags"), args.end());
  EXPECT_EQ(args[args.size() - 2], "matroska");
}

TEST(CapturePlan, AnOutputNameCanNeitherPassForAnOptionNorPickAProtocol) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/v/-y.mp4", "file:/v/-y.mp4"},
      {"/v/a b; rm -rf ~.mp4", "file:/v/a b; rm -rf ~.mp4"},
      {"/v/../w/./c.mp4", "file:/w/c.mp4"},
  };
  for (const auto& c : cases) EXPECT_EQ(ffmpegFileArgument(c.first), c.second);
  // A relative name, even one that looks like an option or a protocol,
  // becomes an absolute file name.
  for (const std::string name : {"-i.mp4", "http://host/x.mp4", "pipe:1.mp4"}) {
    const std::string arg = ffmpegFileArgument(name);
    EXPECT_EQ(arg.rfind("file:/", 0), 0u) << arg;
    VideoEncoding e = sampleEncoding();
    e.outputPath = name;
    EXPECT_EQ(ffmpegArguments(e).back(), arg);
  }
}

TEST(CapturePlan, ReadBackIsTurnedUprightAndLosesAlpha) {
  // Two rows of two pixels, bottom row first as GL reads them.
  const uint8_t rgba[] = {1, 2, 3, 255, 4, 5, 6, 255,       // bottom
                          7, 8, 9, 0,   10, 11, 12, 128};   // top
  uint8_t rgb[12] = {};
  flipRgbaToRgb(rgba, 2, 2, rgb);
  const uint8_t expected[] = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(std::equal(rgb, rgb + 12, expected));
}

TEST(CapturePlan, ProgressTellsTheTimeLeft) {
  EXPECT_EQ(captureProgressText(30, 150, 30.0), "frame 30 of 150, 30.0 fps, 4 s left");
  EXPECT_EQ(captureProgressText(0, 150, 0.0), "frame 0 of 150");
  EXPECT_EQ(captureSummaryText(150, 0, 5000, 30, 10.0, "out.mp4", 3 * 1024 * 1024 / 2),
            "captured 150 frames (0-5000 ms at 30 fps) in 10.0 s (15.0 fps): out.mp4, 1.5 MB");
}

}  // namespace
