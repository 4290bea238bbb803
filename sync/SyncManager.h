#pragma once
// SyncManager: the music-synchronised time marks the scenes read, by name.
//
//  - Beat: a tempo that turns demo time into a running beat number, a
//    new-beat flag and a pulse (decay) falling from 1 to 0 between beats.
//  - TriggerList: short impulses (time, length, power); its value is the sum
//    of the active impulses, each falling linearly from its power to 0, and
//    its count the number of impulses that have started.
//  - Event: one span of time whose progress runs from 0 to 1 across it.
//
// The script reader fills the manager (clear, then add*); scenes read it
// through a SyncView, always at the frame's time.
// Lists and events are pure functions of the demo time; beats keep state
// from frame to frame (updateBeats, clearBeatFlags).
//
// A name that is not held is logged and reads as an empty list or an event
// that never starts; lookups never create anything. References returned by
// the getters stay valid until the next clear or add of the same name.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace democore {

class Beat {
 public:
  float bpm = 0.0f;
  // Read from the script and kept; the beat grid always starts at time 0.
  int offset = 0;
  // Beats in a bar as the script gives them; 0 when it does not (views of
  // the grid then count four).
  int beatsPerBar = 0;

  // Beat number, highest beat and decay 0, no new beat.
  void reset();
  // Recomputes the beat at demo time t. The new-beat flag rises only when
  // the beat number passes the highest one seen since the last reset, so a
  // jump backwards raises nothing until the old maximum is passed again.
  void update(int t);
  int beatNumber() const { return beatNumber_; }
  int highestBeat() const { return highestBeat_; }
  bool newBeat() const { return newBeat_; }
  float decay() const { return decay_; }
  void clearNewBeat() { newBeat_ = false; }

  std::string name;

 private:
  int beatNumber_ = 0;
  int highestBeat_ = 0;
  bool newBeat_ = false;
  float decay_ = 0.0f;
};

struct Trigger {
  int time = 0;
  int length = 0;
  float power = 1.0f;
};

class TriggerList {
 public:
  std::string name;
  std::vector<Trigger> triggers;  // sorted by time, ascending

  // Appends and sorts again by time. Triggers of equal time stay in the
  // order they were added.
  void add(const Trigger& trigger);
  // The same for many triggers at once, with one sort: the result equals
  // adding them one by one, in n log n instead of n^2 log n.
  void addAll(const std::vector<Trigger>& added);
  // Sum over triggers with time <= t < time + length of
  // (1 - (t - time) / length) * power; 0 when none is active.
  float value(int t) const;
  // How many triggers have time <= t.
  int passedCount(int t) const;
  // Writes the time and length of trigger number index; an index out of
  // range is logged, leaves the outputs alone and returns false.
  bool trigger(int index, int& time, int& length) const;
  int count() const { return static_cast<int>(triggers.size()); }
};

class Event {
 public:
  int time = 0;
  int length = 0;
  std::string name;

  // 0 before the start, (t - time) / length inside, 1 from the end on.
  float progress(int t) const;
  bool started(int t) const;
  bool ended(int t) const;
};

class SyncManager {
 public:
  static SyncManager& instance();

  // Discards every beat, trigger list and event.
  void clear();
  // Counts the clears: a reader of the script clears first, so a change of
  // this number tells an editor that what it held was replaced.
  unsigned generation() const { return generation_; }

  // Each add stores under the name, replacing what was there. A beat is
  // reset when added.
  void addBeat(const std::string& name, const Beat& beat);
  void addTriggerList(const std::string& name, const TriggerList& list);
  void addEvent(const std::string& name, const Event& event);

  // The beat, or nullptr (no log line).
  const Beat* getBeat(const std::string& name) const;
  // The list or event, or nullptr when the name is not held (no log line:
  // the sync editor asks for names that may have been deleted).
  const TriggerList* findTriggerList(const std::string& name) const;
  const Event* findEvent(const std::string& name) const;
  // Forgets one list or event; false when the name was not held.
  bool removeTriggerList(const std::string& name);
  bool removeEvent(const std::string& name);
  // The list or event; a missing name logs "Cannot find triggers NAME!" or
  // "Cannot find event NAME!" and returns an empty list or an event that
  // never starts. Scenes ask every frame: a name is logged once until it
  // is held again or the sync data is cleared (a new script read), not
  // once a frame.
  const TriggerList& getTriggerList(const std::string& name) const;
  const Event& getEvent(const std::string& name) const;

  // Copies of every list, event or beat, in name order (for the timeline
  // and music windows).
  void allTriggerLists(std::vector<TriggerList>& out) const;
  void allEvents(std::vector<Event>& out) const;
  void allBeats(std::vector<Beat>& out) const;
  // The same without copies, valid until the next clear or add (for views
  // that look at every frame and draw only what is on the screen).
  const std::map<std::string, TriggerList>& triggerLists() const { return triggerLists_; }
  const std::map<std::string, Event>& events() const { return events_; }

  // Every beat updated to the demo time (main loop, once per frame).
  void updateBeats();
  void updateBeats(int t);
  // Every beat's new-beat flag cleared (end of the production's update).
  void clearBeatFlags();

  // The demo time the one-argument readings and updateBeats() use: the time
  // last set (0 until then), unless a clock replaces it. The program does
  // not use it: the frame loop updates the beats to the frame's time and
  // scenes read at it through a SyncView. It serves callers that keep one
  // time for several readings (tools, tests); clear leaves it as it is.
  int now() const;
  void setTime(int ms) { time_ = ms; }
  // Replaces the handed-down time with a clock (tests); an empty function
  // goes back to the handed-down time.
  void setClock(std::function<int()> clock) { clock_ = std::move(clock); }

  // The three readings at now().
  float triggerValue(const std::string& name) const { return getTriggerList(name).value(now()); }
  int triggerCount(const std::string& name) const { return getTriggerList(name).passedCount(now()); }
  float eventProgress(const std::string& name) const { return getEvent(name).progress(now()); }

 private:
  SyncManager() = default;

  std::map<std::string, Beat> beats_;
  std::map<std::string, TriggerList> triggerLists_;
  std::map<std::string, Event> events_;
  // Names already logged as missing (see getTriggerList); lookups are const.
  mutable std::set<std::string> missingLists_, missingEvents_;
  std::function<int()> clock_;
  int time_ = 0;
  unsigned generation_ = 0;
};

}  // namespace democore
