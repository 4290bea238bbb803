// Editing the sync data by hand: snapping to the beat grid, the edits on
// trigger lists and events (moves, edges, power, add, delete, record), the
// selection following moved triggers, names for new lists, and undo/redo.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sync/SyncEdit.h"
#include "sync/SyncManager.h"

using democore::Beat;
using democore::Event;
using democore::SyncEdit;
using democore::SyncItem;
using democore::SyncKind;
using democore::SyncManager;
using democore::Trigger;
using democore::TriggerList;

namespace {

// The manager holding a 120 bpm beat (a beat every 500 ms), the list
// "hits" and the event "glow"; the music ends at 10 s.
class SyncEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.clear();
    Beat beat;
    beat.bpm = 120.0f;
    manager.addBeat("songbeat", beat);
    setList("hits", {{1000, 300, 1.0f}, {2000, 200, 0.5f}, {4000, 100, 2.0f}});
    Event glow;
    glow.time = 3000;
    glow.length = 1000;
    manager.addEvent("glow", glow);
    edit.setMusicEnd(10000);
  }
  void TearDown() override { manager.clear(); }

  void setList(const std::string& name, const std::vector<Trigger>& triggers) {
    TriggerList list;
    list.addAll(triggers);
    manager.addTriggerList(name, list);
  }
  std::vector<Trigger> triggers(const std::string& name = "hits") const {
    const TriggerList* list = manager.findTriggerList(name);
    return list ? list->triggers : std::vector<Trigger>{};
  }
  // "time/length/power" of every trigger, then the event, for comparing states.
  std::string state() const {
    std::string text;
    for (const TriggerList* list : {manager.findTriggerList("hits"), manager.findTriggerList("taps")}) {
      if (!list) continue;
      text += list->name + ":";
      for (const Trigger& t : list->triggers)
        text += " " + std::to_string(t.time) + "/" + std::to_string(t.length) + "/" + std::to_string(t.power);
      text += "\n";
    }
    if (const Event* e = manager.findEvent("glow")) text += "glow " + std::to_string(e->time) + "+" + std::to_string(e->length);
    if (const Event* e = manager.findEvent("fade")) text += " fade " + std::to_string(e->time) + "+" + std::to_string(e->length);
    return text;
  }
  static SyncItem trig(int index, const std::string& name = "hits") { return {SyncKind::Trigger, name, index}; }
  static SyncItem event(const std::string& name = "glow") { return {SyncKind::Event, name, 0}; }

  SyncManager& manager = SyncManager::instance();
  SyncEdit edit{manager};
};

std::string times(const std::vector<Trigger>& triggers) {
  std::string text;
  for (const Trigger& t : triggers) text += (text.empty() ? "" : " ") + std::to_string(t.time);
  return text;
}

TEST_F(SyncEditTest, SnapsToTheBeatGridOrFreelyWithinTheMusic) {
  const struct {
    int64_t time;
    int subdivision;
    bool free;
    int musicEnd;
    int expected;
  } cases[] = {
      {260, 1, false, 10000, 500},    // nearest beat
      {240, 1, false, 10000, 0},
      {260, 2, false, 10000, 250},    // half beats
      {130, 4, false, 10000, 125},    // quarter beats
      {70, 8, false, 10000, 63},      // eighth beats: 62.5 ms, to the nearest ms
      {1234, 4, true, 10000, 1234},   // free: to the millisecond
      {-40, 1, false, 10000, 0},      // never before 0
      {-40, 1, true, 10000, 0},
      {9900, 1, false, 9800, 9800},   // never past the end, even if the grid line is
      {12345, 1, true, 10000, 10000},
      {12345, 1, true, 0, 12345},     // no known end: no upper limit
  };
  for (const auto& c : cases) {
    edit.setSubdivision(c.subdivision);
    edit.setMusicEnd(c.musicEnd);
    EXPECT_EQ(edit.snap(c.time, c.free), c.expected)
        << c.time << " at 1/" << c.subdivision << (c.free ? " free" : "") << " end " << c.musicEnd;
  }
}

TEST_F(SyncEditTest, SnapIsFreeWithoutATempoAndTheSubdivisionCycles) {
  manager.clear();
  EXPECT_EQ(edit.snap(1234, false), 1234);
  std::vector<std::string> labels;
  for (int i = 0; i < 5; ++i) {
    labels.push_back(edit.subdivisionLabel());
    edit.cycleSubdivision();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "1/2", "1/4", "1/8", "1"}));
}

// Each case starts from the fixture, does its edit, and names the list it
// should leave (times only, or times/length/power) and the selection.
TEST_F(SyncEditTest, EditOperations) {
  using Op = std::function<void(SyncEdit&)>;
  const struct {
    const char* name;
    Op op;
    std::string expectedTimes;       // of "hits"
    std::vector<SyncItem> selection;
    std::string glow;                // "time+length" of the event
  } cases[] = {
      {"move one trigger to the nearest beat",
       [](SyncEdit& e) { e.beginMove(trig(0)); e.updateMove(1640, false); e.endDrag(); },
       "1500 2000 4000", {trig(0)}, "3000+1000"},
      {"a moved trigger passes another: the list re-sorts and the selection follows it",
       [](SyncEdit& e) { e.beginMove(trig(0)); e.updateMove(2600, false); e.endDrag(); },
       "2000 2500 4000", {trig(1)}, "3000+1000"},
      {"moving freely with Alt places at the millisecond",
       [](SyncEdit& e) { e.beginMove(trig(1)); e.updateMove(2345, true); e.endDrag(); },
       "1000 2345 4000", {trig(1)}, "3000+1000"},
      {"a group moves by the grabbed item's snapped move and stops at 0",
       [](SyncEdit& e) {
         e.select(trig(0), false); e.select(trig(1), true); e.select(event(), true);
         e.beginMove(trig(1)); e.updateMove(100, false); e.endDrag();
       },
       "0 1000 4000", {trig(0), trig(1), event()}, "2000+1000"},
      {"a group stops where its last end meets the music's end",
       [](SyncEdit& e) {
         e.select(trig(2), false); e.select(event(), true);
         e.beginMove(event()); e.updateMove(9400, false); e.endDrag();
       },
       "1000 2000 10000", {trig(2), event()}, "9000+1000"},
      {"every update of a drag starts from where the drag began",
       [](SyncEdit& e) { e.beginMove(trig(0)); e.updateMove(5000, false); e.updateMove(1500, false); e.endDrag(); },
       "1500 2000 4000", {trig(0)}, "3000+1000"},
      {"a cancelled drag puts everything back",
       [](SyncEdit& e) { e.beginMove(trig(0)); e.updateMove(5000, false); e.cancelDrag(); },
       "1000 2000 4000", {trig(0)}, "3000+1000"},
      {"the event's start edge keeps its end",
       [](SyncEdit& e) { e.beginEdge(event(), false); e.updateEdge(2400, false); e.endDrag(); },
       "1000 2000 4000", {event()}, "2500+1500"},
      {"the start edge dragged past the end leaves a zero length",
       [](SyncEdit& e) { e.beginEdge(event(), false); e.updateEdge(6000, false); e.endDrag(); },
       "1000 2000 4000", {event()}, "4000+0"},
      {"the end edge keeps the start and never goes before it",
       [](SyncEdit& e) { e.beginEdge(event(), true); e.updateEdge(1000, false); e.endDrag(); },
       "1000 2000 4000", {event()}, "3000+0"},
      {"the end edge stops at the music's end",
       [](SyncEdit& e) { e.beginEdge(event(), true); e.updateEdge(20000, false); e.endDrag(); },
       "1000 2000 4000", {event()}, "3000+7000"},
      {"delete removes the selected triggers and the event",
       [](SyncEdit& e) { e.select(trig(0), false); e.select(trig(2), true); e.select(event(), true); e.deleteSelection(); },
       "2000", {}, ""},
      {"shift+click on a selected item takes it out again",
       [](SyncEdit& e) { e.select(trig(0), false); e.select(trig(1), true); e.select(trig(0), true); },
       "1000 2000 4000", {trig(1)}, "3000+1000"},
      {"a drag box over a lane selects what lies inside",
       [](SyncEdit& e) { e.selectRange(SyncKind::Trigger, "hits", 4500, 1500, false); },
       "1000 2000 4000", {trig(1), trig(2)}, "3000+1000"},
      {"add a trigger at the snapped time",
       [](SyncEdit& e) { e.addTrigger("hits", 2730, false); },
       "1000 2000 2500 4000", {trig(2)}, "3000+1000"},
  };
  for (const auto& c : cases) {
    SetUp();
    c.op(edit);
    EXPECT_EQ(times(triggers()), c.expectedTimes) << c.name;
    EXPECT_EQ(edit.selection(), c.selection) << c.name;
    const Event* glow = manager.findEvent("glow");
    EXPECT_EQ(glow ? std::to_string(glow->time) + "+" + std::to_string(glow->length) : "", c.glow) << c.name;
    edit.reset();
  }
}

TEST_F(SyncEditTest, NewTriggersTakeTheLengthAndPowerOfTheOneBefore) {
  const struct {
    const char* list;
    int64_t at;
    Trigger expected;
  } cases[] = {
      {"hits", 2600, {2500, 200, 0.5f}},  // after 2000/200/0.5
      {"hits", 300, {500, 300, 1.0f}},    // before the first: the first's
      {"hits", 4000, {4000, 100, 2.0f}},  // at the same time as one: that one's
      {"empty", 1100, {1000, 300, 1.0f}}, // empty list: 300 ms, power 1
  };
  for (const auto& c : cases) {
    SetUp();
    setList("empty", {});
    ASSERT_TRUE(edit.addTrigger(c.list, c.at, false)) << c.list << " " << c.at;
    ASSERT_EQ(edit.selection().size(), 1u);
    int time = 0, length = 0;
    float power = 0.0f;
    ASSERT_TRUE(edit.itemValues(edit.selection()[0], time, length, power));
    EXPECT_EQ(time, c.expected.time) << c.list << " " << c.at;
    EXPECT_EQ(length, c.expected.length) << c.list << " " << c.at;
    EXPECT_EQ(power, c.expected.power) << c.list << " " << c.at;
    edit.reset();
  }
  EXPECT_FALSE(edit.addTrigger("no such list", 1000, false));
}

TEST_F(SyncEditTest, PowerDragRoundsAndStaysAtOrAboveZero) {
  edit.select(trig(0), false);
  edit.select(trig(1), true);
  ASSERT_TRUE(edit.beginPower());
  edit.updatePower(0.333f);
  EXPECT_FLOAT_EQ(triggers()[0].power, 1.33f);
  EXPECT_FLOAT_EQ(triggers()[1].power, 0.83f);
  edit.updatePower(-0.8f);  // from the start of the drag, not from the last update
  EXPECT_FLOAT_EQ(triggers()[0].power, 0.2f);
  EXPECT_FLOAT_EQ(triggers()[1].power, 0.0f);
  edit.endDrag();
  EXPECT_EQ(triggers()[2].power, 2.0f);  // not selected
  EXPECT_TRUE(edit.undo());
  EXPECT_EQ(triggers()[0].power, 1.0f);
  EXPECT_EQ(triggers()[1].power, 0.5f);
}

TEST_F(SyncEditTest, NewNamesAreCheckedAndCreatedOnes) {
  const struct {
    SyncKind kind;
    const char* name;
    bool accepted;
  } cases[] = {
      {SyncKind::Trigger, "", false},
      {SyncKind::Trigger, "hits", false},       // taken
      {SyncKind::Event, "glow", false},
      {SyncKind::Event, "hits", true},          // events and lists are named apart
      {SyncKind::Trigger, "two words", false},
      {SyncKind::Trigger, "tab\there", false},
      {SyncKind::Trigger, "semi;colon", false}, // the reader deletes ';'
      {SyncKind::Trigger, "../escape", false},
      {SyncKind::Trigger, "a/b", false},
      {SyncKind::Trigger, "{", false},
      {SyncKind::Trigger, "Cam_Cut-2", true},
  };
  for (const auto& c : cases) {
    std::string error;
    const bool made = c.kind == SyncKind::Trigger ? edit.createTriggerList(c.name, error)
                                                  : edit.createEvent(c.name, 1240, false, error);
    EXPECT_EQ(made, c.accepted) << c.name << ": " << error;
    EXPECT_EQ(error.empty(), c.accepted) << c.name;
  }
  ASSERT_NE(manager.findTriggerList("Cam_Cut-2"), nullptr);
  EXPECT_EQ(manager.findTriggerList("Cam_Cut-2")->count(), 0);
  // A new event starts on the grid and lasts a beat, selected.
  const Event* made = manager.findEvent("hits");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->time, 1000);
  EXPECT_EQ(made->length, 500);
  // Near the end it is cut at the music's end.
  std::string error;
  ASSERT_TRUE(edit.createEvent("late", 9800, true, error));
  EXPECT_EQ(manager.findEvent("late")->length, 200);
}

TEST_F(SyncEditTest, RecordingAddsUnsnappedTriggersAsOneUndoStep) {
  setList("taps", {});
  const std::string before = state();
  ASSERT_TRUE(edit.beginRecording("taps"));
  for (int t : {1013, 1527, 2044, -5, 12000}) edit.record(t);
  // Live while recording: the manager holds every tap at once.
  EXPECT_EQ(times(triggers("taps")), "0 1013 1527 2044 10000");
  edit.endRecording();
  EXPECT_EQ(edit.undoDepth(), 1u);
  EXPECT_TRUE(edit.undo());
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(edit.redo());
  EXPECT_EQ(times(triggers("taps")), "0 1013 1527 2044 10000");
}

// A selected trigger stays selected while triggers are recorded before it
// in the list: the selection names the trigger, not the place it had.
TEST_F(SyncEditTest, TheSelectionFollowsItsTriggerWhileEarlierOnesAreRecorded) {
  edit.select(trig(2), false);  // 4000
  ASSERT_TRUE(edit.beginRecording("hits"));
  edit.record(1500);
  edit.record(500);
  edit.record(6000);  // after it: nothing moves
  edit.endRecording();
  ASSERT_EQ(edit.selection().size(), 1u);
  int time = 0, length = 0;
  float power = 0.0f;
  ASSERT_TRUE(edit.itemValues(edit.selection()[0], time, length, power));
  EXPECT_EQ(time, 4000);
  // Delete removes that one and no other.
  ASSERT_TRUE(edit.deleteSelection());
  std::vector<int> times;
  for (const Trigger& t : triggers()) times.push_back(t.time);
  EXPECT_EQ(times, (std::vector<int>{500, 1000, 1500, 2000, 6000}));
  // Undo puts the selection back on it as well.
  ASSERT_TRUE(edit.undo());
  ASSERT_TRUE(edit.itemValues(edit.selection()[0], time, length, power));
  EXPECT_EQ(time, 4000);
}

// Undo keeps what changed, not copies of the list: the 500 steps kept of
// 600 triggers added to a list of 100,000 hold 500 triggers, and undoing
// them all gives back the list as it was after the first 100.
TEST_F(SyncEditTest, UndoHoldsWhatChangedNotCopiesOfTheList) {
  std::vector<Trigger> many;
  for (int i = 0; i < 100000; ++i) many.push_back({i * 10, 5, 1.0f});
  setList("hits", many);
  edit.setMusicEnd(2000000);
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(edit.addTrigger("hits", 500000 + i * 7, true));
  EXPECT_EQ(triggers().size(), 100600u);
  EXPECT_EQ(edit.heldTriggers(), SyncEdit::kUndoLimit);
  const std::string added = state();
  while (edit.undo()) {
  }
  std::vector<int> times;
  for (const Trigger& t : triggers()) times.push_back(t.time);
  std::vector<int> expected;
  for (const Trigger& t : many) expected.push_back(t.time);
  for (int i = 0; i < 100; ++i) expected.push_back(500000 + i * 7);
  std::stable_sort(expected.begin(), expected.end());
  EXPECT_TRUE(times == expected);
  while (edit.redo()) {
  }
  EXPECT_EQ(state(), added);
}

TEST_F(SyncEditTest, UndoAndRedoWalkEveryStateBackAndForth) {
  std::vector<std::string> states{state()};
  const std::vector<std::function<void()>> edits = {
      [&] { edit.beginMove(trig(0)); edit.updateMove(2600, false); edit.endDrag(); },
      [&] { edit.addTrigger("hits", 7000, false); },
      [&] { edit.beginEdge(event(), true); edit.updateEdge(5000, false); edit.endDrag(); },
      [&] { std::string e; edit.createEvent("fade", 6000, false, e); },
      [&] { std::string e; edit.createTriggerList("taps", e); },
      [&] { edit.addTrigger("taps", 1200, true); },
      [&] { edit.select(trig(1), false); edit.select(event(), true); edit.deleteSelection(); },
      [&] { edit.select(trig(0), false); edit.beginPower(); edit.updatePower(1.0f); edit.endDrag(); },
  };
  std::vector<std::vector<SyncItem>> selections{edit.selection()};
  for (const auto& step : edits) {
    step();
    states.push_back(state());
    selections.push_back(edit.selection());
  }
  ASSERT_EQ(edit.undoDepth(), edits.size());
  for (size_t i = edits.size(); i-- > 0;) {
    ASSERT_TRUE(edit.undo());
    EXPECT_EQ(state(), states[i]) << "after undoing edit " << i;
  }
  EXPECT_FALSE(edit.undo());
  for (size_t i = 1; i <= edits.size(); ++i) {
    ASSERT_TRUE(edit.redo());
    EXPECT_EQ(state(), states[i]) << "after redoing edit " << i - 1;
    EXPECT_EQ(edit.selection(), selections[i]) << "after redoing edit " << i - 1;
  }
  EXPECT_FALSE(edit.redo());
  // A new edit after an undo drops what could have been redone.
  edit.undo();
  edit.addTrigger("hits", 9000, false);
  EXPECT_FALSE(edit.canRedo());
}

TEST_F(SyncEditTest, AnEditThatChangesNothingIsNoStep) {
  edit.beginMove(trig(0));
  edit.updateMove(1100, false);  // snaps back to 1000
  edit.endDrag();
  EXPECT_EQ(edit.undoDepth(), 0u);
  EXPECT_FALSE(edit.unsaved());
}

TEST_F(SyncEditTest, KeepsAtLeastTwoHundredStepsAndKnowsTheSavedState) {
  const std::string start = state();
  for (int i = 0; i < 300; ++i) edit.addTrigger("hits", 5000 + i, true);
  EXPECT_TRUE(edit.unsaved());
  int undone = 0;
  while (edit.undo()) ++undone;
  EXPECT_GE(undone, 200);
  EXPECT_EQ(state(), start);
  EXPECT_FALSE(edit.unsaved());  // back where the script was read

  edit.redo();
  edit.markSaved();
  EXPECT_FALSE(edit.unsaved());
  EXPECT_TRUE(edit.changedBlocks().empty());
  edit.undo();
  EXPECT_TRUE(edit.unsaved());   // undoing past a save is an unsaved change
  ASSERT_EQ(edit.changedBlocks().size(), 1u);
  EXPECT_EQ(edit.changedBlocks()[0].name, "hits");
  edit.redo();
  EXPECT_FALSE(edit.unsaved());
}

TEST_F(SyncEditTest, OldestStepsBeyondTheLimitAreDroppedNotTheSavedMark) {
  for (size_t i = 0; i < SyncEdit::kUndoLimit + 10; ++i) edit.addTrigger("hits", 5000 + static_cast<int>(i), true);
  int undone = 0;
  while (edit.undo()) ++undone;
  EXPECT_EQ(undone, static_cast<int>(SyncEdit::kUndoLimit));
  // The oldest edits cannot be undone any more, so this is not the state
  // the script holds.
  EXPECT_TRUE(edit.unsaved());
  EXPECT_EQ(triggers().size(), 13u);
}

TEST_F(SyncEditTest, ChangedBlocksNameDeletedItemsAsAbsent) {
  edit.select(event(), false);
  edit.deleteSelection();
  const auto blocks = edit.changedBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].kind, SyncKind::Event);
  EXPECT_FALSE(blocks[0].present);
  edit.undo();
  EXPECT_TRUE(edit.changedBlocks()[0].present);
}

}  // namespace
