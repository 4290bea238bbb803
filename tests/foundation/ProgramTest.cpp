// Runs the real program in a temporary folder, as a user would.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestSupport.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string log;
  std::string err;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ProgramRun runProgram(const TempFolder& folder, const std::string& args, const std::string& env = "") {
  const std::string command = "cd '" + folder.path().string() + "' && " + env + " '" + LH_BINARY_PATH + "' " + args +
                              " > stdout.txt 2> stderr.txt";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.log = readFile(folder.path() / "log.txt");
  run.err = readFile(folder.path() / "stderr.txt");
  return run;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

TEST(Program, RunsInAnEmptyFolderAndLogsItsStartAndEndInOrder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  TempFolder folder;
  const ProgramRun run = runProgram(folder, "--no-dialog --windowed --mode 800x600 --frames 30");
  ASSERT_EQ(run.status, 0) << run.err << run.log;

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
  for (const std::string& line : lines(run.log)) {
    if (line.empty()) continue;
    EXPECT_TRUE(std::regex_search(line, prefix)) << line;
    if (next < expected.size() && line.size() >= 24 && line.compare(24, expected[next].size(), expected[next]) == 0)
      ++next;
  }
  EXPECT_EQ(next, expected.size()) << "missing or out of order: " << (next < expected.size() ? expected[next] : "")
                                   << "\n" << run.log;
  EXPECT_EQ(lines(run.log).back().substr(24), "demo quitting..");
}

TEST(Program, WithoutADisplayItFailsLoudlyAndStillShutsDown) {
  TempFolder folder;
  const ProgramRun run = runProgram(folder, "--no-dialog --windowed --mode 800x600 --frames 30", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.log.find("ERROR! could not create window!\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("GLWindow::createWindow(): "), std::string::npos) << run.log;
  EXPECT_NE(run.err.find("GLWindow::createWindow(): "), std::string::npos) << run.err;
  EXPECT_EQ(lines(run.log).back().substr(24), "demo quitting..");
  EXPECT_EQ(run.log.find("starting demo now!"), std::string::npos);
}

TEST(Program, BadOptionsPrintOneReasonAndTheUsageAndExitWithTwo) {
  TempFolder folder;
  for (const char* args : {"--frames", "--mode 12", "--whatever", "--samples 5"}) {
    const ProgramRun run = runProgram(folder, args);
    EXPECT_EQ(run.status, 2) << args;
    const std::vector<std::string> errLines = lines(run.err);
    ASSERT_FALSE(errLines.empty()) << args;
    EXPECT_EQ(errLines.front().rfind("lumenhaven: ", 0), 0u) << args;
    EXPECT_NE(run.err.find("usage: lumenhaven [options]"), std::string::npos) << args;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "log.txt")) << args;
  }
}

}  // namespace
