// --sharp: the post-processing targets follow the capture's size, and the
// picture keeps its look. Needs a display (the tests run under xvfb-run).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CaptureTestSupport.h"
#include "render/Image.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using capturetest::runProgram;

// Skips the rest of the test when capturetest::displayAvailable() reports no X display, so a run
// without xvfb-run counts as skipped rather than failed.
#define REQUIRE_DISPLAY()                                                      \
  if (!capturetest::displayAvailable()) GTEST_SKIP() << "no X display (run under xvfb-run)"

// The picture averaged over blocks of `block` x `block` pixels, RGB.
std::vector<double> blockAverages(const Image& image, int block) {
  // Values come block row by block row, three per block (R, G, B); right and bottom strips
  // narrower than a block are left out. At 1280x720 with block 40 that is 32 x 18 = 576 blocks, so
  // 1728 values.
  std::vector<double> out;
  for (int by = 0; by + block <= image.height; by += block) {
    for (int bx = 0; bx + block <= image.width; bx += block) {
      double sum[3] = {0, 0, 0};
      for (int y = by; y < by + block; ++y) {
        for (int x = bx; x < bx + block; ++x) {
          // Pixels are taken as four bytes each, row after row; only the first three bytes of each
          // pixel are summed.
          const unsigned char* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      // Each value is a mean of one channel over the block, so it stays within 0 to 255.
      for (double s : sum) out.push_back(s / (block * block));
    }
  }
  return out;
}

// A decoding failure is recorded without stopping the test and the image is returned as it stands;
// the width checks after the calls then stop the test.
Image decodedFrame(const fs::path& file) {
  Image image;
  std::string reason;
  EXPECT_TRUE(decodeImageData(readFile(file), ImageVariant::Png, image, reason)) << file << ": " << reason;
  return image;
}

TEST(SharpCapture, TargetsFollowTheOutputAndThePictureKeepsItsLook) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-sharp"};
  // One frame of the beam storm: lines, points, particles and glow.
  const std::vector<std::string> range = {"--mode", "1280x720", "--fps", "2", "--start", "120000",
                                          "--end", "120500", "--samples", "0"};
  std::vector<std::string> normal = {"--capture", "normal"};
  normal.insert(normal.end(), range.begin(), range.end());
  std::vector<std::string> sharp = {"--capture", "sharp", "--sharp"};
  sharp.insert(sharp.end(), range.begin(), range.end());
  const auto plain = runProgram(folder.path(), normal);
  ASSERT_EQ(plain.status, 0) << plain.errors;
  // Both runs write log.txt in the same folder, so each log is read straight after its own run,
  // before the next run replaces it.
  const std::string plainLog = readFile(folder.path() / "log.txt");
  const auto sharpened = runProgram(folder.path(), sharp);
  ASSERT_EQ(sharpened.status, 0) << sharpened.errors;
  const std::string sharpLog = readFile(folder.path() / "log.txt");

  EXPECT_NE(sharpLog.find("post-processing targets sized for 1280x720: a 2048x2048 stack"), std::string::npos);
  EXPECT_EQ(plainLog.find("post-processing targets sized"), std::string::npos);
  for (const std::string& log : {plainLog, sharpLog}) {
    EXPECT_EQ(log.find("no suitable FBO"), std::string::npos);
    EXPECT_EQ(log.find("left out"), std::string::npos);
    EXPECT_EQ(log.find("OpenGL error"), std::string::npos);
  }

  // The range 120000 to 120500 ms at 2 fps gives a single frame, numbered 000000.
  const Image a = decodedFrame(folder.path() / "normal" / "frame_000000.png");
  const Image b = decodedFrame(folder.path() / "sharp" / "frame_000000.png");
  ASSERT_EQ(a.width, 1280);
  ASSERT_EQ(b.width, 1280);
  // Seen from afar (blocks of 40 x 40 pixels) the two are the same picture.
  const std::vector<double> coarseA = blockAverages(a, 40);
  const std::vector<double> coarseB = blockAverages(b, 40);
  double brightness = 0.0;
  double difference = 0.0;
  for (size_t i = 0; i < coarseA.size(); ++i) {
    // Brightness is averaged over the sharp frame alone, to catch a black picture; the difference
    // compares the two frames block by block.
    brightness += coarseB[i];
    difference += std::fabs(coarseA[i] - coarseB[i]);
  }
  brightness /= coarseA.size();
  difference /= coarseA.size();
  EXPECT_GT(brightness, 8.0) << "the sharp frame is black";
  EXPECT_LT(difference, 3.0) << "mean difference of the 40x40 averages, of 255";
}

}  // namespace
