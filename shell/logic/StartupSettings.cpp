/*
 * Gathers the display modes fit to run in and turns a preselection plus command-line options into
 * the window size, the fullscreen flag, the sample count and the sound choice. The usual order is
 * takePreselection, then applyCommandLine, whose overrides win. After that, width, height and
 * refreshRate read an override first and the chosen mode after it.
 */
#include "shell/logic/StartupSettings.h"

#include "shell/logic/CommandLine.h"

StartupSettings::StartupSettings() {
  const platform::DisplayMode desktop = platform::desktopMode();
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  platform::DisplayMode mode;
  for (int i = 0; platform::enumDisplayMode(i, mode); ++i) {
    if (qualifies(mode)) modes.push_back(mode);
  }
  // No qualifying mode (a small virtual screen): offer the desktop itself so
  // the program can still open a window.
  if (modes.empty() && desktop.width > 0 && desktop.height > 0) modes.push_back(desktop);
}

StartupSettings::StartupSettings(const platform::DisplayMode& desktop,
                                 const std::vector<platform::DisplayMode>& enumerated) {
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  for (const auto& mode : enumerated) {
    if (qualifies(mode)) modes.push_back(mode);
  }
  if (modes.empty() && desktop.width > 0 && desktop.height > 0) modes.push_back(desktop);
}

// Only 32-bit modes at least 640 wide and 768 high are offered.
bool StartupSettings::qualifies(const platform::DisplayMode& mode) {
  return mode.bitsPerPixel >= 32 && mode.width >= 640 && mode.height >= 768;
}

// Developer mode looks for 1280 by 768, otherwise for the desktop's size; the last match wins, and
// with none the first mode is taken.
int StartupSettings::preselectedMode(bool developerMode) const {
  int found = -1;
  for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
    const auto& m = modes[i];
    if (developerMode ? (m.width == 1280 && m.height == 768)
                      : (m.width == desktopWidth && m.height == desktopHeight))
      found = i;
  }
  return found < 0 ? 0 : found;
}

// Maps an index to a sample count: 0 gives 0, and 1 to 4 give 2, 4, 8 and 16.
int StartupSettings::samplesForIndex(int index) {
  if (index <= 0) return 0;
  return 1 << index;
}

// Returns the smallest index whose count reaches the request, at most 4: 8 gives 3, and 3 rounds
// up to index 2, which is four samples.
int StartupSettings::indexForSamples(int samples) {
  int index = 0;
  while (index < 4 && samplesForIndex(index) < samples) ++index;
  return index;
}

void StartupSettings::takePreselection(bool developerMode) {
  modeIndex = preselectedMode(developerMode);
  // Index 3 is eight samples.
  multisampleIndex = 3;
  fullscreen = !developerMode;
  sound = true;
  alwaysOnTop = false;
  alternative = false;
  ok = true;
}

void StartupSettings::applyCommandLine() {
  const CommandLine& cl = commandLine();
  if (cl.modeWidth > 0) {
    // The requested size is kept even when no listed mode has it; a listed mode of that size also
    // becomes the selected mode.
    overrideWidth = cl.modeWidth;
    overrideHeight = cl.modeHeight;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
      if (modes[i].width == cl.modeWidth && modes[i].height == cl.modeHeight) modeIndex = i;
    }
  }
  if (cl.windowed == 1) fullscreen = false;
  if (cl.windowed == 0) fullscreen = true;
  if (cl.samples >= 0) multisampleIndex = indexForSamples(cl.samples);
  if (cl.mute) sound = false;
  if (cl.alternative) alternative = true;
}

int StartupSettings::width() const {
  if (overrideWidth > 0) return overrideWidth;
  if (modeIndex >= 0 && modeIndex < static_cast<int>(modes.size())) return modes[modeIndex].width;
  return 1024;
}

int StartupSettings::height() const {
  if (overrideHeight > 0) return overrideHeight;
  if (modeIndex >= 0 && modeIndex < static_cast<int>(modes.size())) return modes[modeIndex].height;
  return 768;
}

int StartupSettings::refreshRate() const {
  // An override outside the list gives 0, since the selected mode's rate belongs to another size.
  if (overrideWidth > 0) {
    const bool listed = modeIndex >= 0 && modeIndex < static_cast<int>(modes.size()) &&
                        modes[modeIndex].width == overrideWidth && modes[modeIndex].height == overrideHeight;
    if (!listed) return 0;
  }
  if (modeIndex >= 0 && modeIndex < static_cast<int>(modes.size())) return modes[modeIndex].refreshRate;
  return 0;
}
