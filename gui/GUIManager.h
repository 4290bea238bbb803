#pragma once
// GUIManager: owns every window and dialog of the developer GUI, lays them
// out once at start-up, shows one of four views, and routes each frame's
// input: to the open dialog if there is one (it then takes everything), else
// to the windows of the current view.
//
// Views: 1 the timeline with the three information windows, 2 the spline
// editor alone, 3 the information windows alone, 4 the music window alone.
// Holding Ctrl with 1, 2, 3 or 4 switches; the view stays while the GUI is
// hidden.
//
// update returns true when the GUI keeps this frame's keys for itself (a
// dialog is open, or a widget holds the keyboard focus), so the developer
// keys do not also act on them.

#include <memory>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"

namespace demogui {

class GuiHost;
class GUIWindow;
class GUIDialog;
class TimelineWindow;
class GeneralInfoWindow;
class RenderStatisticsWindow;
class HelpWindow;
class SplineEditorWindow;
class MusicWindow;
class GUIConfirmationDialog;
class GUIInfoDialog;
class GUITextInputDialog;

class GUIManager {
 public:
  static GUIManager& instance();
  ~GUIManager();

  // Creates, places and fills every window and dialog for a screen of this
  // size, in a fixed order, and starts in view 1. The windows read the
  // clock, the production and the spline files through `host`.
  void start(GuiHost& host, int screenWidth, int screenHeight);
  // Forgets every window and dialog (tests start from a clean manager).
  void reset();

  bool update();
  // Ctrl held with 1, 2, 3 or 4 chooses the view (update does this first).
  void switchViewOnKeys();
  void draw();
  // Opens dialog `type` (1 confirmation, 2 info, 3 text input) for `owner`,
  // which receives onDialogResult(id, answer) when it finishes.
  void openDialog(GUIWindow* owner, int type, const std::string& id);

  // The windows of the current view.
  const std::vector<GUIWindow*>& shownWindows() const;

  GuiHost* host = nullptr;  // not owned
  int currentView = 1;
  std::vector<GUIWindow*> views[4];

  std::unique_ptr<TimelineWindow> timelineWindow;
  std::unique_ptr<GeneralInfoWindow> generalInfoWindow;
  std::unique_ptr<RenderStatisticsWindow> renderStatisticsWindow;
  std::unique_ptr<HelpWindow> helpWindow;
  std::unique_ptr<SplineEditorWindow> splineEditorWindow;
  std::unique_ptr<MusicWindow> musicWindow;
  std::unique_ptr<GUIConfirmationDialog> confirmationDialog;
  std::unique_ptr<GUIInfoDialog> infoDialog;
  std::unique_ptr<GUITextInputDialog> textInputDialog;

  GUIDialog* activeDialog = nullptr;  // the open dialog, one of the three
  GUIWindow* dialogOwner = nullptr;
  int dialogType = 0;
  DialogAnswer dialogResult;
  std::string dialogId;

 private:
  GUIManager();
};

}  // namespace demogui

namespace demogui {

// Reads the window size from the host, takes the "guifont" font at scale
// 0.5, installs the OpenGL painter, sets the colours and lays the GUI out
// on the host. Called once, after the fonts are registered; the host must
// outlive the GUI.
void startGUI(GuiHost& host);

// Rebuilds the input snapshot from the input source (the host's window);
// every frame, shown or not.
void pollInput();

}  // namespace demogui
