#pragma once
// SyncEditInput: the mouse and keys of the music view's sync editor, its
// drawing over the lanes, and its saving. The editing itself is
// democore::SyncEdit; the text of the script is written by
// syncscript::saveSyncBlocks.
//
// The music window hands it the lanes it drew (kind, name, top, height) and
// its time axis, and forwards its mouse handlers, its update and its dialog
// results; whatever the editor does not take, the window handles itself
// (a click in the ruler, the waveform or the timeline band seeks).
//
// Mouse, over the lanes:
//   click a tick or a span          select it alone (Shift: add or take out)
//   drag a selected item sideways   move the selection (snapped; Alt: free)
//   drag a tick up or down          change the power of the selected ticks
//   drag an edge                    an event's start or end, a trigger's end
//   drag over empty lane space      select what the box covers (Shift: add)
//   click empty lane space          clear the selection and seek there
// Keys, with the mouse over the window:
//   G  snap subdivision 1, 1/2, 1/4, 1/8 of a beat
//   T  add a trigger on the lane under the mouse (Alt: unsnapped)
//   N  new trigger list (name dialog)      E  new event at the mouse
//   Delete  remove the selection          R  record a trigger while playing
//   Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, Ctrl+S save

#include <cstdint>
#include <string>
#include <vector>

#include "gui/MusicView.h"
#include "sync/SyncEdit.h"

namespace demogui {

class GUIWindow;
class GuiHost;

struct EditLane {
  democore::SyncKind kind = democore::SyncKind::Trigger;
  std::string name;
  int top = 0;
  int height = 0;
};

class SyncEditInput {
 public:
  // Pixels from a tick or an edge that still hit it.
  static constexpr int kHitPixels = 3;

  // Edits the sync data of `sync`, which must outlive the editor.
  explicit SyncEditInput(democore::SyncManager& sync);
  SyncEditInput(const SyncEditInput&) = delete;
  SyncEditInput& operator=(const SyncEditInput&) = delete;

  democore::SyncEdit& edit() { return edit_; }

  // Every frame, before input: the window's time axis and time area, then
  // the frame (forgets the undo steps when the script was read again, sets
  // the music's end for the limits, ends a recording when the music
  // stops). The lanes are handed over as they are drawn, and the input of
  // the next frame hits them.
  void setAxis(const TimeAxis& axis, int left, int right);
  void setLanes(const std::vector<EditLane>& lanes);
  void frame(GuiHost* program);

  // Mouse, in window coordinates. A press returns true when the editor
  // took it (the window then does not seek).
  bool leftPressed(int mx, int my);
  void leftHeld(int mx, int my);
  void leftReleased(int mx, int my, GuiHost* program);
  // The button let go outside the window, which hears no release there: a
  // drag ends where it was, a box selects up to the view's edge.
  void releasedOutside(int mx);
  // Keys; true when one was taken this frame (the program's own keys are
  // then left alone for the frame, so Ctrl+S does not also mute).
  bool keys(int mx, int my, GUIWindow& owner, GuiHost* program);
  // Ctrl+S with the mouse anywhere while the view is shown (elsewhere the
  // program's own S would mute instead); true when it was typed.
  bool saveKey(GuiHost* program);
  void dialogResult(const std::string& id, const std::string& text);

  // The selection, the drag box and the header line (snap, unsaved mark,
  // the selected item, the last message), over the window's lanes.
  void draw(int x, int y, int width);

  // Writes the edits into the script through the host; false (the edits
  // kept, the reason shown and logged) when it cannot.
  bool save(GuiHost* program);
  // With edits not saved, has the host write the script as it would be
  // saved into a copy beside it (script.txt.unsaved, or a numbered name
  // when that one is taken; never over the script or an earlier copy) and
  // logs and shows where. True when there was nothing to keep, the state
  // was kept already, or it was written; false with the reason logged and
  // in copyProblem().
  bool saveUnsavedCopy(GuiHost* program);
  // The script is about to be read again (a reload key, an editor's save):
  // edits not saved are kept in a copy first, since the read replaces them.
  void keepBeforeReread(GuiHost* program) { saveUnsavedCopy(program); }
  // Why the last copy could not be written ("" when it could).
  const std::string& copyProblem() const { return copyProblem_; }
  // Lines for the debug text, shown whether or not the GUI is: where edits
  // not saved were kept, or why they could not be.
  std::vector<std::string> notices() const;
  void addNotice(const std::string& line) { notices_.push_back(line); }

  const std::string& message() const { return message_; }
  // The lanes as last drawn (tests aim the mouse with them).
  const std::vector<EditLane>& lanes() const { return lanes_; }

 private:
  enum class Press { None, Item, Edge, Box };
  const EditLane* laneAt(int my) const;
  // The item under the mouse on a lane, and whether it was hit at an edge.
  bool hitItem(const EditLane& lane, int mx, democore::SyncItem& item, bool& endEdge, bool& atEdge) const;
  void show(const std::string& text, bool log);
  static bool shiftHeld();
  static bool altHeld();
  // R: starts a recording on the selected lane (else the one under the
  // mouse) and records the moment heard.
  void recordKey(const EditLane* lane, GuiHost* program);
  // Forgets the undo steps when the script was read again, saying whether
  // the edits not saved went into a copy first.
  void followScript();

  democore::SyncManager& sync_;
  democore::SyncEdit edit_;
  std::vector<EditLane> lanes_;
  TimeAxis axis_;
  int left_ = 0, right_ = 0;
  unsigned generation_ = 0;
  bool generationKnown_ = false;

  Press press_ = Press::None;
  int pressX_ = 0, pressY_ = 0;
  int64_t grabOffset_ = 0;  // the grabbed item's time minus the time under the mouse at the press
  democore::SyncItem grabbed_;
  bool dragDecided_ = false;
  const EditLane* boxLane_ = nullptr;
  std::string boxLaneName_;
  democore::SyncKind boxKind_ = democore::SyncKind::Trigger;
  int boxX_ = 0, boxY_ = 0, boxToX_ = 0, boxToY_ = 0;

  int lastTime_ = 0;
  int stillFrames_ = 0;
  bool playing_ = false;
  int64_t pendingEventTime_ = 0;
  std::string message_;
  // The state last kept in a copy, and where: the same state is not kept twice.
  uint64_t keptState_ = 0;
  std::string keptWhere_;
  std::string copyProblem_;
  std::vector<std::string> notices_;
};

}  // namespace demogui
