#pragma once
// SyncEdit: the editing of trigger lists and events by hand, the logic of
// the music view's sync editor without any drawing or input.
//
// Every edit goes straight into the sync manager (the list or event is
// stored again under its name), so whatever reads the manager shows the
// change on the next frame. Each finished edit is one undo step holding the
// lists and events it changed as they were before and after; a drag or a
// recording is one step however many times it moved or recorded.
//
// A step keeps only what changed: of a list that exists before and after,
// the triggers that differ between the first and the last one that
// changed (a trigger added to a list of 100,000 keeps one trigger); of a
// list created or deleted, the whole list on the side where it exists.
// With kUndoLimit steps the undo history is bounded by 500 such changes,
// whatever the lists' lengths.
//
// Times snap to the beat grid of the tempo (beats from time 0, as the sync
// manager counts them) at 1, 1/2, 1/4 or 1/8 of a beat, or are placed freely
// at whole milliseconds; nothing is placed before 0 or past the music's end.
//
// Items are addressed by kind, name and, for a trigger, its index in the
// list (sorted by time). Moving triggers re-sorts the list; the selection
// follows the triggers it holds.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sync/SyncManager.h"

namespace democore {

enum class SyncKind { Trigger, Event };

struct SyncItem {
  SyncKind kind = SyncKind::Trigger;
  std::string name;
  int index = 0;  // the trigger's index; 0 for an event

  bool operator==(const SyncItem& o) const { return kind == o.kind && name == o.name && index == o.index; }
  bool operator<(const SyncItem& o) const {
    if (kind != o.kind) return kind < o.kind;
    if (name != o.name) return name < o.name;
    return index < o.index;
  }
};

// A list or event as it should now stand in the script: `present` false
// when it was deleted.
struct SyncBlockState {
  SyncKind kind = SyncKind::Trigger;
  std::string name;
  bool present = false;
  TriggerList list;
  Event event;
};

class SyncEdit {
 public:
  // The default trigger of an empty list, and the event a new one gets
  // when there is no tempo to measure a beat by.
  static constexpr int kDefaultTriggerLength = 300;
  static constexpr int kDefaultEventLength = 1000;
  static constexpr size_t kUndoLimit = 500;

  explicit SyncEdit(SyncManager& manager = SyncManager::instance()) : manager_(manager) {}

  // ---- grid and limits ----
  // The music's end in ms; times are held to 0..end (no upper limit while
  // it is 0 or less).
  void setMusicEnd(int ms) { musicEnd_ = ms; }
  int musicEnd() const { return musicEnd_; }
  // The tempo the grid follows: the first beat of the manager (by name)
  // with a tempo above 0; 0 when there is none (snapping is then free).
  float bpm() const;
  // 1, 2, 4 or 8 grid steps per beat; cycle goes 1 -> 2 -> 4 -> 8 -> 1.
  int subdivision() const { return subdivision_; }
  void setSubdivision(int steps);
  void cycleSubdivision();
  // "1", "1/2", "1/4" or "1/8" (of a beat).
  std::string subdivisionLabel() const;
  // t on the nearest grid line (or the nearest ms when free or without a
  // tempo), held to 0..music end.
  int snap(int64_t t, bool free) const;
  int clampTime(int64_t t) const;

  // ---- selection ----
  const std::vector<SyncItem>& selection() const { return selection_; }
  bool isSelected(const SyncItem& item) const;
  // Selects the item alone, or adds it (add: Shift+click; an item already
  // selected is then taken out again).
  void select(const SyncItem& item, bool add);
  // Every trigger of a list (or the event) that lies in [from, to]: the
  // drag box over one lane. Replaces the selection unless `add`.
  void selectRange(SyncKind kind, const std::string& name, int64_t from, int64_t to, bool add);
  void clearSelection() { selection_.clear(); }
  // The item still exists in the manager.
  bool exists(const SyncItem& item) const;
  // The time, length and power of an item (power 1 for an event); false
  // when it does not exist.
  bool itemValues(const SyncItem& item, int& time, int& length, float& power) const;

  // ---- drags: begin, update any number of times, end (one undo step) ----
  // Moving the selection: the grabbed item's time goes to the snapped
  // mouse time and every selected item moves by as much; the move is cut
  // short so none leaves 0..music end.
  bool beginMove(const SyncItem& grabbed);
  void updateMove(int64_t mouseTime, bool free);
  // An edge of one item: the start edge keeps the end where it is, the end
  // edge keeps the start; the length never goes below 0.
  bool beginEdge(const SyncItem& item, bool endEdge);
  void updateEdge(int64_t mouseTime, bool free);
  // The power of every selected trigger, changed by `delta` from what it
  // was when the drag began, rounded to 0.01 and held to 0..kMaxPower.
  static constexpr float kMaxPower = 100.0f;
  bool beginPower();
  void updatePower(float delta);
  // Keeps the result as one undo step (nothing when nothing changed).
  void endDrag();
  // Puts everything back as it was when the drag began.
  void cancelDrag();
  bool dragging() const { return drag_ != Drag::None; }

  // ---- single edits (each one undo step) ----
  // A trigger on the list at the snapped time, with the length and power of
  // the list's last trigger before that time (the first trigger's when none
  // is before; 300 ms and 1 for an empty list). Selects it. False when the
  // list does not exist.
  bool addTrigger(const std::string& list, int64_t time, bool free);
  // A new empty trigger list or a new event at the snapped time (one beat
  // long, or 1 s without a tempo, cut at the music's end). False, with the
  // reason in `error`, for a name that is refused (see checkNewName).
  bool createTriggerList(const std::string& name, std::string& error);
  bool createEvent(const std::string& name, int64_t time, bool free, std::string& error);
  // Why a new name cannot be used ("" when it can): empty, already used by
  // a list (or event), or not one plain word that stays a file-safe name.
  std::string checkNewName(SyncKind kind, const std::string& name) const;
  // Removes the selected triggers and events.
  bool deleteSelection();

  // ---- recording: triggers at the moment heard, unsnapped ----
  bool beginRecording(const std::string& list);
  // One trigger at t (held to 0..end), length and power as addTrigger
  // takes them.
  void record(int64_t t);
  void endRecording();
  bool recording() const { return drag_ == Drag::Record; }

  // ---- undo ----
  bool canUndo() const { return done_ > 0; }
  bool canRedo() const { return done_ < steps_.size(); }
  bool undo();
  bool redo();
  size_t undoDepth() const { return done_; }
  // The triggers the undo steps hold, all steps together (what their
  // memory grows with).
  size_t heldTriggers() const;

  // ---- saving ----
  // Edits not yet saved: the state differs from the one last saved (undoing
  // back to it counts as saved).
  bool unsaved() const;
  // Every list and event touched since the last save, as it stands now.
  std::vector<SyncBlockState> changedBlocks() const;
  // Names the current state: equal ids are equal states (undoing back
  // gives the earlier id again); a drag under way is no state yet (0).
  uint64_t stateId() const { return drag_ == Drag::None ? topId() : 0; }
  // The current state is what the script now holds.
  void markSaved();
  // Forgets the undo steps and the selection (a new script was read).
  void reset();

 private:
  enum class Drag { None, Move, Edge, Power, Record };
  struct Change {
    Change(SyncKind kind, std::string name, std::optional<TriggerList> listBefore, std::optional<TriggerList> listAfter,
           std::optional<Event> eventBefore, std::optional<Event> eventAfter)
        : kind(kind),
          name(std::move(name)),
          listBefore(std::move(listBefore)),
          listAfter(std::move(listAfter)),
          eventBefore(std::move(eventBefore)),
          eventAfter(std::move(eventAfter)) {}
    SyncKind kind;
    std::string name;
    std::optional<TriggerList> listBefore, listAfter;
    std::optional<Event> eventBefore, eventAfter;
    // Once kept (pushStep), a list present on both sides holds only the
    // part that differs: from `prefix` on, `removed` became `added`, and
    // the full lists above are dropped.
    bool trimmed = false;
    size_t prefix = 0;
    std::vector<Trigger> removed, added;
  };
  // Drops the full lists of a change whose list exists on both sides,
  // keeping the differing part.
  static void trim(Change& change);
  // The list on one side of a change, rebuilt from the list the manager
  // holds (on the other side) when the change was trimmed.
  std::optional<TriggerList> listOf(const Change& change, bool after) const;
  struct Step {
    std::vector<Change> changes;
    std::vector<SyncItem> selectionBefore, selectionAfter;
    uint64_t id = 0;
  };

  // The lists and events of the selection (or the named ones) as they are
  // now: the base a drag works from.
  void captureBase(const std::vector<SyncItem>& items);
  // Stores the base's items again with `change` applied to the selected
  // triggers and events, then re-sorts and finds the selection again.
  template <typename TriggerChange, typename EventChange>
  void applyFromBase(TriggerChange triggerChange, EventChange eventChange);
  void restoreBase();
  // Records the difference between the base and the manager as one step.
  void commitBase();
  void pushStep(Step step);
  // The id of the current state: the id of the last applied step, or of
  // the state the oldest kept step started from.
  uint64_t topId() const { return done_ > 0 ? steps_[done_ - 1].id : bottomId_; }
  void store(SyncKind kind, const std::string& name, const std::optional<TriggerList>& list,
             const std::optional<Event>& event);
  std::optional<TriggerList> currentList(const std::string& name) const;
  std::optional<Event> currentEvent(const std::string& name) const;
  void defaultsFor(const TriggerList& list, int64_t time, int& length, float& power) const;
  int eventDefaultLength() const;

  SyncManager& manager_;
  int musicEnd_ = 0;
  int subdivision_ = 1;
  std::vector<SyncItem> selection_;

  Drag drag_ = Drag::None;
  SyncItem grabbed_;
  bool endEdge_ = false;
  std::string recordList_;
  std::vector<SyncItem> baseSelection_;
  std::vector<std::pair<std::string, std::optional<TriggerList>>> baseLists_;
  std::vector<std::pair<std::string, std::optional<Event>>> baseEvents_;

  std::vector<Step> steps_;
  size_t done_ = 0;  // steps_[0, done_) are applied
  uint64_t nextId_ = 1;
  uint64_t savedId_ = 0;   // id of the state last saved (see topId)
  uint64_t bottomId_ = 0;  // id of the state below the oldest step kept
  std::set<std::pair<SyncKind, std::string>> touched_;
};

}  // namespace democore
