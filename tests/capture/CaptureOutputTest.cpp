// The outputs of a capture fed with made-up frames: PNG folders, the video
// sink with stand-in ffmpeg programs that fail the way the real one does,
// and the writer thread between the render loop and a sink.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureTestSupport.h"
#include "platform/CaptureIO.h"
#include "platform/ImageDecoder.h"
#include "app/CaptureOutput.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

// A top-down RGB frame whose pixels tell their position and the frame.
std::vector<uint8_t> patternFrame(int width, int height, int seed) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 7 + seed);
      p[1] = static_cast<uint8_t>(y * 11);
      p[2] = static_cast<uint8_t>(seed * 5);
    }
  return rgb;
}

// A stand-in for ffmpeg: a shell script put first in a folder.
std::string fakeProgram(const fs::path& folder, const std::string& body) {
  const fs::path path = folder / "ffmpeg";
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

TEST(CapturePng, FramesDecodeToThePicturesGivenAndEncodeTheSameEveryTime) {
  TempFolder folder{"lh-capture"};
  const int w = 37, h = 21;  // odd sizes catch row-stride mistakes
  PngFolderSink sink((folder.path() / "frames").string(), w, h);
  std::string error;
  ASSERT_TRUE(sink.open(error)) << error;
  for (int k = 0; k < 3; ++k) {
    const std::vector<uint8_t> frame = patternFrame(w, h, k);
    ASSERT_TRUE(sink.write(k, frame.data(), error)) << error;
  }
  ASSERT_TRUE(sink.finish(error)) << error;
  EXPECT_EQ(capturetest::filesIn(folder.path() / "frames"),
            (std::vector<std::string>{"frame_000000.png", "frame_000001.png", "frame_000002.png"}));

  for (int k = 0; k < 3; ++k) {
    const std::string bytes = readFile(folder.path() / "frames" / captureFrameName(k));
    platform::DecodedPixels decoded;
    ASSERT_TRUE(platform::decodeImage(bytes, 3, decoded, error)) << error;
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    const std::vector<uint8_t> frame = patternFrame(w, h, k);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), decoded.pixels.begin())) << "frame " << k;
  }

  std::vector<uint8_t> first, second;
  const std::vector<uint8_t> frame = patternFrame(w, h, 9);
  ASSERT_TRUE(platform::encodePng(frame.data(), w, h, 1, first, error));
  ASSERT_TRUE(platform::encodePng(frame.data(), w, h, 1, second, error));
  EXPECT_EQ(first, second);
}

// Every compression level gives back the exact pixels: the stored rows of
// level 0, the fast run-length levels and the full match search, on a
// picture one pixel wide (nothing to the left of any pixel), one row high,
// and noise that does not compress at all.
TEST(CapturePng, EveryLevelDecodesToTheExactPixels) {
  struct Picture {
    const char* what;
    int width, height;
    std::vector<uint8_t> rgb;
  };
  std::vector<uint8_t> noise(static_cast<size_t>(97) * 61 * 3);
  uint32_t state = 12345;
  for (uint8_t& v : noise) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 24);
  }
  const std::vector<Picture> pictures = {
      {"pattern", 37, 21, patternFrame(37, 21, 3)},
      {"one pixel wide", 1, 9, patternFrame(1, 9, 4)},
      {"one row", 50, 1, patternFrame(50, 1, 5)},
      {"noise", 97, 61, noise},
  };
  for (const Picture& picture : pictures) {
    for (int level : {0, 1, 3, 6, 9}) {
      std::vector<uint8_t> png;
      std::string error;
      ASSERT_TRUE(platform::encodePng(picture.rgb.data(), picture.width, picture.height, level, png, error))
          << picture.what << " level " << level << ": " << error;
      platform::DecodedPixels decoded;
      const std::string bytes(png.begin(), png.end());
      ASSERT_TRUE(platform::decodeImage(bytes, 3, decoded, error)) << picture.what << " level " << level << ": " << error;
      EXPECT_EQ(decoded.width, picture.width) << picture.what;
      EXPECT_EQ(decoded.height, picture.height) << picture.what;
      EXPECT_TRUE(decoded.pixels.size() == picture.rgb.size() &&
                  std::equal(picture.rgb.begin(), picture.rgb.end(), decoded.pixels.begin()))
          << picture.what << " level " << level;
    }
  }
}

TEST(CapturePng, AFolderThatCannotBeMadeIsRefusedWithTheReason) {
  TempFolder folder{"lh-capture"};
  std::ofstream(folder.path() / "plain") << "a file, not a folder";
  const std::vector<fs::path> paths = {folder.path() / "plain", folder.path() / "plain" / "frames"};
  for (const fs::path& path : paths) {
    PngFolderSink sink(path.string(), 4, 4);
    std::string error;
    EXPECT_FALSE(sink.open(error)) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_EQ(capturetest::filesIn(folder.path()), std::vector<std::string>{"plain"});
}

TEST(CapturePng, AnAbandonedCaptureTakesBackItsFrames) {
  TempFolder folder{"lh-capture"};
  std::ofstream(folder.path() / "notes.txt") << "the user's own file";
  PngFolderSink sink(folder.path().string(), 8, 8);
  std::string error;
  ASSERT_TRUE(sink.open(error)) << error;
  const std::vector<uint8_t> frame = patternFrame(8, 8, 1);
  ASSERT_TRUE(sink.write(0, frame.data(), error));
  ASSERT_TRUE(sink.write(1, frame.data(), error));
  sink.abandon();
  EXPECT_EQ(capturetest::filesIn(folder.path()), std::vector<std::string>{"notes.txt"});
}

// A folder holding an earlier capture's frames: what a new capture into it
// may do, and what is there afterwards.
struct OverEarlierCase {
  const char* what;
  bool replace;
  int newFrames;
  bool finish;                           // false: the capture fails and is abandoned
  bool opens;
  std::vector<std::string> files;        // the folder afterwards, hidden names included
  bool newContent;                       // frame_000000.png is the new capture's
};

TEST(CapturePng, AnEarlierCaptureSurvivesUntilAReplacingOneHasSucceeded) {
  const std::vector<std::string> earlier = {"frame_000000.png", "frame_000001.png", "frame_000002.png",
                                            "frame_000003.png", "notes.txt"};
  const std::vector<OverEarlierCase> cases = {
      {"refused without replacing", false, 2, true, false, earlier, false},
      {"a replacing capture that fails", true, 2, false, true, earlier, false},
      {"a shorter replacing capture that succeeds", true, 2, true, true,
       {"frame_000000.png", "frame_000001.png", "notes.txt"}, true},
      {"a longer replacing capture that succeeds", true, 5, true, true,
       {"frame_000000.png", "frame_000001.png", "frame_000002.png", "frame_000003.png", "frame_000004.png",
        "notes.txt"},
       true},
  };
  for (const OverEarlierCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-capture"};
    for (int k = 0; k < 4; ++k) std::ofstream(folder.path() / captureFrameName(k)) << "earlier frame " << k;
    std::ofstream(folder.path() / "notes.txt") << "the user's own file";

    PngFolderSink sink(folder.path().string(), 8, 8, c.replace);
    std::string error;
    ASSERT_EQ(sink.open(error), c.opens) << error;
    if (!c.opens) {
      EXPECT_NE(error.find(folder.path().string() + " already holds 4 frames of an earlier capture"),
                std::string::npos)
          << error;
      EXPECT_NE(error.find("--replace"), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    } else {
      const std::vector<uint8_t> frame = patternFrame(8, 8, 1);
      for (int k = 0; k < c.newFrames; ++k) ASSERT_TRUE(sink.write(k, frame.data(), error)) << error;
      // Until it has finished, the earlier frames are all there.
      EXPECT_EQ(readFile(folder.path() / "frame_000001.png"), "earlier frame 1");
      if (c.finish) {
        ASSERT_TRUE(sink.finish(error)) << error;
      } else {
        sink.abandon();
      }
    }
    EXPECT_EQ(capturetest::filesIn(folder.path()), c.files);
    const std::string first = readFile(folder.path() / "frame_000000.png");
    EXPECT_EQ(first == "earlier frame 0", !c.newContent);
    EXPECT_EQ(readFile(folder.path() / "notes.txt"), "the user's own file");
  }
}

TEST(CapturePng, AnAbandonedCaptureRemovesTheFolderItMade) {
  TempFolder folder{"lh-capture"};
  PngFolderSink sink((folder.path() / "new" / "frames").string(), 8, 8);
  std::string error;
  ASSERT_TRUE(sink.open(error)) << error;
  const std::vector<uint8_t> frame = patternFrame(8, 8, 1);
  ASSERT_TRUE(sink.write(0, frame.data(), error));
  sink.abandon();
  EXPECT_FALSE(fs::exists(folder.path() / "new" / "frames"));
}

TEST(CaptureFiles, AFullDiskIsAFailureWithItsReason) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string error;
  const std::vector<char> data(4096, 'x');
  EXPECT_FALSE(platform::writeAll(fd, data.data(), data.size(), error));
  ::close(fd);
  EXPECT_EQ(error, "No space left on device");
}

TEST(CaptureFiles, ReplacingWritesUnderThePartialNameFirst) {
  TempFolder folder{"lh-capture"};
  const fs::path target = folder.path() / "frame.png";
  std::ofstream(target) << "old";
  std::string error;
  ASSERT_TRUE(platform::writeFileReplacing(target.string(), "new", 3, error)) << error;
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(capturetest::filesIn(folder.path()), std::vector<std::string>{"frame.png"});
  // A folder in the way of the final name: nothing is left behind.
  fs::create_directory(folder.path() / "taken");
  fs::create_directory(folder.path() / "taken" / "inner");
  EXPECT_FALSE(platform::writeFileReplacing((folder.path() / "taken").string(), "x", 1, error));
  EXPECT_FALSE(fs::exists(folder.path() / "taken.part"));
}

TEST(CaptureProcess, FindsProgramsOnlyWhereThePathSays) {
  TempFolder folder{"lh-capture"};
  fakeProgram(folder.path(), "exit 0");
  capturetest::ScopedPath path(folder.path().string() + ":/nonexistent");
  EXPECT_EQ(platform::findProgram("ffmpeg"), (folder.path() / "ffmpeg").string());
  EXPECT_EQ(platform::findProgram("no-such-program"), "");
  capturetest::ScopedPath empty("/nonexistent");
  EXPECT_EQ(platform::findProgram("ffmpeg"), "");
}

VideoEncoding smallVideo(const fs::path& output) {
  VideoEncoding e;
  e.outputPath = output.string();
  e.width = 64;
  e.height = 32;
  e.fps = 10;
  return e;
}

struct FailingFfmpeg {
  const char* what;
  const char* script;
  const char* reason;  // expected in the error
};

TEST(CaptureVideo, AnFfmpegThatFailsLeavesNoVideoAndSaysWhy) {
  const std::vector<FailingFfmpeg> cases = {
      // Stops reading after the first frame, like ffmpeg on a full disk.
      {"exits early", "head -c 6144 > /dev/null; echo 'out.mp4: No space left on device' >&2; exit 1",
       "No space left on device"},
      // Reads everything, then fails at the end.
      {"fails at the end", "cat > /dev/null; echo 'Conversion failed!' >&2; exit 1", "Conversion failed!"},
      // Claims success without writing a thing.
      {"writes nothing", "cat > /dev/null; exit 0", "wrote no video"},
      {"is killed", "kill -9 $$", "signal 9"},
  };
  for (const FailingFfmpeg& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-capture"};
    const std::string program = fakeProgram(folder.path(), c.script);
    const fs::path output = folder.path() / "out.mp4";
    VideoSink sink(program, smallVideo(output));
    std::string error;
    ASSERT_TRUE(sink.open(error)) << error;
    const std::vector<uint8_t> frame = patternFrame(64, 32, 0);
    bool ok = true;
    for (int k = 0; k < 200 && ok; ++k) ok = sink.write(k, frame.data(), error);
    if (ok) ok = sink.finish(error);
    if (ok) FAIL() << "reported success";
    sink.abandon();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(capturetest::filesIn(folder.path()), std::vector<std::string>{"ffmpeg"});
  }
}

TEST(CaptureVideo, TheVideoAppearsUnderItsNameOnlyWhenFfmpegSucceeded) {
  TempFolder folder{"lh-capture"};
  // Copies its input to the output it was given (the last argument, behind
  // "file:"), so the test can see what was piped.
  const std::string program =
      fakeProgram(folder.path(), "for a; do last=$a; done; cat > \"${last#file:}\"");
  const fs::path output = folder.path() / "out.mkv";
  VideoEncoding encoding = smallVideo(output);
  encoding.matroska = true;
  const fs::path prober = folder.path() / "ffprobe";
  std::ofstream(prober) << "#!/bin/sh\necho 2\n";
  fs::permissions(prober, fs::perms::owner_all);
  VideoSink sink(program, encoding, prober.string());
  std::string error;
  ASSERT_TRUE(sink.open(error)) << error;
  const std::vector<uint8_t> frame = patternFrame(64, 32, 3);
  ASSERT_TRUE(sink.write(0, frame.data(), error)) << error;
  ASSERT_TRUE(sink.write(1, frame.data(), error)) << error;
  EXPECT_FALSE(fs::exists(output)) << "named before it was complete";
  ASSERT_TRUE(sink.finish(error)) << error;
  EXPECT_EQ(capturetest::filesIn(folder.path()), (std::vector<std::string>{"ffmpeg", "ffprobe", "out.mkv"}));
  EXPECT_EQ(fs::file_size(output), frame.size() * 2);
  EXPECT_EQ(sink.bytesWritten(), frame.size() * 2);
}

// ffmpeg's exit status is not the last word: the finished file must decode
// to every frame written, or it does not take the name, and an earlier
// video there stays.
struct UncheckedVideo {
  const char* what;
  const char* prober;  // the ffprobe stand-in's script; empty: the real ffprobe
  const char* reason;
};

TEST(CaptureVideo, AVideoThatDoesNotDecodeToEveryFrameNeverTakesTheName) {
  const std::vector<UncheckedVideo> cases = {
      {"one frame short", "echo 1", "the video holds 1 decodable frames of the 2 written"},
      {"no index", "echo 'out.mp4.part: moov atom not found' >&2; exit 1", "moov atom not found"},
      {"no count at all", "echo N/A", "the video holds no decodable frames of the 2 written"},
      // The stand-in ffmpeg writes raw pixels, which no real decoder reads
      // as a video.
      {"the real ffprobe on raw bytes", "", "the video holds no decodable frames of the 2 written"},
  };
  for (const UncheckedVideo& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder{"lh-capture"};
    const std::string program =
        fakeProgram(folder.path(), "for a; do last=$a; done; cat > \"${last#file:}\"");
    fs::create_directory(folder.path() / "probe");
    std::string prober;
    if (*c.prober) {
      prober = (folder.path() / "probe" / "ffprobe").string();
      std::ofstream(prober) << "#!/bin/sh\n" << c.prober << "\n";
      fs::permissions(prober, fs::perms::owner_all);
    }
    const fs::path output = folder.path() / "out.mp4";
    std::ofstream(output) << "the earlier video";
    VideoSink sink(program, smallVideo(output), prober);
    std::string error;
    ASSERT_TRUE(sink.open(error)) << error;
    const std::vector<uint8_t> frame = patternFrame(64, 32, 1);
    ASSERT_TRUE(sink.write(0, frame.data(), error)) << error;
    ASSERT_TRUE(sink.write(1, frame.data(), error)) << error;
    EXPECT_FALSE(sink.finish(error)) << "reported success";
    sink.abandon();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(readFile(output), "the earlier video");
    EXPECT_FALSE(fs::exists(folder.path() / "out.mp4.part"));
  }
}

// Outputs are opened as regular files only, at once: a FIFO, a link or a
// folder at the name is refused with the name, never waited on or followed.
TEST(CaptureFiles, OnlyRegularFilesAreOpenedForOutputAndNothingWaits) {
  TempFolder folder{"lh-capture"};
  const fs::path victim = folder.path() / "victim";
  std::ofstream(victim) << "keep";
  ASSERT_EQ(mkfifo((folder.path() / "fifo.part").c_str(), 0644), 0);
  fs::create_symlink(victim, folder.path() / "link.part");
  fs::create_directory(folder.path() / "folder.part");
  for (const char* name : {"fifo", "link", "folder"}) {
    SCOPED_TRACE(name);
    const std::string partial = (folder.path() / name).string() + ".part";
    std::string error;
    const int fd = platform::openOutputFile(partial, true, error);
    if (fd >= 0) ::close(fd);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(error, partial + " is not a regular file");
    // A frame written under that partial name: refused the same way.
    error.clear();
    EXPECT_FALSE(platform::writeFileReplacing((folder.path() / name).string(), "x", 1, error));
    EXPECT_NE(error.find(partial + " is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder.path() / name));
  }
  EXPECT_EQ(readFile(victim), "keep");
  std::string error;
  const int fd = platform::openOutputFile((folder.path() / "new").string(), true, error);
  EXPECT_GE(fd, 0) << error;
  if (fd >= 0) ::close(fd);
}

// Records what it is given; fails on the frame named.
class RecordingSink : public FrameSink {
 public:
  explicit RecordingSink(long failAt = -1) : failAt_(failAt) {}
  bool open(std::string&) override { return true; }
  bool write(long index, const uint8_t* rgb, std::string& error) override {
    if (index == failAt_) {
      error = "disk gone";
      return false;
    }
    indices.push_back(index);
    firstBytes.push_back(rgb[0]);
    return true;
  }
  bool finish(std::string&) override { return true; }
  void abandon() override {}
  uint64_t bytesWritten() const override { return 0; }
  std::vector<long> indices;
  std::vector<uint8_t> firstBytes;

 private:
  long failAt_;
};

TEST(CaptureWriterThread, WritesEveryFrameInOrderTurnedUpright) {
  RecordingSink sink;
  const int w = 4, h = 3;
  {
    CaptureWriter writer(sink, w, h, 2);
    for (long k = 0; k < 20; ++k) {
      std::vector<uint8_t> rgba = writer.acquire();
      ASSERT_EQ(rgba.size(), static_cast<size_t>(w * h * 4));
      std::fill(rgba.begin(), rgba.end(), 0);
      rgba[static_cast<size_t>((h - 1) * w * 4)] = static_cast<uint8_t>(k);  // first pixel of the top row
      writer.submit(k, std::move(rgba));
    }
    EXPECT_TRUE(writer.drain());
    EXPECT_EQ(writer.framesWritten(), 20);
  }
  ASSERT_EQ(sink.indices.size(), 20u);
  for (long k = 0; k < 20; ++k) {
    EXPECT_EQ(sink.indices[static_cast<size_t>(k)], k);
    EXPECT_EQ(sink.firstBytes[static_cast<size_t>(k)], k);
  }
}

TEST(CaptureWriterThread, AFailureStopsTheWritingAndNeverBlocksTheRenderer) {
  RecordingSink sink(3);
  CaptureWriter writer(sink, 2, 2, 2);
  // Far more frames than buffers: after the failure acquire must still
  // return instead of waiting for a writer that no longer writes.
  for (long k = 0; k < 50; ++k) writer.submit(k, writer.acquire());
  EXPECT_FALSE(writer.drain());
  EXPECT_TRUE(writer.failed());
  EXPECT_EQ(writer.error(), "disk gone");
  EXPECT_EQ(writer.framesWritten(), 3);
  EXPECT_EQ(sink.indices, (std::vector<long>{0, 1, 2}));
}

}  // namespace
