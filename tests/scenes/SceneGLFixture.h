#pragma once
// The scene tests that draw: a real OpenGL window (run under xvfb-run), the
// production's pictures, fonts and shaders from the repository's data
// folder, the post-processing render targets, and frames read back from the
// window as RGB pixels.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "support/TempFolder.h"

// An RGB picture, rows bottom first (as glReadPixels gives them).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  // Averages blocks of factor x factor pixels.
  RgbImage downsampled(int factor) const;
  // Binary PPM (P6), top row first in the file.
  bool writePpm(const std::string& path) const;
  static bool readPpm(const std::string& path, RgbImage& out);
  // The mean of all channels, 0..255.
  double meanLevel() const;
};

class SceneGLTest : public SceneTest {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override;
  void TearDown() override;

  // The window's back buffer after a frame.
  static RgbImage readFrame();
  // Clears the window as the frame loop does before the scenes draw.
  static void clearFrame();
  // The sync data of a short production, for the fixed moments.
  static void addProductionSync();
  // Log entries that would mean a broken frame.
  ::testing::AssertionResult logIsClean() const;

 private:
  std::unique_ptr<TempWorkFolder> workDir_;
};
