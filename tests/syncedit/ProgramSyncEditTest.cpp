// The real program on an X server of the test's own, driven with xdotool:
// in the music view T adds a trigger on the lane under the mouse, Ctrl+S
// writes it into the script (which the file watcher then leaves alone), and
// Escape with a further edit not saved keeps it in script.txt.unsaved.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "support/LiveProgram.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// One trigger list and a tempo: its lane is the only one, just below the
// timeline band (y 232 to 270 or more, whatever the font's line height).
const char* const kSync = "\nbpm beat\n{\nbpm = 120\n}\ntrigger probe\n{\n}\n";
constexpr int kLaneY = 262;
constexpr int kNowX = 474;  // the now line, in the middle of the time area

// The lines of the probe list's block in a script.
std::string probeBlock(const std::string& script) {
  const size_t at = script.find("trigger probe\n{\n");
  if (at == std::string::npos) return "";
  const size_t body = at + 16;
  return script.substr(body, script.find("}\n", body) - body);
}

TEST(ProgramSyncEdit, AddSaveAndKeepTheUnsavedEditAtQuit) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder folder("lh-syncprog");
  makeDeveloperDataFolder(folder.path() / "run", kSync);
  const fs::path script = folder.path() / "run/data/script.txt";
  const std::string before = readFile(script);
  PrivateDisplay screen("800x600x24");
  ASSERT_TRUE(screen.running());
  LiveProgram program(folder.path() / "run",
                      {"--no-dialog", "--windowed", "--mode", "800x600", "--samples", "0", "--start", "2000"},
                      screen.name());
  ASSERT_TRUE(program.waitForLog("starting demo now!", 120)) << program.logText();
  // --sync waits for the window itself.
  screen.xdotool("search --sync --name \"time =\" windowfocus --sync");
  screen.xdotool("mousemove 400 30");
  screen.xdotool("key Tab");
  sleepMs(500);
  screen.xdotool("keydown ctrl+4");
  sleepMs(500);
  screen.xdotool("keyup ctrl+4");
  sleepMs(500);
  screen.xdotool("mousemove " + std::to_string(kNowX) + " " + std::to_string(kLaneY));
  sleepMs(500);

  // The program takes one window event a frame and may run slowly here:
  // T and Ctrl+S are pressed again until the script holds the trigger.
  bool added = false;
  for (int i = 0; i < 40 && !added; ++i) {
    screen.xdotool("key t");
    sleepMs(300);
    screen.xdotool("key ctrl+s");
    for (int j = 0; j < 12 && !added; ++j) {
      sleepMs(250);
      added = !probeBlock(readFile(script)).empty();
    }
  }
  ASSERT_TRUE(added) << program.logText();
  EXPECT_NE(program.logText().find("sync edit: sync edits saved to data/script.txt"), std::string::npos)
      << program.logText();
  const std::string saved = readFile(script);
  const std::string block = probeBlock(saved);
  EXPECT_TRUE(std::regex_match(block, std::regex("([0-9]+ 300\n)+"))) << block;
  // Only the list's block changed.
  EXPECT_EQ(saved.substr(0, saved.find("trigger probe")), before.substr(0, before.find("trigger probe")));

  // One more trigger, not saved, then Escape.
  const size_t lines = std::count(block.begin(), block.end(), '\n');
  for (int i = 0; i < 3; ++i) {
    screen.xdotool("key t");
    sleepMs(500);
  }
  screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
  EXPECT_NE(program.logText().find("the sync edits not saved are kept in data/script.txt.unsaved"), std::string::npos)
      << program.logText();
  EXPECT_EQ(readFile(script), saved) << "the script itself is not written at quit";
  const std::string kept = probeBlock(readFile(folder.path() / "run/data/script.txt.unsaved"));
  EXPECT_GT(static_cast<size_t>(std::count(kept.begin(), kept.end(), '\n')), lines) << kept;
  // The watcher saw the program's own save and did not read the script again.
  EXPECT_EQ(program.logText().find("reload: "), std::string::npos) << program.logText();
}

}  // namespace
