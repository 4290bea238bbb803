// Beats, trigger lists and events: the three readings the scenes use, the
// beat state across frames, and safe answers for names that are not held.

#include <gtest/gtest.h>

#include <climits>

#include "ScriptTestSupport.h"
#include "sync/SyncManager.h"

using democore::Beat;
using democore::Event;
using democore::SyncManager;
using democore::Trigger;
using democore::TriggerList;

namespace {

// add is used one trigger at a time; as AddKeepsTriggersSortedByTime shows, it keeps the list
// ordered by time whatever order the triggers come in.
TriggerList listOf(std::initializer_list<Trigger> triggers) {
  TriggerList list;
  for (const Trigger& t : triggers) list.add(t);
  return list;
}

Event eventAt(int time, int length) {
  Event e;
  e.time = time;
  e.length = length;
  return e;
}

}  // namespace

// SetUp installs a clock that reads the fixture's now, so a test sets the sync time by assigning
// now. TearDown removes that clock because the singleton outlives the fixture, and the lambda
// captures this.
class SyncManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sync.clear();
    sync.setClock([this] { return now; });
  }
  void TearDown() override {
    sync.clear();
    sync.setClock(nullptr);
  }
  SyncManager& sync = SyncManager::instance();
  int now = 0;
  CapturedLog log{0};
};

// At 120 bpm a beat lasts 500 ms, so the beat number is t / 500. Decay falls from 1 at the start
// of a beat: at 499 it is 1 - 499/500 = 0.002. Time 0 is beat 0 with no new-beat flag.
TEST(BeatTest, Bpm120CountsBeatsAndDecays) {
  Beat beat;
  beat.bpm = 120;
  beat.reset();

  beat.update(0);
  EXPECT_EQ(beat.beatNumber(), 0);
  EXPECT_FLOAT_EQ(beat.decay(), 1.0f);
  EXPECT_FALSE(beat.newBeat());

  beat.update(499);
  EXPECT_EQ(beat.beatNumber(), 0);
  EXPECT_NEAR(beat.decay(), 0.002f, 1e-4f);
  EXPECT_FALSE(beat.newBeat());

  beat.update(500);
  EXPECT_EQ(beat.beatNumber(), 1);
  EXPECT_FLOAT_EQ(beat.decay(), 1.0f);
  EXPECT_TRUE(beat.newBeat());

  // 600 and 700 are both beat 1, so the flag raised at 500 stays up until clearNewBeat and is not
  // raised again.
  beat.update(600);  // same beat, flag not cleared yet: it stays up
  EXPECT_TRUE(beat.newBeat());
  beat.clearNewBeat();
  beat.update(700);
  EXPECT_FALSE(beat.newBeat()) << "no new beat within the same beat";
}

// At 60 bpm a beat lasts 1000 ms, so 5500 is beat 5 and 2500 is beat 2. The flag returns only at
// 6000, when beat 6 passes the highest beat reached.
TEST(BeatTest, JumpBackRaisesNoNewBeatUntilPastTheMaximum) {
  Beat beat;
  beat.bpm = 60;
  beat.update(5500);
  EXPECT_EQ(beat.highestBeat(), 5);
  beat.clearNewBeat();
  beat.update(2500);
  EXPECT_EQ(beat.beatNumber(), 2);
  EXPECT_FALSE(beat.newBeat());
  beat.update(5999);
  EXPECT_FALSE(beat.newBeat());
  beat.update(6000);
  EXPECT_TRUE(beat.newBeat());
  EXPECT_EQ(beat.highestBeat(), 6);
}

// The beat count of an out-of-range tempo is held at INT_MAX, or INT_MIN for a negative tempo.
TEST(BeatTest, HugeTempoHoldsTheBeatCountInRange) {
  Beat beat;
  beat.bpm = 1e30f;
  beat.update(1000);  // would overflow an int conversion (UBSan)
  EXPECT_EQ(beat.beatNumber(), INT_MAX);
  beat.bpm = -1e30f;
  beat.update(1000);
  EXPECT_EQ(beat.beatNumber(), INT_MIN);
}

// A trigger at 1000 with length 500 and value 2 reads 2 * (1 - (t - 1000) / 500): 1250 gives 1 and
// 1499 gives 0.004. From 1500 on it reads 0, yet it stays counted as passed.
TEST(TriggerListTest, ValueFallsLinearlyAndCountsStarts) {
  const TriggerList list = listOf({{1000, 500, 2.0f}});
  struct Case { int t; float value; int count; } cases[] = {
      {999, 0, 0}, {1000, 2, 1}, {1250, 1, 1}, {1499, 0.004f, 1}, {1500, 0, 1}, {9000, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_NEAR(list.value(c.t), c.value, 1e-5f) << "t=" << c.t;
    EXPECT_EQ(list.passedCount(c.t), c.count) << "t=" << c.t;
  }
}

// At 1200 the first trigger gives 1 - 200/500 = 0.6 and the second starts at 1, for 1.6.
TEST(TriggerListTest, OverlappingTriggersAddUp) {
  const TriggerList list = listOf({{1000, 500, 1.0f}, {1200, 500, 1.0f}});
  EXPECT_FLOAT_EQ(list.value(1200), 1.6f);
}

// Zero and negative lengths add no value at any time but still count as passed at their time.
TEST(TriggerListTest, ZeroAndNegativeLengthsAreNeverActive) {
  const TriggerList list = listOf({{1000, 0, 1.0f}, {1000, -50, 1.0f}});
  EXPECT_EQ(list.value(1000), 0.0f);
  EXPECT_EQ(list.passedCount(1000), 2);
}

// At INT_MAX - 5 the reading is 1 - 5/1000 = 0.995. INT_MIN minus the start is out of int range,
// and the reading there is still 0.
TEST(TriggerListTest, TriggerNearTheEndOfTimeDoesNotOverflow) {
  const TriggerList list = listOf({{INT_MAX - 10, 1000, 1.0f}});
  EXPECT_GT(list.value(INT_MAX - 5), 0.99f);
  EXPECT_EQ(list.value(INT_MIN), 0.0f);
}

TEST(TriggerListTest, AddKeepsTriggersSortedByTime) {
  const TriggerList list = listOf({{3000, 100, 1}, {1000, 100, 1}, {2000, 100, 1}});
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.triggers[0].time, 1000);
  EXPECT_EQ(list.triggers[1].time, 2000);
  EXPECT_EQ(list.triggers[2].time, 3000);
  EXPECT_EQ(list.passedCount(1500), 1);
}

// trigger fills time and length and returns true only for an index in range. Otherwise it returns
// false, leaves both outputs as they were and logs one of the two messages below.
TEST(TriggerListTest, IndexOutOfRangeIsLoggedAndChangesNothing) {
  CapturedLog log{0};
  const TriggerList list = listOf({{1000, 250, 1}, {2000, 100, 1}});
  int time = -1, length = -1;
  EXPECT_TRUE(list.trigger(1, time, length));
  EXPECT_EQ(time, 2000);
  EXPECT_EQ(length, 100);

  time = length = -1;
  EXPECT_FALSE(list.trigger(-1, time, length));
  EXPECT_FALSE(list.trigger(2, time, length));
  EXPECT_EQ(time, -1);
  EXPECT_EQ(length, -1);
  const std::vector<std::string> expected = {
      "trying to get trigger that has the index -1",
      "trying to get trigger 2 from the system that has only 2 triggers"};
  EXPECT_EQ(log.messages(), expected);
}

// Progress is (t - 3000) / 1000 held to [0, 1]. started turns true at 3000 and ended at 3000 +
// 1000.
TEST(EventTest, ProgressStartedAndEnded) {
  const Event e = eventAt(3000, 1000);
  struct Case { int t; float progress; bool started, ended; } cases[] = {
      {2999, 0, false, false}, {3000, 0, true, false}, {3500, 0.5f, true, false},
      {3999, 0.999f, true, false}, {4000, 1, true, true}, {10000, 1, true, true}};
  for (const auto& c : cases) {
    EXPECT_NEAR(e.progress(c.t), c.progress, 1e-6f) << "t=" << c.t;
    EXPECT_EQ(e.started(c.t), c.started) << "t=" << c.t;
    EXPECT_EQ(e.ended(c.t), c.ended) << "t=" << c.t;
  }
}

// With length 0, start and end fall on the same millisecond, so progress steps from 0 straight to
// 1.
TEST(EventTest, ZeroLengthJumpsFromZeroToOne) {
  const Event e = eventAt(2000, 0);
  EXPECT_EQ(e.progress(1999), 0.0f);
  EXPECT_EQ(e.progress(2000), 1.0f);
  EXPECT_TRUE(e.ended(2000));
}

// The end, INT_MAX - 100 + 1000, lies past INT_MAX, so the event has not ended at INT_MAX. Its
// progress there is 100/1000 = 0.1.
TEST(EventTest, EventNearTheEndOfTimeDoesNotOverflow) {
  const Event e = eventAt(INT_MAX - 100, 1000);
  EXPECT_EQ(e.progress(0), 0.0f);
  EXPECT_FALSE(e.ended(INT_MAX));
  EXPECT_NEAR(e.progress(INT_MAX), 0.1f, 1e-3f);
}

// Scenes look their names up every frame: a missing one is logged once, and
// once more only after it was there again or a new script was read.
TEST_F(SyncManagerTest, AMissingNameIsLoggedOnceNotEveryFrame) {
  // Sixty lookups of each missing name produce one log line per name.
  for (int frame = 0; frame < 60; ++frame) {
    sync.getEvent("verse");
    sync.getTriggerList("kicks");
  }
  EXPECT_EQ(log.occurrences("Cannot find event verse!"), 1);
  EXPECT_EQ(log.occurrences("Cannot find triggers kicks!"), 1);
  // Made and deleted again (the music view's Delete): logged once more.
  sync.addEvent("verse", eventAt(0, 10));
  // Removing a name re-arms its message, so the next two lookups log it once.
  sync.removeEvent("verse");
  sync.getEvent("verse");
  sync.getEvent("verse");
  EXPECT_EQ(log.occurrences("Cannot find event verse!"), 2);
  // A new script: its first frame says what it lacks.
  sync.clear();
  sync.getTriggerList("kicks");
  EXPECT_EQ(log.occurrences("Cannot find triggers kicks!"), 2);
}

// A missing name reads as neutral: value 0, count 0, progress 0, and an event that never starts,
// even at INT_MAX - 1. getBeat gives nullptr.
TEST_F(SyncManagerTest, MissingNamesLogAndReadAsNeutralWithoutCreatingEntries) {
  now = 5000;
  EXPECT_EQ(sync.triggerValue("camtrigger"), 0.0f);
  EXPECT_EQ(sync.triggerCount("camtrigger"), 0);
  EXPECT_EQ(sync.eventProgress("demotitle"), 0.0f);
  for (int t : {INT_MIN, 0, 1000000, INT_MAX - 1}) {
    const Event& e = sync.getEvent("demotitle");
    EXPECT_FALSE(e.started(t)) << t;
    EXPECT_FALSE(e.ended(t)) << t;
    EXPECT_EQ(e.progress(t), 0.0f) << t;
  }
  EXPECT_EQ(sync.getBeat("kick"), nullptr);
  EXPECT_TRUE(log.hasLine("Cannot find triggers camtrigger!"));
  EXPECT_TRUE(log.hasLine("Cannot find event demotitle!"));

  // Both all-lists stay empty, so none of the failed lookups above added an entry.
  std::vector<TriggerList> lists;
  std::vector<Event> events;
  sync.allTriggerLists(lists);
  sync.allEvents(events);
  EXPECT_TRUE(lists.empty()) << "a failed lookup must not create the list";
  EXPECT_TRUE(events.empty()) << "a failed lookup must not create the event";
}

TEST_F(SyncManagerTest, ReadingsUseTheDemoClock) {
  sync.addTriggerList("hit", listOf({{1000, 500, 2.0f}}));
  sync.addEvent("fade", eventAt(3000, 1000));
  now = 1250;
  EXPECT_FLOAT_EQ(sync.triggerValue("hit"), 1.0f);
  EXPECT_EQ(sync.triggerCount("hit"), 1);
  now = 3500;
  EXPECT_FLOAT_EQ(sync.eventProgress("fade"), 0.5f);
  EXPECT_EQ(log.text(), "");
}

// Without a clock, now() is the time given to setTime. At 1250 the 120 bpm beat is on beat 2, from
// 1250 / 500.
TEST_F(SyncManagerTest, WithoutAClockReadingsAndBeatsFollowTheTimeHandedDown) {
  sync.setClock(nullptr);
  sync.addTriggerList("hit", listOf({{1000, 500, 2.0f}}));
  sync.addEvent("fade", eventAt(3000, 1000));
  Beat beat;
  beat.bpm = 120;
  sync.addBeat("beat", beat);

  sync.setTime(1250);
  EXPECT_EQ(sync.now(), 1250);
  EXPECT_FLOAT_EQ(sync.triggerValue("hit"), 1.0f);
  EXPECT_EQ(sync.triggerCount("hit"), 1);
  sync.updateBeats();
  EXPECT_EQ(sync.getBeat("beat")->beatNumber(), 2);

  // A new script's sync data is read at the time of the frame, not from 0.
  sync.setTime(3500);
  // clear keeps the handed-down 3500, so the new event reads 0.5 straight away.
  sync.clear();
  sync.addEvent("fade", eventAt(3000, 1000));
  EXPECT_FLOAT_EQ(sync.eventProgress("fade"), 0.5f);

  // A clock replaces the handed-down time while it is set.
  now = 4000;
  sync.setClock([this] { return now; });
  EXPECT_FLOAT_EQ(sync.eventProgress("fade"), 1.0f);
  // Once the clock is removed, now() goes back to the last handed-down time, 3500.
  sync.setClock(nullptr);
  EXPECT_EQ(sync.now(), 3500);
  EXPECT_EQ(log.text(), "");
}

// Adding under an existing name replaces the entry and stores the name in it. allTriggerLists
// returns the lists ordered by name, so "a" comes first even though it was added second.
TEST_F(SyncManagerTest, AddReplacesByNameAndNamesTheRecord) {
  Beat slow, fast;
  slow.bpm = 60;
  fast.bpm = 120;
  sync.addBeat("beat", slow);
  sync.addBeat("beat", fast);
  ASSERT_NE(sync.getBeat("beat"), nullptr);
  EXPECT_EQ(sync.getBeat("beat")->bpm, 120.0f);
  EXPECT_EQ(sync.getBeat("beat")->name, "beat");

  sync.addEvent("e", eventAt(1, 2));
  sync.addEvent("e", eventAt(5, 6));
  EXPECT_EQ(sync.getEvent("e").time, 5);
  EXPECT_EQ(sync.getEvent("e").name, "e");

  sync.addTriggerList("b", listOf({{1, 1, 1}}));
  sync.addTriggerList("a", listOf({{2, 1, 1}, {3, 1, 1}}));
  std::vector<TriggerList> lists;
  sync.allTriggerLists(lists);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].name, "a");
  EXPECT_EQ(lists[1].name, "b");
}

TEST_F(SyncManagerTest, AddedBeatStartsFromReset) {
  Beat beat;
  beat.bpm = 120;
  // The stored beat is reset. At 600 it reaches beat 1 and raises the flag, which a kept highest
  // beat of 20 would hold back, as the jump-back test shows.
  beat.update(10000);  // highest beat 20 in the caller's copy
  sync.addBeat("beat", beat);
  now = 600;
  sync.updateBeats();
  EXPECT_EQ(sync.getBeat("beat")->beatNumber(), 1);
  EXPECT_TRUE(sync.getBeat("beat")->newBeat());
}

TEST_F(SyncManagerTest, FlagsLastUntilClearedOncePerFrame) {
  Beat beat;
  beat.bpm = 120;
  sync.addBeat("beat", beat);
  now = 500;
  sync.updateBeats();
  EXPECT_TRUE(sync.getBeat("beat")->newBeat());
  sync.clearBeatFlags();
  EXPECT_FALSE(sync.getBeat("beat")->newBeat());
  // 520 is still beat 1, so after the clear no flag is raised again.
  now = 520;
  sync.updateBeats();
  EXPECT_FALSE(sync.getBeat("beat")->newBeat());
}

TEST_F(SyncManagerTest, ClearDropsEverything) {
  sync.addBeat("b", Beat());
  sync.addTriggerList("t", TriggerList());
  sync.addEvent("e", Event());
  sync.clear();
  EXPECT_EQ(sync.getBeat("b"), nullptr);
  std::vector<TriggerList> lists;
  std::vector<Event> events;
  sync.allTriggerLists(lists);
  sync.allEvents(events);
  EXPECT_TRUE(lists.empty());
  EXPECT_TRUE(events.empty());
}
