// Runs the real program in a temporary folder, as a user would.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ProgramRun.h"

namespace {

// Standard error kept apart, to check what the program says there.
RunOptions separateErrors(std::vector<std::string> unset = {}) {
  RunOptions options;
  options.unsetVariables = std::move(unset);
  options.separateErrors = true;
  return options;
}

TEST(Program, RunsInAnEmptyFolderAndLogsItsStartAndEndInOrder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  RunFolder folder;
  const RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 800x600 --frames 30", separateErrors());
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

  const std::vector<std::string> expected = {
      "initializing demo",
      "sound loaded, creating window",
      "creating window 800x600x32 fsaa = ",
      "window created, starting up openGL",
      "openGL started, starting up GLEW",
      "loading sound ",
      "starting demo now!",
      "demo stopped!",
      "demo quitting..",
  };
  const std::regex prefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {5})");
  size_t next = 0;
  for (const std::string& line : splitLines(run.log)) {
    if (line.empty()) continue;
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    if (next < expected.size() && line.size() >= 24 && line.compare(24, expected[next].size(), expected[next]) == 0)
      ++next;
  }
  EXPECT_EQ(next, expected.size()) << "missing or out of order: " << (next < expected.size() ? expected[next] : "")
                                   << "\n" << run.log;
  EXPECT_EQ(splitLines(run.log).back().substr(24), "demo quitting..");
}

TEST(Program, WithoutADisplayItFailsLoudlyAndStillShutsDown) {
  RunFolder folder;
  const RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 800x600 --frames 30", separateErrors({"DISPLAY", "WAYLAND_DISPLAY"}));
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.log.find("ERROR! could not create window!\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("GLWindow::createWindow(): "), std::string::npos) << run.log;
  EXPECT_NE(run.errors.find("GLWindow::createWindow(): "), std::string::npos) << run.errors;
  EXPECT_EQ(splitLines(run.log).back().substr(24), "demo quitting..");
  EXPECT_EQ(run.log.find("starting demo now!"), std::string::npos);
}

TEST(Program, BadOptionsPrintOneReasonAndTheUsageAndExitWithTwo) {
  RunFolder folder;
  for (const char* args : {"--frames", "--mode 12", "--whatever", "--samples 5"}) {
    const RunResult run = runProgram(folder.path(), args, separateErrors());
    EXPECT_EQ(run.exitStatus, 2) << args;
    const std::vector<std::string> errLines = splitLines(run.errors);
    ASSERT_FALSE(errLines.empty()) << args;
    EXPECT_EQ(errLines.front().rfind("lumenhaven: ", 0), 0u) << args;
    EXPECT_NE(run.errors.find("usage: lumenhaven [options]"), std::string::npos) << args;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "log.txt")) << args;
  }
}

}  // namespace
