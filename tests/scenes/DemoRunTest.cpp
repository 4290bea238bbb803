// The program itself, from the repository's data (or LH_DATA_DIR), at a
// moment of every part of the production: its log must show no OpenGL
// error, no post-processing stack message and no missing name. Run under
// xvfb-run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ProgramRun.h"

namespace {

std::filesystem::path dataFolder() {
  const char* override = std::getenv("LH_DATA_DIR");
  return override ? std::filesystem::absolute(override) : std::filesystem::path(LH_SOURCE_DIR) / "data";
}

class DemoRunTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory_symlink(dataFolder(), folder_.data()); }

  // Runs the program from `start` for `frames` frames; returns its log.
  std::string run(int start, int frames) {
    const RunResult result = runProgram(folder_.path(), "--no-dialog --windowed --mode 640x480 --mute --start " +
                                                            std::to_string(start) + " --frames " + std::to_string(frames));
    EXPECT_TRUE(result.endedCleanly()) << result.describe();
    return result.log;
  }

  RunFolder folder_;
};

TEST_F(DemoRunTest, EveryPartOfTheProductionRunsWithACleanLog) {
  const std::string script = readFile(dataFolder() / "script.txt");
  if (script.find("\ntimeline") == std::string::npos) {
    GTEST_SKIP() << "data/script.txt has no timeline yet";
  }
  // The title, the first verses, the site waking, the globe arriving with
  // the second verses, the bellowing beams, the third verses, the break-up
  // and the new world. The first frame at a moment runs up to 30 ticks.
  for (int start : {9000, 22000, 78000, 105000, 158000, 180000, 208000, 216000}) {
    const std::string log = run(start, 15);
    EXPECT_NE(log.find("starting demo now!"), std::string::npos) << "start " << start << "\n" << log;
    for (const char* bad : {"OpenGL error!", "stack empty", "stack size too high",
                            "without valid render targets", "Cannot find", "trying to get",
                            "does not exist", "trying to bind"}) {
      EXPECT_EQ(log.find(bad), std::string::npos) << "start " << start << ": \"" << bad << "\"\n" << log;
    }
  }
}

}  // namespace
