// The music view's sync editor driven through the GUI's own input path: the
// mouse and keys go through the input snapshot, the GUI manager and the
// music window, as the program's window hands them over; the save goes
// through the program's GUI host into a script file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "app/Demo.h"
#include "app/DemoGuiHost.h"
#include "app/DemoSystem.h"
#include "base/Files.h"
#include "base/Keys.h"
#include "base/Log.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "gui/GuiPainter.h"
#include "gui/MusicWindow.h"
#include "gui/SyncEditInput.h"
#include "script/Params.h"
#include "script/ScriptLoader.h"
#include "script/SyncScriptWriter.h"
#include "support/FakeInput.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"
#include "sync/SyncManager.h"

using democore::SyncKind;
using democore::SyncManager;
using democore::TriggerList;
using demogui::EditLane;
using demogui::GUIManager;

namespace {

// Draws nothing; text is 6 pixels a character, a line 11 pixels high.
class QuietPainter : public demogui::GuiPainter {
 public:
  void beginFrame(int, int) override {}
  void endFrame() override {}
  void drawShape(demogui::GuiShape, const std::vector<demogui::GuiVertex>&) override {}
  void setLineWidth(float) override {}
  void setScaledLineWidth(float) override {}
  void drawText(float, float, const std::string& text, const demomath::Color4&, int) override { texts.insert(text); }
  float textWidth(const std::string& text) override { return 6.0f * static_cast<float>(text.size()); }
  float lineHeight() override { return 11.0f; }
  std::set<std::string> texts;
};

class ScriptDemo : public democore::Demo {
 public:
  explicit ScriptDemo(const std::string& path) : Demo(democore::kDemoProduction, path, NoStartup{}) {}
};

const char* const kScript =
    "# timing of the drop\n"
    "bpm songbeat\n{\nbpm = 120\n}\n"
    "\n"
    "event glow\n{\ntime = 3000\nlength = 1000\n}\n"
    "\n"
    "# kicks\n"
    "trigger hits\n{\n1000 300\n2000 200 0.5\n}\n";

class MusicViewEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    logging::redirect(&log);
    DemoSystem::instance().reset();
    path = folder.write("script.txt", kScript);
    demo = std::make_unique<ScriptDemo>(path);
    ScriptLoader loader;
    loader.readText(kScript);
    loader.interpret(demo.get());
    demogui::setPainter(&painter);
    demogui::setInputSource(&fake);
    demogui::input() = demogui::InputState();
    demogui::input().windowHeight = 600;
    demogui::setScreenWidth(800);
    programGui().reset();
    host = std::make_unique<DemoGuiHost>(demo.get());
    programGui().start(*host, 800, 600);
    programGui().currentView = 4;
    window = programGui().musicWindow.get();
    DemoSystem::instance().timer().seek(2000);
    frame();
  }
  void TearDown() override {
    programGui().reset();
    demogui::setInputSource(nullptr);
    demogui::setPainter(nullptr);
    demogui::input() = demogui::InputState();
    SyncManager::instance().clear();
    Params::instance().reset();
    DemoSystem::instance().reset();
    logging::redirect(nullptr);
  }

  // One frame of the program: input polled, the GUI updated, then drawn.
  void frame() {
    // A key pressed counts for the whole frame, as the program's key edges do.
    demogui::pollInputFrom(fake);
    taken = programGui().update();
    fake.pressed.clear();
    painter.texts.clear();
    window->draw();
  }
  void moveTo(int x, int y) {
    fake.x = static_cast<float>(x);
    fake.y = static_cast<float>(y);
    frame();
  }
  void press(int x, int y) {
    moveTo(x, y);
    fake.left = true;
    frame();
  }
  void release() {
    fake.left = false;
    frame();
  }
  void drag(int x0, int y0, int x1, int y1) {
    press(x0, y0);
    moveTo((x0 + x1) / 2, (y0 + y1) / 2);
    moveTo(x1, y1);
    release();
  }
  void key(int vk, std::set<int> held = {}) {
    fake.held = held;
    fake.pressed.insert(vk);
    frame();
    fake.held.clear();
  }
  int xOf(int time) const { return static_cast<int>(window->axis().xOf(time)); }
  int laneMiddle(const std::string& name) const {
    for (const EditLane& lane : programGui().syncEditor().lanes()) {
      if (lane.name == name) return lane.top + lane.height / 2;
    }
    ADD_FAILURE() << "no lane " << name;
    return 0;
  }
  int laneHeight(const std::string& name) const {
    for (const EditLane& lane : programGui().syncEditor().lanes()) {
      if (lane.name == name) return lane.height;
    }
    return 0;
  }
  const TriggerList& hits() const { return *SyncManager::instance().findTriggerList("hits"); }
  bool shows(const std::string& piece) const {
    for (const std::string& text : painter.texts) {
      if (text.find(piece) != std::string::npos) return true;
    }
    return false;
  }

  std::ostringstream log;
  TempFolder folder{"lh-musicedit"};
  std::string path;
  std::unique_ptr<ScriptDemo> demo;
  std::unique_ptr<DemoGuiHost> host;
  QuietPainter painter;
  FakeInput fake;
  demogui::MusicWindow* window = nullptr;
  bool taken = false;  // the GUI kept the frame's keys from the program
};

TEST_F(MusicViewEdit, OneEditOfEachKindThroughTheMouseAndKeysThenSave) {
  const int hitsY = laneMiddle("hits");
  const int glowY = laneMiddle("glow");

  // Select a tick: the header names it.
  press(xOf(1000), hitsY);
  release();
  ASSERT_EQ(programGui().syncEditor().edit().selection().size(), 1u);
  EXPECT_TRUE(shows("hits #0: 1000 ms, length 300, power 1")) << "the info line";
  EXPECT_TRUE(shows("snap 1"));

  // Move it: dragged 26 pixels (520 ms) right it snaps to the beat at 1500.
  drag(xOf(1000), hitsY, xOf(1000) + 26, hitsY);
  EXPECT_EQ(hits().triggers[0].time, 1500);
  EXPECT_TRUE(shows("* unsaved"));

  // Its power: dragged up by half the lane's height.
  const int half = laneHeight("hits") / 2;
  drag(xOf(1500), hitsY, xOf(1500), hitsY - half);
  EXPECT_NEAR(hits().triggers[0].power, 1.0f + static_cast<float>(half) / laneHeight("hits"), 0.011f);

  // The event's end edge, from 4000 to 5000.
  drag(xOf(4000), glowY, xOf(5000), glowY);
  EXPECT_EQ(SyncManager::instance().findEvent("glow")->length, 2000);

  // G: half beats; T adds a trigger at the snapped mouse time.
  key('G');
  EXPECT_TRUE(shows("snap 1/2"));
  moveTo(xOf(2240), hitsY);
  key('T');
  ASSERT_EQ(hits().count(), 3);
  EXPECT_EQ(hits().triggers[2].time, 2250);

  // A box over the lane selects the two later ticks; Delete removes them.
  drag(xOf(1900), hitsY + 2, xOf(2400), hitsY + 2);
  EXPECT_EQ(programGui().syncEditor().edit().selection().size(), 2u);
  key(vk::Delete);
  ASSERT_EQ(hits().count(), 1);

  // Undo and redo with the keys.
  key('Z', {vk::Control});
  EXPECT_EQ(hits().count(), 3);
  key('Y', {vk::Control});
  EXPECT_EQ(hits().count(), 1);
  key('Z', {vk::Control, vk::Shift});  // Ctrl+Shift+Z redoes: nothing left to redo
  EXPECT_EQ(hits().count(), 1);

  // R while the music plays records at the clock's time, unsnapped.
  programGui().syncEditor().edit().select({SyncKind::Trigger, "hits", 0}, false);
  for (int t : {6000, 6016, 6033}) {
    DemoSystem::instance().timer().seek(t);
    frame();
  }
  DemoSystem::instance().timer().seek(6050);
  key('R');
  EXPECT_TRUE(shows("REC"));
  ASSERT_EQ(hits().count(), 2);
  EXPECT_EQ(hits().triggers[1].time, 6050);

  // Ctrl+S saves into the script, keeping its comments; the program's own
  // keys (S mutes) do not see the frame.
  key('S', {vk::Control});
  EXPECT_TRUE(taken);
  EXPECT_FALSE(shows("* unsaved"));
  const std::string power = syncscript::formatPower(hits().triggers[0].power);
  EXPECT_EQ(readFile(path),
            "# timing of the drop\n"
            "bpm songbeat\n{\nbpm = 120\n}\n"
            "\n"
            "event glow\n{\ntime = 3000\nlength = 2000\n}\n"
            "\n"
            "# kicks\n"
            "trigger hits\n{\n1500 300 " + power + "\n6050 300 " + power + "\n}\n");
  // The save is the program's own: the watcher leaves it alone.
  EXPECT_TRUE(syncscript::isOwnSave(path));
}

TEST_F(MusicViewEdit, ANewListThroughTheNameDialogAndTheUnsavedCopyAtQuit) {
  moveTo(400, 300);
  key('N');
  demogui::GUITextInputDialog& dialog = *programGui().textInputDialog;
  ASSERT_EQ(programGui().activeDialog, &dialog);
  // Whatever the field held, the name is typed after it.
  for (int c : {'T', 'A', 'P'}) key(c);
  const std::string typed = dialog.text;
  ASSERT_FALSE(dialog.buttons.empty());
  const demogui::GUIButton& ok = *dialog.buttons[0];
  press(ok.x + 2, ok.y + 2);
  release();
  EXPECT_EQ(programGui().activeDialog, nullptr);
  EXPECT_NE(SyncManager::instance().findTriggerList(typed), nullptr) << typed;

  // Quitting with it not saved keeps it beside the script, not in it.
  EXPECT_TRUE(programGui().syncEditor().saveUnsavedCopy(host.get()));
  EXPECT_EQ(readFile(path), kScript);
  EXPECT_NE(readFile(path + ".unsaved").find("trigger " + typed + "\n{\n}\n"), std::string::npos);
  EXPECT_NE(log.str().find("kept in " + path + ".unsaved"), std::string::npos) << log.str();
}

// A key held down repeats; each repeat would stack a trigger on the last.
// T and R add one trigger a press, while the clock plays on.
TEST_F(MusicViewEdit, AKeyHeldDownAddsOneTriggerAPress) {
  struct Held {
    int key;
    const char* what;
  } keys[] = {{'T', "T adds"}, {'R', "R records"}};
  int t = 6000;
  for (const Held& held : keys) {
    SCOPED_TRACE(held.what);
    programGui().syncEditor().edit().select({SyncKind::Trigger, "hits", 0}, false);
    moveTo(xOf(2700), laneMiddle("hits"));
    const int before = hits().count();
    for (int i = 0; i < 20; ++i) {
      DemoSystem::instance().timer().seek(t += 16);
      if (i > 0) fake.repeated.insert(held.key);
      key(held.key);
    }
    fake.repeated.clear();
    programGui().syncEditor().edit().endRecording();
    EXPECT_EQ(hits().count(), before + 1);
  }
}

// Ctrl+S saves with the mouse anywhere while the view is shown; over the
// scene it used to reach the program as a bare S, which mutes.
TEST_F(MusicViewEdit, CtrlSSavesWhereverTheMouseIs) {
  moveTo(xOf(2700), laneMiddle("hits"));
  key('T');
  ASSERT_EQ(hits().count(), 3);
  moveTo(400, 20);
  ASSERT_FALSE(window->contains(400, 20));
  key('S', {vk::Control});
  EXPECT_TRUE(taken) << "the program's own keys saw the frame";
  EXPECT_FALSE(programGui().syncEditor().edit().unsaved());
  const std::string added = syncscript::formatTriggerLine(hits().triggers[2]) + "\n";
  EXPECT_NE(readFile(path).find(added), std::string::npos) << readFile(path);
}

// A drag let go outside the window (which hears no release there) ends:
// the next click on the lane does not move the tick again.
TEST_F(MusicViewEdit, ADragLetGoOutsideTheWindowEnds) {
  const int hitsY = laneMiddle("hits");
  press(xOf(1000), hitsY);
  moveTo(xOf(1000) + 13, hitsY);
  moveTo(xOf(1000) + 26, hitsY);
  ASSERT_EQ(hits().triggers[0].time, 1500);
  moveTo(xOf(1000) + 26, 20);
  ASSERT_FALSE(window->contains(xOf(1000) + 26, 20));
  release();
  EXPECT_FALSE(programGui().syncEditor().edit().dragging());
  // A click on empty lane space far on.
  press(xOf(3500), hitsY);
  moveTo(xOf(3500) + 1, hitsY);
  release();
  EXPECT_EQ(hits().triggers[0].time, 1500);
  EXPECT_EQ(hits().triggers[1].time, 2000);
}

// Paused, the clock still moves while Right is held (each step a seek), but
// nothing plays: R records nothing.
TEST_F(MusicViewEdit, RRecordsNothingWhileThePausedClockIsSteppedOn) {
  programGui().syncEditor().edit().select({SyncKind::Trigger, "hits", 0}, false);
  moveTo(xOf(2700), laneMiddle("hits"));
  DemoSystem::instance().setPaused(true);
  int t = 6000;
  for (int i = 0; i < 4; ++i) {
    DemoSystem::instance().timer().seek(t += 100);
    frame();
  }
  DemoSystem::instance().timer().seek(t += 100);
  key('R');
  EXPECT_FALSE(programGui().syncEditor().edit().recording());
  EXPECT_EQ(hits().count(), 2);
  EXPECT_TRUE(shows("recording needs the music playing"));
  DemoSystem::instance().setPaused(false);
}

// Under --data DIR the script is DIR/script.txt, and the messages say so
// rather than data/script.txt, which is not where anything was written.
TEST_F(MusicViewEdit, MessagesNameTheScriptWhereItIsFound) {
  files::setDataFolder(folder.path().string());
  auto dataDemo = std::make_unique<ScriptDemo>("data/script.txt");
  DemoGuiHost dataHost(dataDemo.get());
  moveTo(xOf(2700), laneMiddle("hits"));
  key('T');
  EXPECT_TRUE(programGui().syncEditor().save(&dataHost));
  files::setDataFolder("");
  EXPECT_NE(log.str().find("sync edits saved to " + path), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("data/script.txt"), std::string::npos) << log.str();
}

}  // namespace
