// The real program on an X server of the test's own, driven with xdotool
// through the music view's sync editor: T adds a trigger on the lane under
// the mouse, Ctrl+S writes the edits into the script (which the file
// watcher then leaves alone), Escape with an edit not saved keeps it in
// script.txt.unsaved; and one edit of each kind (move, power, resize, add,
// delete, undo, redo, unsnapped with Alt, record, new event, new list) goes
// through the real mouse and keys.
//
// Edits not saved are never lost without a word: every way the script is
// read again, or the run ends (Escape, a signal), keeps them in a copy that
// earlier copies never give way to, and a copy that cannot be written
// makes Escape ask again instead of quitting.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/LiveProgram.h"
#include "support/PrivateDisplay.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNowX = 474;  // the now line, in the middle of the time area

// The lines of a block ("trigger probe", "event span") in a script.
std::string blockOf(const std::string& script, const std::string& head) {
  const size_t at = script.find(head + "\n{\n");
  if (at == std::string::npos) return "";
  const size_t body = at + head.size() + 3;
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

// Focuses the program's window and opens the music view: Tab toggles, so it
// is pressed once; Ctrl+4 again until the view is open (frames take more
// than a second in a sanitizer build on a busy machine).
void openMusicView(const PrivateDisplay& screen) {
  // --sync waits for the window itself.
  screen.xdotool("search --sync --name \"time =\" windowfocus --sync");
  screen.xdotool("mousemove 600 160");
  screen.xdotool("key Tab");
  ASSERT_TRUE(waitForScreen(screen, 120, guiShown)) << "Tab did not show the GUI";
  bool musicView = false;
  for (int i = 0; i < 10 && !musicView; ++i) {
    screen.xdotool("key ctrl+4");
    musicView = waitForScreen(screen, 12, musicViewShown);
  }
  ASSERT_TRUE(musicView) << "Ctrl+4 did not open the music view";
}

// The program in developer mode on an X server of its own whose screen the
// test can read, started at 2 s with `sync` added to its script, with the
// music view open once start() has passed.
struct RunningEditor {
  explicit RunningEditor(const std::string& name, const std::string& sync)
      : folder("lh-" + name), frameBuffer("lh-" + name + "-fb"), screen("800x600x24", frameBuffer.path()) {
    makeDeveloperDataFolder(folder.path() / "run", sync);
  }
  void start() {
    ASSERT_TRUE(screen.running());
    program.emplace(folder.path() / "run",
                    std::vector<std::string>{"--no-dialog", "--windowed", "--mode", "800x600", "--samples", "0",
                                             "--start", "2000"},
                    screen.name());
    ASSERT_TRUE(program->waitForLog("starting demo now!", 120)) << program->logText();
    ASSERT_NO_FATAL_FAILURE(openMusicView(screen));
  }
  fs::path script() const { return folder.path() / "run/data/script.txt"; }

  TempFolder folder;
  TempFolder frameBuffer;
  PrivateDisplay screen;
  std::optional<LiveProgram> program;
};

class EditSession {
 public:
  EditSession(const PrivateDisplay& screen, const fs::path& script) : screen_(screen), script_(script) {}

  // The GUI draws a red 4x4 square at the mouse as its input saw it: once
  // it is there, and nowhere next to it (the square of a move by one pixel
  // would overlap it), a frame has taken every mouse message sent before.
  bool moveTo(int x, int y) {
    screen_.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    return waitForScreen(screen_, 60, [&](const Screenshot& shot) {
      return shot.redPixels(x - 2, y - 2, 4, 4) == 16 && shot.redPixels(x - 3, y - 3, 6, 6) == 16;
    });
  }
  // Pressed, moved one pixel (still a click), moved to the end, let go, and
  // moved one pixel on, each step seen by a frame before the next: a press
  // and its release in one frame would never show the button down.
  bool drag(int x0, int y0, int x1, int y1) {
    if (!moveTo(x0, y0)) return false;
    screen_.xdotool("mousedown 1");
    if (!moveTo(x0 + 1, y0)) return false;
    if ((x1 != x0 + 1 || y1 != y0) && !moveTo(x1, y1)) return false;
    screen_.xdotool("mouseup 1");
    return moveTo(x1 + 1, y1);
  }
  bool click(int x, int y) { return drag(x, y, x + 1, y); }
  // Ctrl+S, then the script is read until `check` holds for it.
  template <typename Check>
  bool saveUntil(Check check) {
    screen_.xdotool("key ctrl+s");
    for (int i = 0; i < 240; ++i) {
      if (check(readFile(script_))) return true;
      sleepMs(250);
    }
    return false;
  }
  bool saveUntilBlock(const std::string& head, const std::string& body) {
    return saveUntil([&](const std::string& text) { return blockOf(text, head) == body; });
  }
  std::string block(const std::string& head) const { return blockOf(readFile(script_), head); }
  // The demo time in the window's title.
  int titleTime() const {
    const std::string title = screen_.run("xdotool search --name 'time =' getwindowname 2>/dev/null | head -n 1");
    return title.rfind("time = ", 0) == 0 ? std::atoi(title.c_str() + 7) : -1;
  }

 private:
  const PrivateDisplay& screen_;
  fs::path script_;
};

// One trigger list and a tempo: its lane is the only one, just below the
// timeline band (y 232 to 270 or more, whatever the font's line height).
const char* const kSync = "\nbpm beat\n{\nbpm = 120\n}\ntrigger probe\n{\n}\n";
constexpr int kLaneY = 262;

TEST(ProgramSyncEdit, AddSaveAndKeepTheUnsavedEditAtQuit) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("syncprog", kSync);
  const fs::path script = editor.script();
  const std::string before = readFile(script);
  ASSERT_NO_FATAL_FAILURE(editor.start());
  const PrivateDisplay& screen = editor.screen;
  LiveProgram& program = *editor.program;
  const TempFolder& folder = editor.folder;

  // T on the lane, right of the now line, then Ctrl+S at once.
  EditSession session(screen, script);
  ASSERT_TRUE(session.moveTo(kNowX + 50, kLaneY));
  screen.xdotool("key t");
  ASSERT_TRUE(session.saveUntil([](const std::string& text) { return !blockOf(text, "trigger probe").empty(); }))
      << program.logText();
  EXPECT_NE(program.logText().find("sync edit: sync edits saved to data/script.txt"), std::string::npos)
      << program.logText();
  const std::string saved = readFile(script);
  const std::string block = blockOf(saved, "trigger probe");
  EXPECT_TRUE(std::regex_match(block, std::regex("[0-9]+ 300\n"))) << block;
  // Only the list's block changed.
  EXPECT_EQ(saved.substr(0, saved.find("trigger probe")), before.substr(0, before.find("trigger probe")));

  // One more trigger (the demo plays on: a later beat), not saved, then
  // Escape once the header says so.
  screen.xdotool("key t");
  ASSERT_TRUE(waitForScreen(screen, 120, unsavedShown)) << "no unsaved edit shown after T";
  screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
  EXPECT_NE(program.logText().find("the sync edits not saved are kept in data/script.txt.unsaved"), std::string::npos)
      << program.logText();
  EXPECT_EQ(readFile(script), saved) << "the script itself is not written at quit";
  const std::string kept = blockOf(readFile(folder.path() / "run/data/script.txt.unsaved"), "trigger probe");
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2) << kept;
  // The watcher saw the program's own save and did not read the script again.
  EXPECT_EQ(program.logText().find("reload: "), std::string::npos) << program.logText();
}

// ---- one edit of each kind through the real mouse and keys -----------------

// An event and a trigger list near the jump time (60 s), where the demo is
// held paused: at the music view's first zoom (20 ms a pixel) with the now
// line at x 474, time t is at x 474 + (t - 60000) / 20.
const char* const kEditSync =
    "\nbpm beat\n{\nbpm = 120\n}\n"
    "event span\n{\ntime = 58000\nlength = 1000\n}\n"
    "trigger probe\n{\n60500 300\n}\n";
constexpr int kHeld = 60000;
int xAt(int ms) { return kNowX + (ms - kHeld) / 20; }

TEST(ProgramSyncEdit, EachKindOfEditThroughTheRealMouseAndKeys) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("syncedits", kEditSync);
  const fs::path script = editor.script();
  ASSERT_NO_FATAL_FAILURE(editor.start());
  const PrivateDisplay& screen = editor.screen;
  LiveProgram& program = *editor.program;
  const TempFolder& folder = editor.folder;

  // Paused, then J: the demo is held at the jump time.
  EditSession session(screen, script);
  screen.xdotool("key space");
  screen.xdotool("key j");
  bool held = false;
  for (int i = 0; i < 240 && !held; ++i) {
    sleepMs(500);
    held = session.titleTime() == kHeld;
    if (held) {
      sleepMs(1000);
      held = session.titleTime() == kHeld;
    }
  }
  ASSERT_TRUE(held) << "not held at " << kHeld << " but at " << session.titleTime();

  // Two lanes, the event's first, each 36 pixels from y 230.
  const int spanY = 249, probeY = 284;
  const std::string probe = "trigger probe";
  auto where = [&] { return "\n" + session.block(probe) + "at " + std::to_string(session.titleTime()) + "\n"; };

  // Move: the tick dragged half a second on, snapped to the beat.
  ASSERT_TRUE(session.drag(xAt(60500), probeY, xAt(61020), probeY));
  ASSERT_TRUE(session.saveUntilBlock(probe, "61000 300\n")) << where();
  // Power: the tick dragged down half the lane's height.
  ASSERT_TRUE(session.drag(xAt(61000), probeY, xAt(61000), probeY + 18));
  ASSERT_TRUE(session.saveUntil([](const std::string& text) {
    return std::regex_match(blockOf(text, "trigger probe"), std::regex("61000 300 0\\.[0-9]+\n"));
  })) << where();
  const std::string one = session.block(probe);
  const std::string two = one + "61500" + one.substr(5);
  // Resize: the event's end edge dragged half a second later.
  ASSERT_TRUE(session.drag(xAt(59000), spanY, xAt(59480), spanY));
  ASSERT_TRUE(session.saveUntilBlock("event span", "time = 58000\nlength = 1500\n")) << session.block("event span");
  // Add: T on the lane a beat after the tick, with its length and power;
  // Ctrl+S follows at once, as a quick hand types it.
  ASSERT_TRUE(session.moveTo(xAt(61500), probeY));
  screen.xdotool("key t");
  ASSERT_TRUE(session.saveUntilBlock(probe, two)) << where();
  // Delete: the new tick clicked alone, then Delete.
  ASSERT_TRUE(session.click(xAt(61500), probeY));
  screen.xdotool("key Delete");
  ASSERT_TRUE(session.saveUntilBlock(probe, one)) << where();
  // Undo brings it back, redo takes it away again.
  screen.xdotool("key ctrl+z");
  ASSERT_TRUE(session.saveUntilBlock(probe, two)) << where();
  screen.xdotool("key ctrl+y");
  ASSERT_TRUE(session.saveUntilBlock(probe, one)) << where();
  // With Alt nothing snaps: Alt+T adds where the mouse is, and a drag with
  // Alt held moves to the pixel; each undone again.
  ASSERT_TRUE(session.moveTo(xAt(62060), probeY));
  screen.xdotool("key alt+t");
  ASSERT_TRUE(session.saveUntilBlock(probe, one + "62060" + one.substr(5))) << where();
  screen.xdotool("key ctrl+z");
  ASSERT_TRUE(session.saveUntilBlock(probe, one)) << where();
  screen.xdotool("keydown alt");
  ASSERT_TRUE(session.drag(xAt(61000), probeY, xAt(61120), probeY));
  screen.xdotool("keyup alt");
  // 120 ms on, or 100 when the press was seen a pixel to the right.
  ASSERT_TRUE(session.saveUntil([&](const std::string& text) {
    const std::string body = blockOf(text, probe);
    return body == "61120" + one.substr(5) || body == "61100" + one.substr(5);
  })) << where();
  screen.xdotool("key ctrl+z");
  ASSERT_TRUE(session.saveUntilBlock(probe, one)) << where();

  // Record: the lane's tick selected, the demo playing, R twice a frame or
  // more apart, then paused again, which ends the recording.
  ASSERT_TRUE(session.click(xAt(61000), probeY));
  screen.xdotool("key space");
  auto waitForTimePast = [&](int ms) {
    for (int i = 0; i < 240; ++i) {
      if (session.titleTime() > ms) return true;
      sleepMs(250);
    }
    return false;
  };
  ASSERT_TRUE(waitForTimePast(kHeld)) << "the demo did not play on";
  screen.xdotool("key r");
  ASSERT_TRUE(waitForTimePast(session.titleTime() + 100));
  screen.xdotool("key r");
  ASSERT_TRUE(waitForTimePast(session.titleTime() + 100));
  screen.xdotool("key space");
  ASSERT_TRUE(session.saveUntil([](const std::string& text) {
    const std::string body = blockOf(text, "trigger probe");
    return std::count(body.begin(), body.end(), '\n') == 3;
  })) << where();
  const std::string recorded = session.block(probe);
  EXPECT_TRUE(std::regex_match(recorded, std::regex("([0-9]+ [0-9]+( [0-9.]+)?\n){3}"))) << recorded;

  // A new event and a new trigger list through the name dialog: the name
  // offered is taken with the dialog's ok button.
  struct Made {
    const char* key;
    const char* head;
  } made[] = {{"e", "event newevent"}, {"n", "trigger newtriggers"}};
  for (const Made& m : made) {
    SCOPED_TRACE(m.head);
    ASSERT_TRUE(session.moveTo(xAt(62000), spanY));
    Screenshot before;
    ASSERT_TRUE(before.take(screen));
    screen.xdotool(std::string("key ") + m.key);
    // The dialog, 200 by 100 in the middle of the screen, is drawn.
    ASSERT_TRUE(waitForScreen(screen, 60, [&](const Screenshot& shot) {
      int changed = 0;
      for (int y = 260; y < 340; ++y)
        for (int x = 310; x < 490; ++x) changed += shot.at(x, y) != before.at(x, y);
      return changed > 500;
    }));
    ASSERT_TRUE(session.click(400, 335));
    ASSERT_TRUE(session.saveUntil([&](const std::string& text) { return text.find(std::string(m.head) + "\n{\n") != std::string::npos; }))
        << program.logText();
  }
  EXPECT_TRUE(std::regex_match(session.block("event newevent"), std::regex("time = [0-9]+\nlength = [0-9]+\n")))
      << session.block("event newevent");
  EXPECT_EQ(session.block("trigger newtriggers"), "");

  // Everything was saved: Escape ends the run without an unsaved copy.
  screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(fs::exists(folder.path() / "run/data/script.txt.unsaved"));
  EXPECT_EQ(program.logText().find("reload: "), std::string::npos) << program.logText();
}

// ---- edits not saved -------------------------------------------------------

// The number of times `text` stands in the log.
size_t countInLog(const LiveProgram& program, const std::string& text) {
  const std::string log = program.logText();
  size_t count = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

// T on the probe lane, right of the now line, and waits until the header
// marks the edit unsaved.
void addUnsavedTrigger(RunningEditor& editor) {
  EditSession session(editor.screen, editor.script());
  ASSERT_TRUE(session.moveTo(kNowX + 50, kLaneY));
  editor.screen.xdotool("key t");
  ASSERT_TRUE(waitForScreen(editor.screen, 120, unsavedShown)) << "no unsaved edit shown after T";
}

// T half a beat after now, then Ctrl+S until the probe list is in the file.
void addSavedTrigger(EditSession& session, RunningEditor& editor) {
  ASSERT_TRUE(session.moveTo(kNowX + 50, kLaneY));
  editor.screen.xdotool("key t");
  ASSERT_TRUE(session.saveUntil([](const std::string& text) { return !blockOf(text, "trigger probe").empty(); }))
      << editor.program->logText();
}

const char* const kKeptLine = "sync edit: the sync edits not saved are kept in data/script.txt.unsaved";

// Whatever reads the script again, the edits not saved go into the copy
// first, the copy holds them (it is not the script again), and quitting
// afterwards claims nothing more.
TEST(ProgramSyncEdit, EveryWayOfReadingTheScriptAgainKeepsTheUnsavedEditsFirst) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  struct Way {
    const char* name;
    const char* keys;       // typed in the window, or
    const char* appended;   // what an editor adds to the script
    bool hideGui;           // Tab first: the music view is not drawn
  } ways[] = {
      {"an editor's save elsewhere", nullptr, "\n# a note typed in an editor\n", false},
      {"an editor's save with a new parse error", nullptr, "\nnamespace broken\n{\nx\n}\n", false},
      {"F1", "F1", nullptr, false},
      {"F2", "F2", nullptr, false},
      {"J", "j", nullptr, false},
      {"F1 with the GUI hidden", "F1", nullptr, true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    RunningEditor editor("syncreread", kSync);
    const fs::path script = editor.script();
    ASSERT_NO_FATAL_FAILURE(editor.start());
    LiveProgram& program = *editor.program;
    ASSERT_NO_FATAL_FAILURE(addUnsavedTrigger(editor));
    if (way.hideGui) {
      editor.screen.xdotool("key Tab");
      ASSERT_TRUE(waitForScreen(editor.screen, 120, [](const Screenshot& shot) { return !guiShown(shot); }));
    }
    const std::string before = readFile(script);
    if (way.keys) editor.screen.xdotool(std::string("key ") + way.keys);
    if (way.appended) writeFile(script, before + way.appended);
    ASSERT_TRUE(program.waitForLog(kKeptLine, 120)) << program.logText();
    const std::string copy = readFile(editor.folder.path() / "run/data/script.txt.unsaved");
    const std::string kept = blockOf(copy, "trigger probe");
    EXPECT_TRUE(std::regex_match(kept, std::regex("[0-9]+ 300\n"))) << copy;
    EXPECT_NE(copy, readFile(script));
    EXPECT_EQ(blockOf(readFile(script), "trigger probe"), "");

    editor.screen.xdotool("key Escape");
    ASSERT_TRUE(program.wait(120)) << program.logText();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(countInLog(program, "the sync edits not saved are kept in"), 1u) << program.logText();
    EXPECT_EQ(program.logText().find("are gone"), std::string::npos) << program.logText();
    EXPECT_FALSE(fs::exists(editor.folder.path() / "run/data/script.txt.unsaved-2"));
  }
}

// Ctrl+C, a kill or a closed terminal end the run through its normal end:
// the edits are kept and the status still says which signal it was.
TEST(ProgramSyncEdit, ASignalKeepsTheUnsavedEditsAndEndsTheRunCleanly) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  struct Stop {
    int signal;
    const char* name;
  } stops[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    RunningEditor editor("syncsignal", kSync);
    ASSERT_NO_FATAL_FAILURE(editor.start());
    LiveProgram& program = *editor.program;
    ASSERT_NO_FATAL_FAILURE(addUnsavedTrigger(editor));
    program.sendSignal(stop.signal);
    ASSERT_TRUE(program.wait(120)) << program.logText();
    EXPECT_EQ(program.exitCode(), 128 + stop.signal);
    EXPECT_NE(program.logText().find(std::string("stopped by ") + stop.name + ": quitting"), std::string::npos)
        << program.logText();
    EXPECT_NE(program.logText().find(kKeptLine), std::string::npos) << program.logText();
    // The normal end ran: the production stopped and said so.
    EXPECT_NE(program.logText().find("demo quitting.."), std::string::npos) << program.logText();
    const std::string kept = blockOf(readFile(editor.folder.path() / "run/data/script.txt.unsaved"), "trigger probe");
    EXPECT_TRUE(std::regex_match(kept, std::regex("[0-9]+ 300\n"))) << kept;
  }
}

// A copy left by an earlier run is named at the start, with what to do,
// and the next copy takes a name of its own.
TEST(ProgramSyncEdit, AnEarlierCopyIsNamedAtTheStartAndNeverWrittenOver) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("synccopies", kSync);
  const fs::path earlier = editor.folder.path() / "run/data/script.txt.unsaved";
  writeFile(earlier, "the edits of an earlier run\n");
  ASSERT_NO_FATAL_FAILURE(editor.start());
  LiveProgram& program = *editor.program;
  EXPECT_NE(program.logText().find("sync edit: data/script.txt.unsaved holds sync edits not saved in an earlier run: "
                                   "compare it with data/script.txt and copy back what you want, then delete it"),
            std::string::npos)
      << program.logText();
  ASSERT_NO_FATAL_FAILURE(addUnsavedTrigger(editor));
  editor.screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
  EXPECT_EQ(readFile(earlier), "the edits of an earlier run\n");
  EXPECT_NE(program.logText().find("the sync edits not saved are kept in data/script.txt.unsaved-2"),
            std::string::npos)
      << program.logText();
  const std::string kept = blockOf(readFile(editor.folder.path() / "run/data/script.txt.unsaved-2"), "trigger probe");
  EXPECT_TRUE(std::regex_match(kept, std::regex("[0-9]+ 300\n"))) << kept;
}

// The list's block has its brace on the header line, which the writer does
// not guess at: neither a save nor a copy can hold the edit. The first
// Escape tells why and the run goes on; the second quits.
TEST(ProgramSyncEdit, EscapeAsksOnceWhenTheUnsavedEditsCannotBeKept) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("syncnocopy", "\nbpm beat\n{\nbpm = 120\n}\ntrigger probe {\n}\n");
  ASSERT_NO_FATAL_FAILURE(editor.start());
  LiveProgram& program = *editor.program;
  EditSession session(editor.screen, editor.script());
  ASSERT_NO_FATAL_FAILURE(addUnsavedTrigger(editor));
  editor.screen.xdotool("key Escape");
  ASSERT_TRUE(program.waitForLog("Ctrl+S to save them, or Escape again to quit without them", 120))
      << program.logText();
  EXPECT_NE(program.logText().find("has no \"{\" line after its name"), std::string::npos) << program.logText();
  // Still running: the clock in the title moves on.
  const int asked = session.titleTime();
  bool movedOn = false;
  for (int i = 0; i < 240 && !movedOn; ++i) {
    movedOn = session.titleTime() > asked;
    if (!movedOn) sleepMs(250);
  }
  EXPECT_TRUE(movedOn) << "the run did not go on after the first Escape";
  EXPECT_EQ(program.logText().find("demo quitting.."), std::string::npos) << program.logText();
  editor.screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(fs::exists(editor.folder.path() / "run/data/script.txt.unsaved"));
}

// The program's own save is what it holds: an editor's broken save that
// makes it go back to its last good version goes back to that save, and
// the next save keeps what the first one wrote.
TEST(ProgramSyncEdit, AnOwnSaveIsTheLastGoodVersionABrokenReloadGoesBackTo) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("syncgood", kSync);
  const fs::path script = editor.script();
  ASSERT_NO_FATAL_FAILURE(editor.start());
  LiveProgram& program = *editor.program;
  EditSession session(editor.screen, script);
  ASSERT_NO_FATAL_FAILURE(addSavedTrigger(session, editor));
  const std::string first = blockOf(readFile(script), "trigger probe");
  writeFile(script, readFile(script) + "\nnamespace broken\n{\nx\n}\n");
  ASSERT_TRUE(program.waitForLog("has a new parse error: keeping its last good version", 120)) << program.logText();
  // One more trigger a beat on, and Ctrl+S.
  ASSERT_TRUE(session.moveTo(kNowX + 100, kLaneY));
  editor.screen.xdotool("key t");
  ASSERT_TRUE(session.saveUntil([&](const std::string& text) {
    const std::string block = blockOf(text, "trigger probe");
    return std::count(block.begin(), block.end(), '\n') == 2;
  })) << readFile(script) << program.logText();
  EXPECT_EQ(blockOf(readFile(script), "trigger probe").rfind(first, 0), 0u) << readFile(script);
  // The editor's lines stay too.
  EXPECT_NE(readFile(script).find("namespace broken"), std::string::npos);
  editor.screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
}

// The program's own save is skipped by the watcher only until the script
// is read again: an editor's change and its undo back to that save are
// both read, so the view never disagrees with the file.
TEST(ProgramSyncEdit, AnEditorsUndoBackToTheProgramsSaveIsReadAgain) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("syncundo", kSync);
  const fs::path script = editor.script();
  ASSERT_NO_FATAL_FAILURE(editor.start());
  LiveProgram& program = *editor.program;
  EditSession session(editor.screen, script);
  ASSERT_NO_FATAL_FAILURE(addSavedTrigger(session, editor));
  const std::string saved = readFile(script);
  writeFile(script, saved + "\n# an editor's line\n");
  ASSERT_TRUE(program.waitForLog("reload: ", 120)) << program.logText();
  const size_t reloads = countInLog(program, "reload: ");
  writeFile(script, saved);
  bool readAgain = false;
  for (int i = 0; i < 480 && !readAgain; ++i) {
    readAgain = countInLog(program, "reload: ") > reloads;
    if (!readAgain) sleepMs(250);
  }
  EXPECT_TRUE(readAgain) << program.logText();
  editor.screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
}

// ---- keys and drags through the real window ---------------------------------

// Held at the jump time: a drag let go above the view still ends (the next
// click on the lane moves nothing); Ctrl+S with the mouse over the scene
// saves (it used to reach the program as S, which mutes); T held down adds
// one trigger, not one a key repeat.
TEST(ProgramSyncEdit, ADragLetGoAboveTheViewCtrlSOverTheSceneAndTHeldDown) {
  if (!xvfbAndXdotoolAvailable()) GTEST_SKIP() << "needs Xvfb and xdotool";
  RunningEditor editor("synckeys", "\nbpm beat\n{\nbpm = 120\n}\ntrigger probe\n{\n60500 300\n}\n");
  const fs::path script = editor.script();
  ASSERT_NO_FATAL_FAILURE(editor.start());
  const PrivateDisplay& screen = editor.screen;
  LiveProgram& program = *editor.program;
  EditSession session(screen, script);
  screen.xdotool("key space");
  screen.xdotool("key j");
  bool held = false;
  for (int i = 0; i < 240 && !held; ++i) {
    sleepMs(500);
    held = session.titleTime() == kHeld;
  }
  ASSERT_TRUE(held) << "not held at " << kHeld << " but at " << session.titleTime();

  // The tick dragged a beat on, then the mouse goes above the view and lets go.
  ASSERT_TRUE(session.moveTo(xAt(60500), kLaneY));
  screen.xdotool("mousedown 1");
  ASSERT_TRUE(session.moveTo(xAt(60500) + 1, kLaneY));
  ASSERT_TRUE(session.moveTo(xAt(61000), kLaneY));
  ASSERT_TRUE(session.moveTo(xAt(61000), 40));
  screen.xdotool("mouseup 1");
  ASSERT_TRUE(session.moveTo(xAt(61000) + 1, 40));
  // A click on empty lane space further on.
  ASSERT_TRUE(session.click(xAt(62500), kLaneY));
  // Ctrl+S with the mouse over the scene.
  ASSERT_TRUE(session.moveTo(400, 40));
  ASSERT_TRUE(session.saveUntilBlock("trigger probe", "61000 300\n")) << session.block("trigger probe");

  // Playing, T held on the lane while the demo plays two seconds on.
  screen.xdotool("key space");
  ASSERT_TRUE(session.moveTo(xAt(62000), kLaneY));
  const int from = session.titleTime();
  screen.xdotool("keydown t");
  bool played = false;
  for (int i = 0; i < 480 && !played; ++i) {
    played = session.titleTime() > from + 2000;
    if (!played) sleepMs(100);
  }
  screen.xdotool("keyup t");
  ASSERT_TRUE(played) << "the demo did not play on";
  ASSERT_TRUE(session.saveUntil([](const std::string& text) {
    const std::string block = blockOf(text, "trigger probe");
    return std::count(block.begin(), block.end(), '\n') >= 2;
  })) << session.block("trigger probe") << program.logText();
  const std::string block = session.block("trigger probe");
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 2) << block;
  screen.xdotool("key Escape");
  ASSERT_TRUE(program.wait(120)) << program.logText();
}

}  // namespace
