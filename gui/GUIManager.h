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
//
// The program creates one manager and hands it what the windows show and
// edit besides what they ask the host: the sync data, the spline registry
// and the render counters. They must outlive the manager.

#include <memory>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"
#include "gui/SyncEditInput.h"

class Font;
class RenderStats;
namespace democore {
class SyncManager;
}
namespace demomath {
class SplineManager;
}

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
  GUIManager(democore::SyncManager& sync, demomath::SplineManager& splines, const RenderStats& stats);
  ~GUIManager();
  GUIManager(const GUIManager&) = delete;
  GUIManager& operator=(const GUIManager&) = delete;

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

  // What the windows read and edit: the sync data (the timeline and music
  // windows, the music view's editor), the splines the spline editor
  // registers, and the counters of the render statistics window.
  democore::SyncManager& sync() const { return sync_; }
  demomath::SplineManager& splines() const { return splines_; }
  const RenderStats& renderStats() const { return stats_; }
  // The music view's sync editor; it lives as long as the manager, so a
  // restart of the GUI keeps its edits.
  SyncEditInput& syncEditor() { return syncEditor_; }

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
  democore::SyncManager& sync_;
  demomath::SplineManager& splines_;
  const RenderStats& stats_;
  SyncEditInput syncEditor_;
};

}  // namespace demogui

namespace demogui {

// Reads the window size from the host, takes the font (the program's
// "guifont") at scale 0.5, installs the OpenGL painter, sets the colours
// and lays the manager's GUI out on the host. Called once, after the fonts
// are registered; the host must outlive the GUI.
void startGUI(GUIManager& gui, GuiHost& host, Font* font);

// Rebuilds the input snapshot from the input source (the host's window);
// every frame, shown or not.
void pollInput();

}  // namespace demogui
