// The GTK dialog itself, worked by a scripted user under a display: what it
// shows when it opens, the "Always on Top" rule on every change, what "+"
// returns, the three ways to cancel, and that the window is gone from the
// display when the dialog returns.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/PrivateDisplay.h"
#include "platform/ConfigDialog.h"
#include "app/StartupSettings.h"

namespace {

using platform::ConfigCheck;
using platform::ConfigDialogControls;
using platform::ConfigDialogResult;
using platform::ConfigDialogState;

platform::DisplayMode mode(int width, int height, int hz) {
  platform::DisplayMode m;
  m.bitsPerPixel = 32;
  m.width = width;
  m.height = height;
  m.refreshRate = hz;
  return m;
}

// The dialog runs on an X server of the test process's own: GTK opens its
// display once per process, and a private server keeps the tests apart from
// whatever else runs on a shared one.
// The user's locale is set before GTK can start, so a toolkit that switched
// the process to it would be caught (see LeavesTheNumberFormatAlone).
const PrivateDisplay& processDisplay() {
  static const PrivateDisplay display;
  static const bool named = display.running() && setenv("DISPLAY", display.name().c_str(), 1) == 0 &&
                            setenv("LC_ALL", "C.UTF-8", 1) == 0;
  (void)named;
  return display;
}

class GtkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!processDisplay().running()) GTEST_SKIP() << "needs Xvfb (scripts/setup installs it)";
  }

  // The opening state of a non-developer run on a 1920x1080 desktop.
  static ConfigDialogState opening() {
    StartupSettings s(mode(1920, 1080, 60), {mode(1280, 768, 60), mode(1920, 1080, 60), mode(1920, 1080, 75)});
    s.preselect(false);
    return s.dialogState();
  }

  ConfigDialogResult run(std::function<void(ConfigDialogControls&)> user, ConfigDialogState& left,
                         const std::string& caption = "configuration dialog test") {
    platform::ConfigDialogRequest request;
    request.caption = caption;
    request.initial = opening();
    request.alwaysOnTopEnabled = rule ? rule : &StartupSettings::alwaysOnTopEnabled;
    request.scriptedUser = std::move(user);
    std::string reason;
    const ConfigDialogResult result = platform::runConfigDialog(request, left, reason);
    EXPECT_NE(result, ConfigDialogResult::CannotShow) << reason;
    return result;
  }

  std::function<bool(const ConfigDialogState&)> rule;
};

TEST_F(GtkDialogTest, OpensWithTheGivenState) {
  ConfigDialogState shown;
  bool alwaysOnTopEnabled = true, soundEnabled = false;
  ConfigDialogState left;
  run(
      [&](ConfigDialogControls& c) {
        shown = c.state();
        alwaysOnTopEnabled = c.enabled(ConfigCheck::AlwaysOnTop);
        soundEnabled = c.enabled(ConfigCheck::Sound);
        c.pressCancel();
      },
      left);
  const ConfigDialogState expected = opening();
  EXPECT_EQ(shown.modeTexts, expected.modeTexts);
  EXPECT_EQ(shown.modeSelection, 2);
  EXPECT_EQ(shown.multisampleTexts, expected.multisampleTexts);
  EXPECT_EQ(shown.multisampleSelection, 3);
  EXPECT_TRUE(shown.fullscreen);
  EXPECT_TRUE(shown.sound);
  EXPECT_FALSE(shown.alwaysOnTop);
  EXPECT_FALSE(shown.alternative);
  EXPECT_FALSE(alwaysOnTopEnabled) << "\"Fullscreen\" is checked, so \"Always on Top\" starts greyed";
  EXPECT_TRUE(soundEnabled);
}

TEST_F(GtkDialogTest, AlwaysOnTopFollowsEveryChangeOfAnyControl) {
  // A rule that depends on other controls than "Fullscreen" shows whether
  // the dialog asks again after each kind of change.
  rule = [](const ConfigDialogState& s) {
    return !s.fullscreen && s.sound && s.multisampleSelection != 0 && s.modeSelection != 0;
  };
  struct Step {
    const char* name;
    std::function<void(ConfigDialogControls&)> act;
    bool enabled;
  } steps[] = {
      {"Fullscreen unchecked", [](ConfigDialogControls& c) { c.setChecked(ConfigCheck::Fullscreen, false); }, true},
      {"Sound unchecked", [](ConfigDialogControls& c) { c.setChecked(ConfigCheck::Sound, false); }, false},
      {"Sound checked", [](ConfigDialogControls& c) { c.setChecked(ConfigCheck::Sound, true); }, true},
      {"no multisampling", [](ConfigDialogControls& c) { c.selectMultisample(0); }, false},
      {"4x multisample", [](ConfigDialogControls& c) { c.selectMultisample(2); }, true},
      {"first mode", [](ConfigDialogControls& c) { c.selectMode(0); }, false},
      {"second mode", [](ConfigDialogControls& c) { c.selectMode(1); }, true},
      {"Fullscreen checked", [](ConfigDialogControls& c) { c.setChecked(ConfigCheck::Fullscreen, true); }, false},
  };
  std::vector<bool> seen;
  ConfigDialogState left;
  run(
      [&](ConfigDialogControls& c) {
        for (const Step& s : steps) {
          s.act(c);
          seen.push_back(c.enabled(ConfigCheck::AlwaysOnTop));
        }
        c.pressCancel();
      },
      left);
  ASSERT_EQ(seen.size(), sizeof steps / sizeof steps[0]);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], steps[i].enabled) << "after: " << steps[i].name;
}

TEST_F(GtkDialogTest, FullscreenTogglesAlwaysOnTopImmediately) {
  std::vector<bool> seen;
  ConfigDialogState left;
  run(
      [&](ConfigDialogControls& c) {
        seen.push_back(c.enabled(ConfigCheck::AlwaysOnTop));
        c.setChecked(ConfigCheck::Fullscreen, false);
        seen.push_back(c.enabled(ConfigCheck::AlwaysOnTop));
        c.setChecked(ConfigCheck::Fullscreen, true);
        seen.push_back(c.enabled(ConfigCheck::AlwaysOnTop));
        c.pressCancel();
      },
      left);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(GtkDialogTest, ConfirmReturnsTheControlsAsLeft) {
  ConfigDialogState left;
  const ConfigDialogResult result = run(
      [](ConfigDialogControls& c) {
        c.selectMode(0);
        c.selectMultisample(1);
        c.setChecked(ConfigCheck::Fullscreen, false);
        c.setChecked(ConfigCheck::AlwaysOnTop, true);
        c.setChecked(ConfigCheck::Sound, false);
        c.setChecked(ConfigCheck::Alternative, true);
        c.pressConfirm();
      },
      left);
  EXPECT_EQ(result, ConfigDialogResult::Confirmed);
  EXPECT_EQ(left.modeSelection, 0);
  EXPECT_EQ(left.multisampleSelection, 1);
  EXPECT_FALSE(left.fullscreen);
  EXPECT_TRUE(left.alwaysOnTop);
  EXPECT_FALSE(left.sound);
  EXPECT_TRUE(left.alternative);
}

TEST_F(GtkDialogTest, MinusCloseBoxAndAbandonedDialogCancel) {
  struct Case {
    const char* name;
    std::function<void(ConfigDialogControls&)> user;
  } cases[] = {
      {"\"-\"", [](ConfigDialogControls& c) { c.pressCancel(); }},
      {"close box", [](ConfigDialogControls& c) { c.pressCloseBox(); }},
      {"left without an answer", [](ConfigDialogControls&) {}},
  };
  for (const Case& c : cases) {
    ConfigDialogState left;
    left.modeSelection = 42;  // must stay untouched
    EXPECT_EQ(run(c.user, left), ConfigDialogResult::Cancelled) << c.name;
    EXPECT_EQ(left.modeSelection, 42) << c.name;
  }
}

TEST_F(GtkDialogTest, LeavesTheNumberFormatAlone) {
  // The script and the log read and write numbers in the "C" locale; a
  // toolkit that adopted the user's locale would break them for everyone
  // whose decimal separator is a comma.
  ConfigDialogState left;
  run([](ConfigDialogControls& c) { c.pressConfirm(); }, left);
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
}

TEST_F(GtkDialogTest, WindowIsGoneFromTheDisplayWhenTheDialogReturns) {
  if (!xdotoolAvailable()) GTEST_SKIP() << "needs xdotool";
  const std::string caption = "dialog gone test " + std::to_string(::getpid());
  const std::string search = "xdotool search --name '^" + caption + "$' 2>/dev/null";
  std::string whileOpen;
  ConfigDialogState left;
  run(
      [&](ConfigDialogControls& c) {
        whileOpen = processDisplay().run(search);
        c.pressConfirm();
      },
      left, caption);
  EXPECT_FALSE(whileOpen.empty()) << "the open dialog is found by its caption";
  EXPECT_EQ(processDisplay().run(search), "") << "no window of the dialog is left on the display";
}

}  // namespace
