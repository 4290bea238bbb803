// The frame loop's message step at a low frame rate: every message waiting
// is taken in one frame, so a key let go is up in the next frame however
// many repeats the keyboard queued, and the reload keys act once per press.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/Demo.h"
#include "app/DemoGuiHost.h"
#include "app/DemoSystem.h"
#include "app/MainLoop.h"
#include "base/Keys.h"
#include "gui/GUIManager.h"
#include "platform/Platform.h"
#include "render/ShaderManager.h"
#include "script/Params.h"
#include "sync/KeyState.h"
#include "sync/SyncManager.h"
#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"
#include "support/WindowKeys.h"

namespace fs = std::filesystem;

namespace {

class FrameKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseAllKeys(); }
  void TearDown() override { releaseAllKeys(); }
  GLWindow& window() { return DemoSystem::instance().window(); }
  bool frame(int* quit = nullptr) { return takeFrameMessages(window(), quit); }
};

TEST_F(FrameKeysTest, AKeyLetGoIsUpInTheNextFrameWhateverRepeatsWereQueued) {
  struct Case {
    const char* what;
    int repeats;  // the keyboard's repeats queued behind one slow frame
  } cases[] = {{"held with a few repeats", 5}, {"held for seconds", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    queueKeyDown(vk::Right);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(window().keyPressed(vk::Right));
    for (int i = 0; i < c.repeats; ++i) queueKeyDown(vk::Right);
    queueKeyUp(vk::Right);
    EXPECT_FALSE(frame());
    EXPECT_FALSE(window().keyHeld(vk::Right)) << "the key is up in the frame that took the release";
    EXPECT_FALSE(frame());
    EXPECT_FALSE(window().keyPressed(vk::Right));
  }
}

TEST_F(FrameKeysTest, ATapWithinOneFrameIsHeldForThatFrameAndUpInTheNext) {
  for (int taps : {1, 40}) {
    SCOPED_TRACE(taps);
    queueKeyDown(vk::Control);
    for (int i = 0; i < taps; ++i) {
      queueKeyDown('4');
      queueKeyUp('4');
    }
    queueKeyUp(vk::Control);
    EXPECT_FALSE(frame());
    EXPECT_TRUE(window().keyPressed('4')) << "one press";
    EXPECT_TRUE(window().keyHeld('4') && window().keyHeld(vk::Control)) << "Ctrl+4 is seen as held";
    EXPECT_FALSE(frame());
    EXPECT_FALSE(window().keyHeld('4') || window().keyHeld(vk::Control));
    EXPECT_FALSE(window().keyPressed('4'));
  }
}

TEST_F(FrameKeysTest, AModifierLetGoBeforeItsKeyStillCountsInTheFrameOfThePress) {
  // Ctrl+S as a quick hand (and xdotool) types it: Ctrl down, S down, Ctrl
  // up, S up; a slow frame may end after any of these steps.
  struct Step {
    bool down;
    int key;
  };
  const Step typed[] = {{true, vk::Control}, {true, 'S'}, {false, vk::Control}, {false, 'S'}};
  for (int split = 0; split <= 4; ++split) {
    SCOPED_TRACE("frame ends after step " + std::to_string(split));
    bool pressSeen = false;
    for (int part = 0; part < 2; ++part) {
      for (int i = part == 0 ? 0 : split; i < (part == 0 ? split : 4); ++i) {
        if (typed[i].down) queueKeyDown(typed[i].key);
        else queueKeyUp(typed[i].key);
      }
      frame();
      if (window().keyPressed('S')) {
        pressSeen = true;
        EXPECT_TRUE(window().keyHeld(vk::Control)) << "S without Ctrl: a mute instead of a save";
        EXPECT_TRUE(window().keyPressedWithControl('S'));
      }
    }
    EXPECT_TRUE(pressSeen);
    frame();
    EXPECT_FALSE(window().keyHeld(vk::Control) || window().keyHeld('S'));
  }
}

TEST_F(FrameKeysTest, EachPressOfAFrameKnowsWhetherCtrlWasDown) {
  // T, then Ctrl+S, in one slow frame: T is no Ctrl shortcut.
  queueKeyDown('T');
  queueKeyUp('T');
  queueKeyDown(vk::Control);
  queueKeyDown('S');
  queueKeyUp(vk::Control);
  queueKeyUp('S');
  frame();
  EXPECT_TRUE(window().keyPressed('T'));
  EXPECT_FALSE(window().keyPressedWithControl('T'));
  EXPECT_TRUE(window().keyPressedWithControl('S'));
  frame();
  EXPECT_FALSE(window().keyPressedWithControl('S')) << "an edge lasts one frame";
}

TEST_F(FrameKeysTest, AClickWithinOneFrameIsDownForThatFrameAndUpInTheNext) {
  using platform::MessageType;
  struct Case {
    const char* what;
    MessageType down, up;
    bool (GLWindow::*button)() const;
  } cases[] = {{"left", MessageType::LButtonDown, MessageType::LButtonUp, &GLWindow::leftButton},
               {"right", MessageType::RButtonDown, MessageType::RButtonUp, &GLWindow::rightButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Message message;
    message.x = 120;
    message.y = 80;
    message.type = c.down;
    platform::pushMessage(message);
    message.type = c.up;
    platform::pushMessage(message);
    EXPECT_FALSE(frame());
    EXPECT_TRUE((window().*c.button)()) << "the press is seen";
    EXPECT_FALSE(frame());
    EXPECT_FALSE((window().*c.button)()) << "and the release in the next frame";
    // A press held over frames is let go in the frame of its release.
    message.type = c.down;
    platform::pushMessage(message);
    EXPECT_FALSE(frame());
    message.type = c.up;
    platform::pushMessage(message);
    EXPECT_FALSE(frame());
    EXPECT_FALSE((window().*c.button)());
  }
}

TEST_F(FrameKeysTest, EscapeBehindManyTapsIsSeenInTheSameFrame) {
  for (int i = 0; i < 140; ++i) {
    queueKeyDown(vk::Left);
    queueKeyUp(vk::Left);
  }
  queueKeyDown(vk::Escape);
  EXPECT_FALSE(frame());
  EXPECT_TRUE(window().keyHeld(vk::Escape));
}

TEST_F(FrameKeysTest, AQuitEndsTheStepAndLeavesWhatFollowsQueued) {
  queueKeyDown(vk::Space);
  platform::postQuit(3);
  queueKeyDown(vk::Tab);
  int code = 0;
  EXPECT_TRUE(frame(&code));
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(window().keyPressed(vk::Space));
  EXPECT_FALSE(window().keyPressed(vk::Tab));
  EXPECT_FALSE(frame());
  EXPECT_TRUE(window().keyPressed(vk::Tab));
}

class ScriptDemo : public democore::Demo {
 public:
  explicit ScriptDemo(const std::string& path) : Demo(democore::kDemoProduction, path, NoStartup{}) {}
};

// A demo of a one-block script in a folder of its own, in developer mode;
// what it loaded is cleared when it goes.
struct ProbeDemo {
  static bool writeScript() {
    fs::create_directories("data/shaders");
    writeFile("data/script.txt", "namespace probe\n{\nint value = 1\n}\n");
    return true;
  }
  ProbeDemo() { DemoSystem::instance().setDevMode(true); }
  ~ProbeDemo() {
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    ShaderManager::instance().clear();
  }

  TempWorkFolder dir{"lh-framekeys"};
  bool written = writeScript();
  ScriptDemo demo{"data/script.txt"};
};

TEST_F(FrameKeysTest, ReloadKeysActOncePerPressHoweverLongTheyAreHeld) {
  ProbeDemo probe;
  ScriptDemo& demo = probe.demo;
  DemoSystem& system = DemoSystem::instance();
  for (int key : {int(vk::F1), int(vk::F2), int('J')}) {
    SCOPED_TRACE(key);
    CapturedLog log;
    queueKeyDown(key);
    for (int i = 0; i < 5; ++i) {
      if (i > 0 && i % 2 == 0) queueKeyDown(key);  // the keyboard's repeats
      frame();
      system.handleKeys(system.window(), programGui(), &demo);
    }
    EXPECT_EQ(log.occurrences("loading script data/script.txt"), 1) << log.text();
    queueKeyUp(key);
    frame();
    system.handleKeys(system.window(), programGui(), &demo);
  }
}

// A keyboard set by hand: the demo must act on what it is handed, not on
// the window or the platform's key state.
class HandedKeys : public democore::KeyState {
 public:
  bool held(int vk) const override { return heldKeys.count(vk) > 0; }
  bool pressed(int vk) const override { return pressedKeys.count(vk) > 0 || anew.count(vk) > 0; }
  bool pressedAnew(int vk) const override { return anew.count(vk) > 0; }
  std::set<int> heldKeys, pressedKeys, anew;
};

TEST_F(FrameKeysTest, TheDemoReadsItsKeysFromTheKeyStateItIsHanded) {
  ProbeDemo probe;
  // The stopwatch runs while Return is held in the keys handed down.
  DemoSystem& system = DemoSystem::instance();
  {
    CapturedLog log;
    HandedKeys returnHeld;
    returnHeld.heldKeys = {vk::Return};
    system.timer().seek(3000);
    probe.demo.handleKeys(returnHeld);
    system.timer().seek(3400);
    probe.demo.handleKeys(HandedKeys());
    EXPECT_EQ(log.text(), "3000 400\n");
  }

  // The reloads act on presses anew without Ctrl.
  struct Case {
    const char* what;
    std::set<int> held, pressed, anew;
    bool reloads;
  } cases[] = {
      {"F1 pressed anew", {}, {}, {vk::F1}, true},
      {"F1 only repeated", {vk::F1}, {vk::F1}, {}, false},
      {"Ctrl+F1", {vk::Control}, {}, {vk::F1}, false},
      {"Ctrl+F1 with the right Ctrl", {vk::RControl}, {}, {vk::F1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandedKeys keys;
    keys.heldKeys = c.held;
    keys.pressedKeys = c.pressed;
    keys.anew = c.anew;
    CapturedLog log;
    probe.demo.handleKeys(keys);
    EXPECT_EQ(log.occurrences("loading script data/script.txt"), c.reloads ? 1 : 0) << log.text();
  }
}

TEST_F(FrameKeysTest, TabAndCtrlNumberInOneSlowFrameOpenTheGuiInThatView) {
  ProbeDemo probe;
  ScriptDemo& demo = probe.demo;
  DemoSystem& system = DemoSystem::instance();
  system.setGuiShown(false);
  demogui::GUIManager& gui = programGui();
  gui.start(programGuiHost(&demo), 800, 600);
  gui.currentView = 1;
  // Typed quickly while one frame draws: Tab, then Ctrl+4, all let go.
  queueKeyDown(vk::Tab);
  queueKeyUp(vk::Tab);
  queueKeyDown(vk::Control);
  queueKeyDown('4');
  queueKeyUp('4');
  queueKeyUp(vk::Control);
  frame();
  system.handleKeys(system.window(), programGui(), &demo);
  EXPECT_TRUE(system.guiShown());
  EXPECT_EQ(gui.currentView, 4);
  // Tab alone hides it again and leaves the view as it is.
  queueKeyDown(vk::Tab);
  queueKeyUp(vk::Tab);
  frame();
  system.handleKeys(system.window(), programGui(), &demo);
  frame();
  EXPECT_FALSE(system.guiShown());
  EXPECT_EQ(gui.currentView, 4);
  gui.reset();
  gui.currentView = 1;
}

}  // namespace
