#include "sync/SyncManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "base/Log.h"

namespace democore {

namespace {
// Sums of script times can pass the int range (a trigger near the end of
// time with a long length); the comparisons are made in 64 bits.
int64_t endOf(int time, int length) { return static_cast<int64_t>(time) + length; }
}  // namespace

// ---- Beat -------------------------------------------------------------

void Beat::reset() {
  beatNumber_ = 0;
  highestBeat_ = 0;
  newBeat_ = false;
  decay_ = 0.0f;
}

void Beat::update(int t) {
  const float minutes = static_cast<float>(t / 60000.0);
  const float x = bpm * minutes;
  // A tempo from the script can be large enough that the beat count leaves
  // the int range; it is held at the ends instead of overflowing.
  int b = 0;
  if (x >= 2147483647.0f) {
    b = INT_MAX;
  } else if (x <= -2147483648.0f) {
    b = INT_MIN;
  } else if (x == x) {
    b = static_cast<int>(x);
  }
  if (b > highestBeat_) {
    newBeat_ = true;
    highestBeat_ = b;
  }
  beatNumber_ = b;
  decay_ = 1.0f - (x - static_cast<float>(b));
}

// ---- TriggerList ------------------------------------------------------

void TriggerList::add(const Trigger& trigger) { addAll({trigger}); }

void TriggerList::addAll(const std::vector<Trigger>& added) {
  triggers.insert(triggers.end(), added.begin(), added.end());
  // Stable: equal times keep the order they were added in, exactly as if
  // each trigger had been appended and the list sorted after every one.
  std::stable_sort(triggers.begin(), triggers.end(),
                   [](const Trigger& a, const Trigger& b) { return a.time < b.time; });
}

float TriggerList::value(int t) const {
  float sum = 0.0f;
  for (const Trigger& trigger : triggers) {
    if (trigger.time <= t && t < endOf(trigger.time, trigger.length)) {
      const float elapsed = static_cast<float>(static_cast<int64_t>(t) - trigger.time);
      sum += (1.0f - elapsed / static_cast<float>(trigger.length)) * trigger.power;
    }
  }
  return sum;
}

int TriggerList::passedCount(int t) const {
  int passed = 0;
  for (const Trigger& trigger : triggers) {
    if (trigger.time > t) break;
    ++passed;
  }
  return passed;
}

bool TriggerList::trigger(int index, int& time, int& length) const {
  if (index < 0) {
    logEntry("trying to get trigger that has the index ", index);
    return false;
  }
  if (index >= count()) {
    logEntry("trying to get trigger ", index, " from the system that has only ", count(), " triggers");
    return false;
  }
  time = triggers[static_cast<size_t>(index)].time;
  length = triggers[static_cast<size_t>(index)].length;
  return true;
}

// ---- Event ------------------------------------------------------------

float Event::progress(int t) const {
  const int64_t end = endOf(time, length);
  if (time <= t && t < end) {
    return static_cast<float>(static_cast<int64_t>(t) - time) / static_cast<float>(length);
  }
  return t < end ? 0.0f : 1.0f;
}

bool Event::started(int t) const { return t >= time; }

bool Event::ended(int t) const { return t >= endOf(time, length); }

// ---- SyncManager ------------------------------------------------------

SyncManager& SyncManager::instance() {
  static SyncManager manager;
  return manager;
}

void SyncManager::clear() {
  beats_.clear();
  triggerLists_.clear();
  events_.clear();
  missingLists_.clear();
  missingEvents_.clear();
  ++generation_;
}

void SyncManager::addBeat(const std::string& name, const Beat& beat) {
  Beat& stored = beats_[name] = beat;
  stored.name = name;
  stored.reset();
}

void SyncManager::addTriggerList(const std::string& name, const TriggerList& list) {
  TriggerList& stored = triggerLists_[name] = list;
  stored.name = name;
  missingLists_.erase(name);
}

void SyncManager::addEvent(const std::string& name, const Event& event) {
  Event& stored = events_[name] = event;
  stored.name = name;
  missingEvents_.erase(name);
}

const Beat* SyncManager::getBeat(const std::string& name) const {
  const auto it = beats_.find(name);
  return it == beats_.end() ? nullptr : &it->second;
}

const TriggerList* SyncManager::findTriggerList(const std::string& name) const {
  const auto it = triggerLists_.find(name);
  return it == triggerLists_.end() ? nullptr : &it->second;
}

const Event* SyncManager::findEvent(const std::string& name) const {
  const auto it = events_.find(name);
  return it == events_.end() ? nullptr : &it->second;
}

bool SyncManager::removeTriggerList(const std::string& name) { return triggerLists_.erase(name) != 0; }

bool SyncManager::removeEvent(const std::string& name) { return events_.erase(name) != 0; }

const TriggerList& SyncManager::getTriggerList(const std::string& name) const {
  const auto it = triggerLists_.find(name);
  if (it != triggerLists_.end()) return it->second;
  if (missingLists_.insert(name).second) logEntry("Cannot find triggers ", name, "!");
  // No triggers: value and count read 0 at every time.
  static const TriggerList kNoTriggers;
  return kNoTriggers;
}

const Event& SyncManager::getEvent(const std::string& name) const {
  const auto it = events_.find(name);
  if (it != events_.end()) return it->second;
  if (missingEvents_.insert(name).second) logEntry("Cannot find event ", name, "!");
  // Starts at the last representable moment and lasts as long again, so its
  // progress reads 0 and it has not ended at any demo time.
  static const Event kNeverStarts = [] {
    Event event;
    event.time = INT_MAX;
    event.length = INT_MAX;
    return event;
  }();
  return kNeverStarts;
}

void SyncManager::allTriggerLists(std::vector<TriggerList>& out) const {
  out.clear();
  for (const auto& entry : triggerLists_) out.push_back(entry.second);
}

void SyncManager::allEvents(std::vector<Event>& out) const {
  out.clear();
  for (const auto& entry : events_) out.push_back(entry.second);
}

void SyncManager::allBeats(std::vector<Beat>& out) const {
  out.clear();
  for (const auto& entry : beats_) out.push_back(entry.second);
}

void SyncManager::updateBeats() { updateBeats(now()); }

void SyncManager::updateBeats(int t) {
  for (auto& entry : beats_) entry.second.update(t);
}

void SyncManager::clearBeatFlags() {
  for (auto& entry : beats_) entry.second.clearNewBeat();
}

int SyncManager::now() const {
  if (clock_) return clock_();
  return time_;
}

}  // namespace democore
