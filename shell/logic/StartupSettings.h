#pragma once
// The configuration chosen before the window opens: display mode,
// multisampling, full screen, sound, always on top and the "Alternative" look.
//
// Creating the record enumerates the display modes. The dialog that lets the
// user change the values lives in the platform layer; the decisions it shows
// (which modes qualify, what is preselected, what "+" copies) are made here so
// they can be tested without a display.

#include <string>
#include <vector>

#include "platform/Platform.h"

class StartupSettings {
 public:
  // Enumerates the display modes of the system.
  StartupSettings();
  // For tests: a given desktop and mode enumeration.
  StartupSettings(const platform::DisplayMode& desktop, const std::vector<platform::DisplayMode>& enumerated);

  // Shows the dialog (or, with --no-dialog, takes the preselection) and
  // returns whether the user confirmed.
  bool runDialog();

  // Mode filter: at least 32 bits per pixel, 640 wide and 768 high.
  static bool qualifies(const platform::DisplayMode& mode);
  // Index of the mode the dialog preselects.
  int preselectedMode(bool developerMode) const;
  // Sample count of a multisample list index: 2^i with 1 replaced by 0.
  static int samplesForIndex(int index);
  // Multisample list index of a sample count (0, 2, 4, 8, 16).
  static int indexForSamples(int samples);

  // Takes the preselected values, as a confirmed dialog that was left alone.
  void takePreselection(bool developerMode);
  // Applies the command line's single-value overrides.
  void applyCommandLine();

  int width() const;
  int height() const;
  int refreshRate() const;
  int samples() const { return samplesForIndex(multisampleIndex); }

  int desktopHeight = 0;
  int multisampleIndex = 4;
  int modeIndex = 0;
  bool fullscreen = false;
  bool ok = false;
  bool alternative = false;
  bool sound = false;
  int desktopWidth = 0;
  bool alwaysOnTop = false;
  std::vector<platform::DisplayMode> modes;

  // When the command line gives a size no listed mode has, it is used as is.
  int overrideWidth = 0;
  int overrideHeight = 0;
};
