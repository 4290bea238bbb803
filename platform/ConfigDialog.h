#pragma once
// The configuration dialog on screen: a small modal window with the big
// picture, the mode list, the multisample list, four check boxes, the small
// picture and the buttons "+" (Enter) and "-" (Escape).
//
// What it does NOT do: decide anything. The caller hands in the texts, the
// selections, the check states and the rule that enables "Always on Top";
// the dialog only shows them and returns the controls as the user left them.
// Only platform/ConfigDialogGtk.cpp sees GTK.
//
// Use: fill a ConfigDialogRequest, call runConfigDialog once, before the
// demo window opens. When it returns the dialog window is destroyed and its
// events are flushed, so the next window can be opened on the same display.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The controls of the dialog: what they show when it opens, and what the
// user left in them.
struct ConfigDialogState {
  std::vector<std::string> modeTexts;
  int modeSelection = 0;  // -1: nothing selected
  std::vector<std::string> multisampleTexts;
  int multisampleSelection = 0;
  bool fullscreen = false;
  bool sound = false;
  bool alwaysOnTop = false;
  bool alternative = false;
};

enum class ConfigCheck { Fullscreen, Sound, AlwaysOnTop, Alternative };

// The dialog's controls as a scripted user sees them. Tests use it to work
// the real dialog without a person at the keyboard.
class ConfigDialogControls {
 public:
  virtual ~ConfigDialogControls() = default;
  virtual ConfigDialogState state() const = 0;
  virtual bool enabled(ConfigCheck box) const = 0;
  virtual void setChecked(ConfigCheck box, bool checked) = 0;
  virtual void selectMode(int index) = 0;
  virtual void selectMultisample(int index) = 0;
  virtual void pressConfirm() = 0;    // "+"
  virtual void pressCancel() = 0;     // "-"
  virtual void pressCloseBox() = 0;   // the window manager's close request
};

struct ConfigDialogRequest {
  std::string caption;
  ConfigDialogState initial;
  // Whether "Always on Top" may be used with the controls as they are now;
  // asked when the dialog opens and after every change of any control.
  std::function<bool(const ConfigDialogState&)> alwaysOnTopEnabled;
  // Called once the dialog is on screen; empty for a person at the screen.
  // A scripted user that returns without ending the dialog cancels it.
  std::function<void(ConfigDialogControls&)> scriptedUser;
};

enum class ConfigDialogResult {
  Confirmed,   // "+" or Enter; the controls are in `left`
  Cancelled,   // "-", Escape or the close box
  CannotShow,  // no display, or the toolkit could not start; reason says why
};

ConfigDialogResult runConfigDialog(const ConfigDialogRequest& request, ConfigDialogState& left,
                                   std::string& reason);

}  // namespace platform
