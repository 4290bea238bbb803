// The whole production, run by the real program on the shipped data at
// several moments of the demo: the script, pictures, fonts, shaders and
// sync data must load and be found without a single complaint in the log.
// Needs a display (the tests run under xvfb-run).

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "support/ProgramRun.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

// Log texts that mean a name the production looks up is missing, a file or
// shader is broken, or the post-processing chain is out of step.
const std::vector<std::string> kComplaints = {
    "parse error",
    "trying to get",
    "doesn't exist",
    "Cannot find shader",
    "Cannot find uniform",
    "Cannot find font",
    "Cannot find event",
    "Cannot find triggers",
    "that does not exist",
    "invalid texture unit",
    "no suitable FBO",
    "can't find image",
    "can't find texture",
    "OpenGL error!",
    "Cannot open shader source file",
    "not compiled",
    "output from vertex shader",
    "output from fragment shader",
    "non-image file",
    "failed!",
    "stack empty",
    "stack size too high",
    "without valid render targets",
    "Could not open file",
    "Cannot load sound stream",
};

// Runs the program from a folder whose data is the repository's and
// returns its log.
std::string runAt(int startMs, int frames) {
  RunFolder folder;
  fs::create_directory_symlink(datatest::dataDir(), folder.data());
  const RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 640x480 --samples 0 --mute --start " +
                                                      std::to_string(startMs) + " --frames " + std::to_string(frames));
  std::string log = run.log;
  if (!run.endedCleanly()) log += "\n(exit status " + std::to_string(run.exitStatus) + ")\n" + run.output;
  return log;
}

class ProductionRun : public ::testing::TestWithParam<int> {};

TEST_P(ProductionRun, FindsEverythingItLooksUp) {
  const std::string log = runAt(GetParam(), 25);
  ASSERT_NE(log.find("starting demo now!"), std::string::npos) << "the demo did not start:\n" << log;
  EXPECT_NE(log.find("demo quitting.."), std::string::npos) << log;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    for (const std::string& complaint : kComplaints) {
      EXPECT_EQ(line.find(complaint), std::string::npos) << line;
    }
  }
}

// The group logo, the title, the first verses, the site waking, the globe's
// arrival with the second verses, the beam storm, the last verses, the
// break-up with the credits, and the new world.
INSTANTIATE_TEST_SUITE_P(Moments, ProductionRun,
                         ::testing::Values(3000, 11000, 25000, 78000, 108000, 160000, 188000, 207000, 216000),
                         [](const ::testing::TestParamInfo<int>& info) { return "at" + std::to_string(info.param); });

}  // namespace
