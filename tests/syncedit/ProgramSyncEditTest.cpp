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

// Polls the screen until `shown` holds or the deadline passes.
template <typename Condition>
bool waitForScreen(const PrivateDisplay& screen, int seconds, Condition shown) {
  for (int i = 0; i < seconds * 4; ++i) {
    Screenshot shot;
    if (shot.take(screen) && shown(shot)) return true;
    sleepMs(250);
  }
  return false;
}

// The GUI's lower windows (the timeline's, or the music view) are light grey
// there; the music view also covers the band above the timeline window,
// where the scene shows otherwise.
bool guiShown(const Screenshot& shot) { return shot.brightness(200, 420, 400, 100) > 150; }
bool musicViewShown(const Screenshot& shot) { return guiShown(shot) && shot.brightness(200, 130, 380, 70) > 150; }
// The header's red "* unsaved" at its right end.
bool unsavedShown(const Screenshot& shot) { return musicViewShown(shot) && shot.redPixels(700, 102, 100, 16) > 10; }

TEST(ProgramSyncEdit, AddSaveAndKeepTheUnsavedEditAtQuit) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder folder("lh-syncprog");
  makeDeveloperDataFolder(folder.path() / "run", kSync);
  const fs::path script = folder.path() / "run/data/script.txt";
  const std::string before = readFile(script);
  TempFolder frameBuffer("lh-syncprog-fb");
  PrivateDisplay screen("800x600x24", frameBuffer.path());
  ASSERT_TRUE(screen.running());
  LiveProgram program(folder.path() / "run",
                      {"--no-dialog", "--windowed", "--mode", "800x600", "--samples", "0", "--start", "2000"},
                      screen.name());
  ASSERT_TRUE(program.waitForLog("starting demo now!", 120)) << program.logText();
  // --sync waits for the window itself.
  screen.xdotool("search --sync --name \"time =\" windowfocus --sync");
  screen.xdotool("mousemove 400 30");
  // Tab toggles, so it is pressed once; Ctrl+4 again until the view is open
  // (frames take more than a second in a sanitizer build on a busy machine).
  screen.xdotool("key Tab");
  ASSERT_TRUE(waitForScreen(screen, 120, guiShown)) << "Tab did not show the GUI";
  bool musicView = false;
  for (int i = 0; i < 10 && !musicView; ++i) {
    screen.xdotool("key ctrl+4");
    musicView = waitForScreen(screen, 12, musicViewShown);
  }
  ASSERT_TRUE(musicView) << "Ctrl+4 did not open the music view";
  screen.xdotool("mousemove " + std::to_string(kNowX) + " " + std::to_string(kLaneY));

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

  // One more trigger, not saved, then Escape once the header says so.
  const size_t lines = std::count(block.begin(), block.end(), '\n');
  bool unsaved = false;
  for (int i = 0; i < 10 && !unsaved; ++i) {
    screen.xdotool("key t");
    unsaved = waitForScreen(screen, 12, unsavedShown);
  }
  ASSERT_TRUE(unsaved) << "no unsaved edit shown after T";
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
