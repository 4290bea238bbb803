#pragma once
// Helpers shared by the graphics tests: the fixed time of captured log
// entries, test pictures, and a fixture that opens a real OpenGL window
// (run under xvfb-run) in a temporary working folder.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/CapturedLog.h"
#include "support/PngWriter.h"
#include "support/TempFolder.h"

// The time every captured log entry is stamped with (2009-03-07 18:04:05
// UTC), so whole entries can be compared: CapturedLog log{kLogTime}.
constexpr std::time_t kLogTime = 1236449045;

// RGBA bytes of a width × height image, rows top first.
std::vector<unsigned char> solidPixels(int width, int height, Rgba colour);
// Four quadrants: top-left, top-right, bottom-left, bottom-right.
std::vector<unsigned char> quadrantPixels(int width, int height, Rgba tl, Rgba tr, Rgba bl, Rgba br);

// Opens a 640 × 480 window with OpenGL through DemoSystem and starts each
// test in an empty working folder with clean managers.
class GLTest : public ::testing::Test {
 protected:
  static constexpr int kWindowWidth = 640;
  static constexpr int kWindowHeight = 480;

  void SetUp() override;
  void TearDown() override;

  // The colour of one window pixel (x from the left, y from the bottom);
  // alpha reads as 255.
  Rgba windowPixel(int x, int y);
  // Fills the bound frame buffer's viewport with one colour.
  static void fillViewport(float r, float g, float b);

  TempWorkFolder dir{"lh-gfx"};
};

// Expects two colours to agree within a tolerance per channel.
::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 2);
