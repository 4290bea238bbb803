// Runs the real program in a scratch folder whose data/script.txt holds one
// block of each production kind, and reads back what the log says each
// block did.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ScriptTestSupport.h"
#include "support/TextFiles.h"

namespace {

const char* const kScript =
    "# the production script of the end-to-end run\n"
    "namespace Mordvale\n"
    "{\n"
    "float glow = 1.5\n"
    "float glow = 2\n"  // line 5: the duplicate shows the first one was stored
    "}\n"
    "democonfig\n"
    "{\n"
    "sound = false\n"
    "developermode = false\n"
    "song = Theme.OGG\n"
    "endtime = 60000\n"
    "}\n"
    "timeline\n"
    "{\n"
    "title 0 20000 1\n"
    "mordvale 20000 60000 2\n"
    "}\n"
    "bpm beat\n"
    "{\n"
    "bpm = 120\n"
    "offset = soon\n"  // line 22
    "}\n"
    "trigger camtrigger\n"
    "{\n"
    "1000 200\n"
    "late 100\n"  // line 27
    "}\n"
    "event grouplogo\n"
    "{\n"
    "time = 0\n"
    "length = later\n"  // line 32
    "}\n";

// The log's messages without their date-time prefix.
std::vector<std::string> logMessages(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) out.push_back(line.size() >= 24 ? line.substr(24) : line);
  return out;
}

}  // namespace

TEST(ScriptProgram, ProgramReadsEveryProductionBlockOfItsScript) {
  TempFolder folder{"lh-script"};
  folder.write("data/script.txt", kScript);
  // In sanitizer builds: the desktop bus library keeps a buffer to the end;
  // that is not the program's leak.
  const std::string suppressions = folder.write("lsan.supp", "leak:libdbus-1.so\n");
  // ctest runs under Xvfb; run directly, the test starts its own.
  const std::string display = std::getenv("DISPLAY") ? "" : "xvfb-run -a -s '-screen 0 1920x1080x24' ";
  const std::string command = "cd '" + folder.path().string() + "' && ALSOFT_DRIVERS=null LSAN_OPTIONS=suppressions='" +
                              suppressions + "' timeout 300 " +
                              display + "'" + LH_BINARY_PATH +
                              "' --no-dialog --windowed --mode 800x600 --frames 5 > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  const std::string log = readFile(folder.path() / "log.txt");
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
      << readFile(folder.path() / "stderr.txt") << log;

  // In this order, each the work of one block.
  const std::vector<std::string> expected = {
      "initializing demo",
      "loading script data/script.txt",
      "trying to add float \"glow\" with value 2 into params though it already exists!",
      "created a timeline entry for scene \"title\" at [0,20000]",
      "created a timeline entry for scene \"mordvale\" at [20000,60000]",
      "!! parse error on line(22) : cannot parse BPM offset!",
      "!! parse error on line(27) : cannot parse trigger time!",
      "!! parse error on line(32) : cannot parse event value!",
      "Parsing done!",
      "loading sound theme.ogg",
  };
  const std::vector<std::string> messages = logMessages(log);
  size_t next = 0;
  for (const std::string& message : messages) {
    if (next < expected.size() && message == expected[next]) ++next;
  }
  EXPECT_EQ(next, expected.size()) << "missing or out of order: "
                                   << (next < expected.size() ? expected[next] : "") << "\n" << log;

  // Nothing refused or unknown, and the sync names the script declares are found.
  EXPECT_EQ(log.find("not supported in this prod type"), std::string::npos) << log;
  EXPECT_EQ(log.find("unknown block"), std::string::npos) << log;
  EXPECT_EQ(log.find("Cannot find event grouplogo!"), std::string::npos) << log;
  EXPECT_EQ(log.find("Cannot find triggers camtrigger!"), std::string::npos) << log;
}
