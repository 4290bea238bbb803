// The real program started from an empty folder, as a user of an installed
// copy or of a production of their own would: it reads the data it finds,
// writes nothing into the working folder, and says where its log went.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The entries of a folder, by name, sorted.
std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The built program laid out as installed under `prefix`: bin/lumenhaven and
// share/lumenhaven/data. A hard link when the file system allows one, so
// the program sees its own path under the prefix.
void installUnder(const fs::path& prefix) {
  fs::create_directories(prefix / "bin");
  std::error_code ec;
  fs::create_hard_link(LH_BINARY_PATH, prefix / "bin" / "lumenhaven", ec);
  if (ec) fs::copy_file(LH_BINARY_PATH, prefix / "bin" / "lumenhaven");
  fs::create_directories(prefix / "share" / "lumenhaven");
  fs::copy(shippedData(), prefix / "share" / "lumenhaven" / "data", fs::copy_options::recursive);
}

TEST(ProgramPlaces, RunsFromAnEmptyFolderAndLogsWhereItSays) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  TempFolder temp{"lh-places"};
  installUnder(temp.path() / "usr");
  fs::create_directories(temp.path() / "own");
  fs::copy(shippedData(), temp.path() / "own" / "data", fs::copy_options::recursive);
  const fs::path state = temp.path() / "state";

  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    fs::path log;
  } cases[] = {
      {"installed, with a state folder of the user's choice",
       {"XDG_STATE_HOME=" + state.string(), "HOME=" + (temp.path() / "home").string()},
       {},
       state / "lumenhaven" / "log.txt"},
      {"installed, with the default state folder",
       {"XDG_STATE_HOME=", "HOME=" + (temp.path() / "home").string()},
       {},
       temp.path() / "home" / ".local" / "state" / "lumenhaven" / "log.txt"},
      {"a production of the user's own",
       {"XDG_STATE_HOME=" + state.string()},
       {"--data", (temp.path() / "own" / "data").string()},
       temp.path() / "own" / "log.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFolder folder;
    RunOptions options;
    options.program = (temp.path() / "usr" / "bin" / "lumenhaven").string();
    options.environment = c.environment;
    options.separateErrors = true;
    options.arguments = c.arguments;
    for (const char* word : {"--no-dialog", "--windowed", "--mode", "320x240", "--mute", "--frames", "30"})
      options.arguments.push_back(word);
    const RunResult run = runProgram(folder, options);
    const std::string log = readFile(c.log);
    ASSERT_EQ(run.exitStatus, 0) << run.describe() << log;

    const std::vector<std::string> said = splitLines(run.errors);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "lumenhaven: writing the log to " + c.log.string());
    EXPECT_NE(log.find("starting demo now!"), std::string::npos) << log;
    EXPECT_EQ(log.find("cannot open script file"), std::string::npos) << log;
    EXPECT_NE(log.find("demo quitting.."), std::string::npos) << log;
    // Only what the test itself sent there.
    EXPECT_EQ(entriesOf(folder.path()), (std::vector<std::string>{"errors.txt", "output.txt"}));
  }
}

// Whoever may write the folder the log goes to (a production folder shared
// with others, a state folder that is not the user's) must not get the log
// written into a file of their choosing: a link is never followed, another
// user's state folder is not used, and one line on standard error says so.
TEST(ProgramPlaces, TheLogIsNeverWrittenThroughALinkOrIntoAnotherUsersFolder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  TempFolder temp{"lh-places"};
  installUnder(temp.path() / "usr");
  fs::create_directories(temp.path() / "own");
  fs::copy(shippedData(), temp.path() / "own" / "data", fs::copy_options::recursive);
  const fs::path victim = temp.path() / "victim.txt";
  const fs::path elsewhere = temp.path() / "elsewhere";

  struct Case {
    const char* name;
    bool needsRoot;  // makes a folder another user owns
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    const char* said;  // in the line on standard error
  } cases[] = {
      {"log.txt in the production folder is a link to a file of the user's",
       false, {}, {"--data", (temp.path() / "own" / "data").string()}, "a symbolic link"},
      {"the state folder is a link",
       false, {"XDG_STATE_HOME=" + (temp.path() / "linked").string()}, {}, "is a symbolic link"},
      {"the state folder belongs to another user",
       true, {"XDG_STATE_HOME=" + (temp.path() / "foreign").string()}, {}, "belongs to another user"},
  };
  fs::create_symlink(victim, temp.path() / "own" / "log.txt");
  fs::create_directories(temp.path() / "linked");
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, temp.path() / "linked" / "lumenhaven");
  fs::create_directories(temp.path() / "foreign" / "lumenhaven");
  fs::permissions(temp.path() / "foreign" / "lumenhaven", fs::perms::all);
  const bool root = ::geteuid() == 0;
  if (root) {
    EXPECT_EQ(::chown((temp.path() / "foreign" / "lumenhaven").c_str(), 65534, 65534), 0);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;  // only root can make a folder of another user
    std::ofstream(victim) << "the user's own file\n";
    RunFolder folder;
    RunOptions options;
    options.program = (temp.path() / "usr" / "bin" / "lumenhaven").string();
    options.environment = c.environment;
    options.environment.push_back("HOME=" + (temp.path() / "home").string());
    options.separateErrors = true;
    options.arguments = c.arguments;
    for (const char* word : {"--no-dialog", "--windowed", "--mode", "64x36", "--mute", "--frames", "2"})
      options.arguments.push_back(word);
    const RunResult run = runProgram(folder, options);
    EXPECT_EQ(run.exitStatus, 0) << run.describe();
    const std::vector<std::string> said = splitLines(run.errors);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front().rfind("lumenhaven: cannot write the log ", 0), 0u) << said.front();
    EXPECT_NE(said.front().find(c.said), std::string::npos) << said.front();
    EXPECT_NE(said.front().find("; running without a log"), std::string::npos) << said.front();
    EXPECT_EQ(readFile(victim), "the user's own file\n");
    EXPECT_TRUE(entriesOf(elsewhere).empty());
    EXPECT_FALSE(fs::exists(temp.path() / "foreign" / "lumenhaven" / "log.txt"));
  }
}

TEST(ProgramPlaces, DataThatIsNoProductionEndsTheRunBeforeItStarts) {
  RunFolder folder;
  fs::create_directories(folder.path() / "empty");
  struct Case {
    const char* option;
    const char* said;
  } cases[] = {
      {"missing", "lumenhaven: --data missing: no such folder\n"},
      {"empty", "lumenhaven: --data empty: no script.txt in it\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.separateErrors = true;
    options.arguments = {"--data", c.option, "--no-dialog", "--frames", "1"};
    const RunResult run = runProgram(folder, options);
    EXPECT_EQ(run.exitStatus, 2) << run.describe();
    EXPECT_EQ(run.errors, c.said);
    EXPECT_FALSE(fs::exists(folder.path() / "log.txt")) << c.option;
  }
}

}  // namespace
