#pragma once
// Helpers shared by the graphics tests: a captured log split into entries, a
// temporary working folder with a data tree, a small PNG writer, and a
// fixture that opens a real OpenGL window (run under xvfb-run).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Captures the log with a fixed clock, so entries can be compared whole.
class CapturedLog {
 public:
  CapturedLog();
  ~CapturedLog();
  std::string text() const { return stream_.str(); }
  // The messages of the entries, without prefix or final line break.
  std::vector<std::string> entries() const;
  // True when some entry is exactly `message`.
  bool has(const std::string& message) const;
  // How many entries are exactly `message`.
  int count(const std::string& message) const;
  void clear() { stream_.str(""); }

 private:
  std::ostringstream stream_;
};

// A temporary folder made the working directory for the test's lifetime.
class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// RGBA bytes of a width × height image, rows top first.
using Rgba = std::array<unsigned char, 4>;
std::vector<unsigned char> solidPixels(int width, int height, Rgba colour);
// Four quadrants: top-left, top-right, bottom-left, bottom-right.
std::vector<unsigned char> quadrantPixels(int width, int height, Rgba tl, Rgba tr, Rgba bl, Rgba br);

// A valid 8-bit RGBA PNG file (stored, uncompressed deflate blocks).
std::string encodePng(int width, int height, const std::vector<unsigned char>& rgba);
// A PNG whose header claims any size, followed by `idat` as image data.
std::string pngWithHeader(uint32_t width, uint32_t height, const std::string& idat);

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

  TempWorkDir dir;
};

// Expects two colours to agree within a tolerance per channel.
::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 2);
