// The decisions behind the configuration dialog, without a display: which
// modes are offered, what is preselected, the texts of both lists, when
// "Always on Top" is usable, what "+" copies and what the command line
// changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DemoSystem.h"
#include "app/CommandLine.h"
#include "app/StartupSettings.h"

namespace {

// Builds a mode with every field the filter looks at. The depth defaults to 32 bits, so a case
// passes `bits` only when it tests rejection by depth.
platform::DisplayMode mode(int width, int height, int hz, int bits = 32) {
  platform::DisplayMode m;
  m.bitsPerPixel = bits;
  m.width = width;
  m.height = height;
  m.refreshRate = hz;
  return m;
}

// Renders each mode as "WxH@Hz" and drops the depth, so a list compares as strings and a failure
// prints the whole list. For example, mode(1280, 768, 75) becomes "1280x768@75".
std::vector<std::string> sizesOf(const std::vector<platform::DisplayMode>& modes) {
  std::vector<std::string> out;
  for (const auto& m : modes)
    out.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "@" + std::to_string(m.refreshRate));
  return out;
}

// Sets the options of the run for one test and restores the defaults after.
class CommandLineScope {
 public:
  // The parser's error text is attached to the failure when parsing is rejected. The parsed
  // options become the run's options for as long as the scope lives.
  explicit CommandLineScope(const std::vector<std::string>& args) {
    CommandLine options;
    std::string error;
    EXPECT_TRUE(parseCommandLine(args, options, error)) << error;
    setCommandLine(options);
  }
  // Installing a default CommandLine on destruction means the next test starts with no options.
  // This also holds when an ASSERT in the test body returns early.
  ~CommandLineScope() { setCommandLine(CommandLine{}); }
};

// The desktop size appears twice in monitorModes(), at 60 and at 75 Hz, which is what the
// preselection cases rely on.
const platform::DisplayMode kDesktop = mode(1920, 1080, 60);

// A typical monitor: several sizes, the desktop size at two refresh rates.
std::vector<platform::DisplayMode> monitorModes() {
  // The indices used throughout are: 0 is 1024x768@60, 1 is 1280x768@60, 2 is 1280x768@75, 3 is
  // 1280x1024@60, 4 is 1920x1080@60 and 5 is 1920x1080@75.
  return {mode(1024, 768, 60), mode(1280, 768, 60), mode(1280, 768, 75), mode(1280, 1024, 60),
          mode(1920, 1080, 60), mode(1920, 1080, 75)};
}

}  // namespace

// ---- which modes are offered ---------------------------------------------------

TEST(ModeFilter, KeepsModesOfAtLeast32BitsAnd640x768) {
  // Each rejected row sits one step past a single limit: 639 wide, 767 high, or 24 or 16 bits.
  // 800x600 is wide enough and fails on height alone.
  struct Case {
    platform::DisplayMode mode;
    bool offered;
  } cases[] = {
      {mode(640, 768, 60), true},   {mode(1920, 1080, 60), true}, {mode(639, 768, 60), false},
      {mode(640, 767, 60), false},  {mode(1024, 768, 60, 24), false}, {mode(1024, 768, 60, 16), false},
      {mode(800, 600, 60), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartupSettings::qualifies(c.mode), c.offered)
        << c.mode.width << "x" << c.mode.height << " at " << c.mode.bitsPerPixel << " bits";
}

TEST(ModeFilter, KeepsEnumerationOrderAndDuplicates) {
  // Six modes go in. 800x600 (too low) and 1920x1080 at 24 bits are expected to drop out. The
  // repeated 1920x1080@60 stays where it was, leaving four entries.
  const StartupSettings s(kDesktop, {mode(1920, 1080, 60), mode(800, 600, 60), mode(1280, 1024, 60),
                                     mode(1920, 1080, 60), mode(1920, 1080, 75, 24), mode(1024, 768, 75)});
  EXPECT_EQ(sizesOf(s.modes),
            (std::vector<std::string>{"1920x1080@60", "1280x1024@60", "1920x1080@60", "1024x768@75"}));
}

TEST(ModeFilter, EmptyListOffersTheDesktopMode) {
  // A small virtual screen has no qualifying mode; the desktop itself is
  // offered so a window can still be opened.
  const platform::DisplayMode small = mode(1024, 600, 60);
  // Both listed modes are under 768 high, so the list is expected to hold only the desktop mode
  // passed as the first argument.
  StartupSettings s(small, {mode(1024, 600, 60), mode(800, 600, 60)});
  ASSERT_EQ(sizesOf(s.modes), (std::vector<std::string>{"1024x600@60"}));
  // Called without preselect(), yet width, height and refresh rate are expected to come from the
  // only entry, index 0.
  s.takePreselection(false);
  EXPECT_EQ(s.width(), 1024);
  EXPECT_EQ(s.height(), 600);
  EXPECT_EQ(s.refreshRate(), 60);
  EXPECT_EQ(s.dialogState().modeTexts, (std::vector<std::string>{"1024x600 32 bpp 60 hz"}));
}

TEST(ModeFilter, NoDisplayLeavesTheListEmptyAndNothingSelected) {
  // A default mode with an empty list is expected to produce no fallback entry, unlike a real
  // desktop. A selection of -1 means no row is selected.
  StartupSettings s(platform::DisplayMode{}, {});
  EXPECT_TRUE(s.modes.empty());
  s.preselect(false);
  EXPECT_EQ(s.dialogState().modeSelection, -1);
}

// ---- preselection ---------------------------------------------------------------

TEST(Preselection, PicksTheLastMatchingModeOrTheFirst) {
  // `expected` is an index into `modes`. With monitorModes(), developer mode matches 1280x768 at 1
  // and 2 and takes the last, 2. Normal mode matches 1920x1080 at 4 and 5 and takes 5. The refresh
  // rate never decides: in the third case the 60 Hz entry wins only by being later. With no match
  // the result is 0, even when developer mode could have used the desktop size.
  struct Case {
    const char* name;
    platform::DisplayMode desktop;
    std::vector<platform::DisplayMode> modes;
    bool developerMode;
    int expected;
  } cases[] = {
      {"developer mode takes the last 1280x768", kDesktop, monitorModes(), true, 2},
      {"the desktop size at the later refresh rate", kDesktop, monitorModes(), false, 5},
      {"75 Hz listed first: the later 60 Hz entry wins", kDesktop,
       {mode(1920, 1080, 75), mode(1920, 1080, 60), mode(1024, 768, 60)}, false, 1},
      {"developer mode without 1280x768 takes the first, not the desktop size", kDesktop,
       {mode(1024, 768, 60), mode(1920, 1080, 60)}, true, 0},
      {"no mode of the desktop size takes the first", mode(2560, 1440, 60),
       {mode(1024, 768, 60), mode(1280, 1024, 60)}, false, 0},
  };
  for (const Case& c : cases) {
    const StartupSettings s(c.desktop, c.modes);
    EXPECT_EQ(s.preselectedMode(c.developerMode), c.expected) << c.name;
  }
}

TEST(Preselection, DialogOpensWithThePreselectedValues) {
  struct Case {
    bool developerMode;
    int modeSelection;
    bool fullscreen;
  } cases[] = {{true, 2, false}, {false, 5, true}};
  for (const Case& c : cases) {
    StartupSettings s(kDesktop, monitorModes());
    s.preselect(c.developerMode);
    const platform::ConfigDialogState d = s.dialogState();
    SCOPED_TRACE(c.developerMode ? "developer mode" : "normal mode");
    EXPECT_EQ(d.modeSelection, c.modeSelection);
    EXPECT_EQ(d.multisampleSelection, 3);  // 8x multisample
    EXPECT_EQ(d.fullscreen, c.fullscreen);
    EXPECT_TRUE(d.sound);
    EXPECT_FALSE(d.alwaysOnTop);
    EXPECT_FALSE(d.alternative);
    EXPECT_FALSE(s.ok) << "nothing is confirmed before the user answers";
  }
}

TEST(Preselection, MultisampleIndexStartsAtFourUntilTheDialogOpens) {
  StartupSettings s(kDesktop, monitorModes());
  // Before preselect() the index is 4, which samplesForIndex turns into 16 samples. Preselection
  // is expected to lower it to index 3, which is 8 samples.
  EXPECT_EQ(s.multisampleIndex, 4);
  EXPECT_EQ(s.samples(), 16);
  s.preselect(false);
  EXPECT_EQ(s.samples(), 8);
}

// ---- texts ----------------------------------------------------------------------

TEST(DialogTexts, ModeListSaysWidthHeight32BppAndRefreshRate) {
  StartupSettings s(kDesktop, {mode(1280, 768, 60), mode(1920, 1080, 75)});
  s.preselect(false);
  EXPECT_EQ(s.dialogState().modeTexts,
            (std::vector<std::string>{"1280x768 32 bpp 60 hz", "1920x1080 32 bpp 75 hz"}));
}

TEST(DialogTexts, MultisampleListInOrder) {
  EXPECT_EQ(StartupSettings::multisampleTexts(),
            (std::vector<std::string>{"no multisampling", "2x multisample", "4x multisample", "8x multisample",
                                      "16x multisample"}));
}

// ---- multisample mapping ----------------------------------------------------------

TEST(Multisampling, IndexIsTwoToThePowerWithOneReplacedByZero) {
  // Index i stands for 2^i samples, except index 0, where 2^0 = 1 becomes 0. indexForSamples is
  // expected to reverse each pair.
  const int expected[] = {0, 2, 4, 8, 16};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(StartupSettings::samplesForIndex(i), expected[i]) << "index " << i;
    EXPECT_EQ(StartupSettings::indexForSamples(expected[i]), i) << expected[i] << " samples";
  }
}

TEST(Multisampling, IndicesOutsideTheListStayInsideIt) {
  // Out-of-range indices are expected to clamp: anything negative gives 0, and 5 or more gives 16.
  EXPECT_EQ(StartupSettings::samplesForIndex(-1), 0);
  EXPECT_EQ(StartupSettings::samplesForIndex(5), 16);
  EXPECT_EQ(StartupSettings::samplesForIndex(40), 16);
}

// ---- "Always on Top" --------------------------------------------------------------

TEST(AlwaysOnTop, UsableOnlyWhileFullscreenIsUnchecked) {
  // The sound and alwaysOnTop values change across rows without changing `enabled`, so only
  // fullscreen decides it.
  struct Case {
    bool fullscreen, alwaysOnTop, sound;
    bool enabled;
  } cases[] = {
      {true, false, true, false},
      {true, true, false, false},
      {false, false, true, true},
      {false, true, false, true},
  };
  for (const Case& c : cases) {
    platform::ConfigDialogState d;
    d.fullscreen = c.fullscreen;
    d.alwaysOnTop = c.alwaysOnTop;
    d.sound = c.sound;
    EXPECT_EQ(StartupSettings::alwaysOnTopEnabled(d), c.enabled)
        << "fullscreen " << c.fullscreen << " always on top " << c.alwaysOnTop;
  }
}

// ---- what "+" copies ----------------------------------------------------------------

TEST(Confirm, CopiesSelectionsAndCheckBoxes) {
  StartupSettings s(kDesktop, monitorModes());
  s.preselect(false);
  platform::ConfigDialogState d = s.dialogState();
  // Index 3 of monitorModes() is 1280x1024@60, which the asserts below expect. Multisample index 0
  // gives 0 samples.
  d.modeSelection = 3;
  d.multisampleSelection = 0;
  d.fullscreen = false;
  d.sound = false;
  d.alwaysOnTop = true;
  d.alternative = true;
  s.confirm(d);
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.width(), 1280);
  EXPECT_EQ(s.height(), 1024);
  EXPECT_EQ(s.refreshRate(), 60);
  EXPECT_EQ(s.samples(), 0);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_FALSE(s.sound);
  EXPECT_TRUE(s.alwaysOnTop);
  EXPECT_TRUE(s.alternative);
}

TEST(Confirm, CopiesTheCheckedStateOfADisabledAlwaysOnTop) {
  // Checked, then "Fullscreen" checked again: the box is greyed but keeps
  // its mark, and the mark is what is copied. The window ignores it when
  // full screen.
  StartupSettings s(kDesktop, monitorModes());
  s.preselect(false);
  platform::ConfigDialogState d = s.dialogState();
  d.fullscreen = true;
  d.alwaysOnTop = true;
  s.confirm(d);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_TRUE(s.alwaysOnTop);
}

TEST(Confirm, NoSelectionKeepsThePreselection) {
  struct Case {
    const char* name;
    int modeSelection, multisampleSelection;
  } cases[] = {{"nothing selected", -1, -1}, {"selections past the lists", 6, 5}};
  for (const Case& c : cases) {
    StartupSettings s(kDesktop, monitorModes());
    s.preselect(false);
    platform::ConfigDialogState d = s.dialogState();
    d.modeSelection = c.modeSelection;
    d.multisampleSelection = c.multisampleSelection;
    s.confirm(d);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.width(), 1920);
    EXPECT_EQ(s.height(), 1080);
    EXPECT_EQ(s.refreshRate(), 75);
    EXPECT_EQ(s.samples(), 8);
  }
}

TEST(Confirm, CancelLeavesOkFalse) {
  StartupSettings s(kDesktop, monitorModes());
  s.preselect(false);
  // confirm() sets ok first, so the assertion shows that cancel() clears it again rather than
  // merely leaving it unset.
  s.confirm(s.dialogState());
  s.cancel();
  EXPECT_FALSE(s.ok);
}

// ---- the command line -------------------------------------------------------------

TEST(CommandLineOverrides, ChangeSingleValuesOfTheOpeningState) {
  // Each row preselects in the given mode, then applies the options. "--fullscreen" in developer
  // mode keeps index 2 but turns full screen on. "--samples 4" gives index 2 because 4 = 2^2.
  // "--mode 1280x768" picks 2, the later of the two matching entries, just as preselection does.
  // "--mode 1024x768" gives index 0.
  struct Case {
    std::vector<std::string> args;
    bool developerMode;
    int modeSelection;
    int multisampleSelection;
    bool fullscreen, sound, alternative;
  } cases[] = {
      {{}, false, 5, 3, true, true, false},
      {{"--windowed"}, false, 5, 3, false, true, false},
      {{"--fullscreen"}, true, 2, 3, true, true, false},
      {{"--samples", "4"}, false, 5, 2, true, true, false},
      {{"--samples", "0"}, false, 5, 0, true, true, false},
      {{"--mute"}, false, 5, 3, true, false, false},
      {{"--alternative"}, false, 5, 3, true, true, true},
      {{"--mode", "1280x768"}, false, 2, 3, true, true, false},
      {{"--mode", "1024x768", "--windowed", "--mute"}, true, 0, 3, false, false, false},
  };
  for (const Case& c : cases) {
    CommandLineScope options(c.args);
    StartupSettings s(kDesktop, monitorModes());
    s.preselect(c.developerMode);
    s.applyCommandLine();
    const platform::ConfigDialogState d = s.dialogState();
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    SCOPED_TRACE(name);
    // Every size named above is already listed, so six entries confirm that applying the options
    // appended nothing.
    EXPECT_EQ(d.modeTexts.size(), 6u);
    EXPECT_EQ(d.modeSelection, c.modeSelection);
    EXPECT_EQ(d.multisampleSelection, c.multisampleSelection);
    EXPECT_EQ(d.fullscreen, c.fullscreen);
    EXPECT_EQ(d.sound, c.sound);
    EXPECT_EQ(d.alternative, c.alternative);
  }
}

TEST(CommandLineOverrides, UnlistedSizeIsOfferedAfterTheListedModes) {
  CommandLineScope options({"--mode", "800x600"});
  StartupSettings s(kDesktop, monitorModes());
  s.preselect(false);
  s.applyCommandLine();
  const platform::ConfigDialogState d = s.dialogState();
  // 800x600 is not in the list, so a seventh entry is expected at index 6. No refresh rate is
  // named, so it shows as "0 hz".
  ASSERT_EQ(d.modeTexts.size(), 7u);
  EXPECT_EQ(d.modeTexts.back(), "800x600 32 bpp 0 hz");
  EXPECT_EQ(d.modeSelection, 6);

  struct Case {
    const char* name;
    int selection;
    int width, height, hz;
  } cases[] = {{"left on the command line's size", 6, 800, 600, 0},
               {"changed to a listed mode", 1, 1280, 768, 60}};
  for (const Case& c : cases) {
    // Each case confirms a fresh copy, so one case's confirm cannot leak into the next. Selection
    // 1 is 1280x768@60.
    StartupSettings chosen = s;
    platform::ConfigDialogState left = d;
    left.modeSelection = c.selection;
    chosen.confirm(left);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chosen.width(), c.width);
    EXPECT_EQ(chosen.height(), c.height);
    EXPECT_EQ(chosen.refreshRate(), c.hz);
  }
}

TEST(CommandLineOverrides, NoDialogTakesThePreselectionWithOverrides) {
  CommandLineScope options({"--no-dialog", "--samples", "2", "--alternative"});
  DemoSystem& system = DemoSystem::instance();
  // DemoSystem is a shared instance. Forcing developer mode off makes the normal preselection
  // apply: index 5, 1920x1080@75, full screen. The saved value is put back right after the call,
  // so later tests see it unchanged.
  const bool wasDeveloperMode = system.devMode();
  system.setDevMode(false);
  StartupSettings s(kDesktop, monitorModes());
  // With --no-dialog, runDialog is expected to confirm without any answer from a user. It keeps
  // the preselection but takes 2 samples and the alternative flag from the options.
  const bool confirmed = s.runDialog();
  system.setDevMode(wasDeveloperMode);
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(s.ok);
  EXPECT_EQ(s.width(), 1920);
  EXPECT_EQ(s.refreshRate(), 75);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.samples(), 2);
  EXPECT_TRUE(s.alternative);
}
