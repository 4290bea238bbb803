#pragma once
// Helpers of the data tests: where the repository's data and the built
// generators are, and a fixture with a small OpenGL window (run under
// xvfb-run). Temporary folders and whole-file reads come from tests/support.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace datatest {

std::filesystem::path sourceDir();
std::filesystem::path dataDir();
// The folder the program (and the tools beside it) was built into.
std::filesystem::path buildDir();

// Every plain file under a folder, as paths relative to it, sorted.
std::vector<std::string> filesUnder(const std::filesystem::path& folder);
// Width and height of a PNG file from its header; false when it is none.
bool pngSize(const std::filesystem::path& path, int& width, int& height);

// A 64 x 64 window with an OpenGL compatibility context and GLEW, opened
// once for the whole test suite.
class GLWindowTest : public ::testing::Test {
 public:
  static constexpr int kSize = 64;

 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  static bool windowOpen_;
};

}  // namespace datatest
