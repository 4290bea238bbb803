/*
 * Holds the start-up settings and every decision the dialog shows. The constructors keep the
 * qualifying display modes. preselect or takePreselection set the opening values, and
 * applyCommandLine lays the command line's overrides over them. dialogState turns the values into
 * the dialog's controls, and confirm or cancel take what the user left and set ok. The getters
 * then read the chosen mode, or the command line's own size while overrideWidth is set, and fall
 * back to 1024x768 when no index is valid.
 */
#include "app/StartupSettings.h"

#include <cstdio>

#include "app/CommandLine.h"

namespace {

// Both conversions below clamp to this length, so a request above 16 samples still lands on the
// last entry.
const int kMultisampleCount = 5;    // 0, 2, 4, 8, 16 samples
const int kDialogMultisample = 3;   // 8x multisample

}  // namespace

// Asks for modes at index 0, 1, 2 and so on until enumDisplayMode reports none, keeping qualifying
// modes in enumeration order; the desktop is read first so that addDesktopIfEmpty can fall back on
// it.
StartupSettings::StartupSettings() {
  const platform::DisplayMode desktop = platform::desktopMode();
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  platform::DisplayMode mode;
  for (int i = 0; platform::enumDisplayMode(i, mode); ++i) {
    if (qualifies(mode)) modes.push_back(mode);
  }
  addDesktopIfEmpty(desktop);
}

StartupSettings::StartupSettings(const platform::DisplayMode& desktop,
                                 const std::vector<platform::DisplayMode>& enumerated) {
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  for (const auto& mode : enumerated) {
    if (qualifies(mode)) modes.push_back(mode);
  }
  addDesktopIfEmpty(desktop);
}

// No qualifying mode (a small virtual screen, for one): offer the desktop
// mode itself so the program can still open a window.
void StartupSettings::addDesktopIfEmpty(const platform::DisplayMode& desktop) {
  // A desktop of zero size leaves the list empty; the getters then fall back to 1024x768.
  if (modes.empty() && desktop.width > 0 && desktop.height > 0) modes.push_back(desktop);
}

bool StartupSettings::qualifies(const platform::DisplayMode& mode) {
  return mode.bitsPerPixel >= 32 && mode.width >= 640 && mode.height >= 768;
}

int StartupSettings::preselectedMode(bool developerMode) const {
  // When several modes have the wanted size (different refresh rates, for one), the last one in
  // the list wins, because found is overwritten on every match; when none matches, index 0 is
  // used.
  int found = -1;
  for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
    const auto& m = modes[i];
    if (developerMode ? (m.width == 1280 && m.height == 768)
                      : (m.width == desktopWidth && m.height == desktopHeight))
      found = i;
  }
  return found < 0 ? 0 : found;
}

int StartupSettings::samplesForIndex(int index) {
  // Index 1 gives 1 << 1 = 2, so the list runs 0, 2, 4, 8, 16; negative indexes give 0 and indexes
  // past the end give 16.
  if (index <= 0) return 0;
  if (index >= kMultisampleCount) index = kMultisampleCount - 1;
  return 1 << index;
}

// Rounds up to the first entry with at least that many samples: 3 walks 0, 2, 4 and stops at index
// 2 (4 samples); 32 stops at the last index, 4 (16 samples); 0 or less gives index 0.
int StartupSettings::indexForSamples(int samples) {
  int index = 0;
  while (index < kMultisampleCount - 1 && samplesForIndex(index) < samples) ++index;
  return index;
}

std::string StartupSettings::modeText(const platform::DisplayMode& mode) {
  // The list always says 32 bpp: only modes of 32 bits per pixel are offered.
  char text[64];
  std::snprintf(text, sizeof text, "%dx%d 32 bpp %d hz", mode.width, mode.height, mode.refreshRate);
  return text;
}

std::vector<std::string> StartupSettings::multisampleTexts() {
  std::vector<std::string> texts;
  texts.push_back("no multisampling");
  for (int i = 1; i < kMultisampleCount; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%dx multisample", samplesForIndex(i));
    texts.push_back(text);
  }
  return texts;
}

void StartupSettings::preselect(bool developerMode) {
  modeIndex = preselectedMode(developerMode);
  multisampleIndex = kDialogMultisample;
  fullscreen = !developerMode;
  sound = true;
  alwaysOnTop = false;
  alternative = false;
  overrideWidth = overrideHeight = 0;
  ok = false;
}

void StartupSettings::takePreselection(bool developerMode) {
  preselect(developerMode);
  ok = true;
}

void StartupSettings::applyCommandLine() {
  const CommandLine& cl = commandLine();
  // Only a size the list has selects an entry, the last such entry as in preselectedMode; any
  // other size, 1000x700 for one, becomes the override.
  if (cl.modeWidth > 0) {
    int listed = -1;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
      if (modes[i].width == cl.modeWidth && modes[i].height == cl.modeHeight) listed = i;
    }
    if (listed >= 0) {
      modeIndex = listed;
      overrideWidth = overrideHeight = 0;
    } else {
      overrideWidth = cl.modeWidth;
      overrideHeight = cl.modeHeight;
    }
  }
  // Only 1 and 0 set the check box; any other value keeps the preselection.
  if (cl.windowed == 1) fullscreen = false;
  if (cl.windowed == 0) fullscreen = true;
  if (cl.samples >= 0) multisampleIndex = indexForSamples(cl.samples);
  if (cl.mute) sound = false;
  if (cl.alternative) alternative = true;
}

platform::ConfigDialogState StartupSettings::dialogState() const {
  platform::ConfigDialogState s;
  for (const auto& mode : modes) s.modeTexts.push_back(modeText(mode));
  // An index outside the list selects the first mode, or nothing when the list is empty; an
  // override adds its own entry after the listed modes and is selected instead.
  s.modeSelection = validModeIndex() ? modeIndex : (modes.empty() ? -1 : 0);
  if (overrideWidth > 0) {
    platform::DisplayMode asked;
    asked.width = overrideWidth;
    asked.height = overrideHeight;
    s.modeTexts.push_back(modeText(asked));
    s.modeSelection = static_cast<int>(s.modeTexts.size()) - 1;
  }
  s.multisampleTexts = multisampleTexts();
  s.multisampleSelection = multisampleIndex;
  s.fullscreen = fullscreen;
  s.sound = sound;
  s.alwaysOnTop = alwaysOnTop;
  s.alternative = alternative;
  return s;
}

bool StartupSettings::alwaysOnTopEnabled(const platform::ConfigDialogState& controls) {
  return !controls.fullscreen;
}

void StartupSettings::confirm(const platform::ConfigDialogState& controls) {
  const int listed = static_cast<int>(modes.size());
  if (controls.modeSelection >= 0 && controls.modeSelection < listed) {
    modeIndex = controls.modeSelection;
    overrideWidth = overrideHeight = 0;
  }
  // The entry after the listed modes is the command line's size, which stays
  // as it is; no selection at all keeps the preselected mode.
  if (controls.multisampleSelection >= 0 && controls.multisampleSelection < kMultisampleCount)
    multisampleIndex = controls.multisampleSelection;
  fullscreen = controls.fullscreen;
  sound = controls.sound;
  alwaysOnTop = controls.alwaysOnTop;
  alternative = controls.alternative;
  ok = true;
}

void StartupSettings::cancel() { ok = false; }

int StartupSettings::width() const {
  if (overrideWidth > 0) return overrideWidth;
  if (validModeIndex()) return modes[modeIndex].width;
  return 1024;
}

int StartupSettings::height() const {
  if (overrideHeight > 0) return overrideHeight;
  if (validModeIndex()) return modes[modeIndex].height;
  return 768;
}

int StartupSettings::refreshRate() const {
  // A size that no listed mode has carries no refresh rate of its own.
  if (overrideWidth > 0) return 0;
  if (validModeIndex()) return modes[modeIndex].refreshRate;
  return 0;
}
