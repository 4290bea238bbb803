#pragma once
// The configuration chosen before the window opens: display mode,
// multisampling, full screen, sound, always on top and the "Alternative" look.
//
// Creating the record enumerates the display modes. The dialog that lets the
// user change the values lives in the platform layer and only shows what is
// decided here: which modes qualify, the texts of both lists, what is
// preselected, when "Always on Top" may be used and what "+" copies. That way
// every decision is tested without a display.
//
// Use: create it, runDialog() once; when it returns true read the getters.

#include <string>
#include <vector>

#include "platform/ConfigDialog.h"
#include "platform/Platform.h"

class StartupSettings {
 public:
  // Enumerates the display modes of the system.
  StartupSettings();
  // For tests: a given desktop and mode enumeration.
  StartupSettings(const platform::DisplayMode& desktop, const std::vector<platform::DisplayMode>& enumerated);

  // Shows the dialog and returns whether the user confirmed. With
  // --no-dialog the preselection is taken without showing anything; a
  // dialog that cannot be shown counts as cancelled.
  bool runDialog();

  // Mode filter: at least 32 bits per pixel, 640 wide and 768 high.
  static bool qualifies(const platform::DisplayMode& mode);
  // Index of the mode the dialog preselects.
  int preselectedMode(bool developerMode) const;
  // Sample count of a multisample list index: 2^i with 1 replaced by 0.
  static int samplesForIndex(int index);
  // Multisample list index of a sample count (0, 2, 4, 8, 16).
  static int indexForSamples(int samples);

  // The texts of the two lists, in list order.
  static std::string modeText(const platform::DisplayMode& mode);
  static std::vector<std::string> multisampleTexts();

  // Sets the values the dialog opens with; ok stays false until confirmed.
  void preselect(bool developerMode);
  // Takes the preselected values, as a confirmed dialog that was left alone.
  void takePreselection(bool developerMode);
  // Applies the command line's single-value overrides.
  void applyCommandLine();

  // The dialog's controls as they open, from the current values.
  platform::ConfigDialogState dialogState() const;
  // "Always on Top" is for a window, so it is usable only while "Fullscreen"
  // is unchecked.
  static bool alwaysOnTopEnabled(const platform::ConfigDialogState& controls);
  // "+": the selections and the check boxes become the settings; ok = true.
  void confirm(const platform::ConfigDialogState& controls);
  // "-", Escape, the close box, or no dialog at all: ok = false.
  void cancel();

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

  // A size from the command line that no listed mode has. The dialog offers
  // it as one more entry after the listed modes; while it is chosen it is
  // used as is, with no particular refresh rate.
  int overrideWidth = 0;
  int overrideHeight = 0;

 private:
  void addDesktopIfEmpty(const platform::DisplayMode& desktop);
  bool validModeIndex() const { return modeIndex >= 0 && modeIndex < static_cast<int>(modes.size()); }
};
