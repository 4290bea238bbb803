// Runs the real program in a temporary folder, as a user would.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ProgramRun.h"

namespace {

// Standard error kept apart, to check what the program says there.
RunOptions separateErrors(std::vector<std::string> unset = {}) {
  // The listed variables are removed from the child's environment. Standard error is collected on
  // its own in run.errors, apart from run.log.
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
  // Every non-empty log line must begin with the 24-character prefix: a 10-character date, a
  // space, an 8-character time and five spaces.
  const std::regex prefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {5})");
  size_t next = 0;
  for (const std::string& line : splitLines(run.log)) {
    if (line.empty()) continue;
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    // The expected texts must appear in this order, each as the start of a message after the
    // 24-character prefix. Other lines may come between them, so "creating window 800x600x32 fsaa
    // = " matches whatever sample count follows.
    if (next < expected.size() && line.size() >= 24 && line.compare(24, expected[next].size(), expected[next]) == 0)
      ++next;
  }
  EXPECT_EQ(next, expected.size()) << "missing or out of order: " << (next < expected.size() ? expected[next] : "")
                                   << "\n" << run.log;
  // Nothing may be logged after the quitting line.
  EXPECT_EQ(splitLines(run.log).back().substr(24), "demo quitting..");
}

TEST(Program, ALogThatCannotBeWrittenIsReportedOnceOnStandardError) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  RunFolder folder;
  // A directory named log.txt makes opening the log fail with "Is a directory", and the run must
  // still exit with 0.
  std::filesystem::create_directory(folder.path() / "log.txt");
  const RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 320x240 --frames 1", separateErrors());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  const std::string line = "lumenhaven: cannot write the log log.txt: Is a directory; running without a log\n";
  const size_t at = run.errors.find(line);
  EXPECT_NE(at, std::string::npos) << run.errors;
  // Searching again from just past the first hit shows the line is printed only once.
  EXPECT_EQ(run.errors.find(line, at + 1), std::string::npos) << "said more than once\n" << run.errors;
}

TEST(Program, WithoutADisplayItFailsLoudlyAndStillShutsDown) {
  RunFolder folder;
  // With both display variables removed no window can be made. The failure must reach both the log
  // and standard error, and shutdown still logs the quitting line last.
  const RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 800x600 --frames 30", separateErrors({"DISPLAY", "WAYLAND_DISPLAY"}));
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.log.find("ERROR! could not create window!\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("GLWindow::createWindow(): "), std::string::npos) << run.log;
  EXPECT_NE(run.errors.find("GLWindow::createWindow(): "), std::string::npos) << run.errors;
  EXPECT_EQ(splitLines(run.log).back().substr(24), "demo quitting..");
  EXPECT_EQ(run.log.find("starting demo now!"), std::string::npos);
}

TEST(Program, AWindowThatCannotBeOpenedLogsThePlatformsReasonAfterTheText) {
  struct Case {
    const char* what;
    std::vector<std::string> unset;
    std::vector<std::string> environment;
    std::string text;  // the fixed text of the failed step
  } cases[] = {
      {"no display", {"DISPLAY", "WAYLAND_DISPLAY"}, {}, "GLWindow::createWindow(): DemoGL luokan rekisteröinti epäonnistui!\n"},
      // A display driver without OpenGL: the window itself cannot be made.
      {"no OpenGL", {}, {"SDL_VIDEODRIVER=dummy"}, "GLWindow::createWindow(): ei voinut luoda ikkunaa!\n"},
  };
  for (const Case& c : cases) {
    RunFolder folder;
    RunOptions options = separateErrors(c.unset);
    options.environment = c.environment;
    const RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 800x600 --frames 30", options);
    EXPECT_NE(run.exitStatus, 0) << c.what;
    const std::vector<std::string> lines = splitLines(run.log);
    const auto text = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      // Compares the message after the prefix with the case's text minus its trailing line break.
      return line.size() > 24 && line.compare(24, std::string::npos, c.text.substr(0, c.text.size() - 1)) == 0;
    });
    ASSERT_NE(text, lines.end()) << c.what << "\n" << run.log;
    // The text's own line break leaves an empty line; the reason follows.
    ASSERT_LT(text + 3, lines.end()) << c.what;
    EXPECT_TRUE(text[1].empty()) << c.what;
    const std::string reasonPrefix = "GLWindow::createWindow(): ";
    ASSERT_GT(text[2].size(), 24 + reasonPrefix.size()) << c.what << "\n" << run.log;
    EXPECT_EQ(text[2].compare(24, reasonPrefix.size(), reasonPrefix), 0) << c.what << "\n" << run.log;
    // The reason must differ from the fixed text, so it is the platform's own message rather than
    // a repeat.
    EXPECT_NE(text[2].substr(24), c.text.substr(0, c.text.size() - 1)) << c.what;
    EXPECT_EQ(text[3].substr(24), "ERROR! could not create window!") << c.what << "\n" << run.log;
  }
}

// Each bad command line must exit with 2, start standard error with the program's prefix, print
// the usage text, and leave no log.txt in the folder.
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
