#pragma once
// A fixture that opens a real 640 x 480 OpenGL window through DemoSystem
// (run under xvfb-run), starts each test in an empty working folder and
// leaves the texture, mesh and font managers and the counters clean.

#include <gtest/gtest.h>

#include <memory>

#include "support/CapturedLog.h"
#include "support/PngWriter.h"
#include "support/TempFolder.h"

// Bounding box of the lit pixels of the window, in pixel space (origin top
// left, y down); `found` is false when nothing was drawn.
struct LitBox {
  bool found = false;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class GLFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  void SetUp() override;
  void TearDown() override;

  // Black frame, no depth, blending and texturing off, white colour.
  static void clearFrame();
  // One pixel in pixel space (origin top left, y down).
  Rgb pixel(int x, int y);
  LitBox litBox();

  TempFolder folder;
  std::unique_ptr<WorkingDirectory> cwd;
};
