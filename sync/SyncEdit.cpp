/*
 * Keeps every hand edit of trigger lists and events directly in the sync manager and records each
 * finished edit as an undo step of before-and-after lists and events. A drag or recording first
 * captures a base copy of what it touches; each update rebuilds the stored items from that base,
 * so changes never accumulate across updates, and ending the drag stores the difference between
 * base and manager as one step. Steps are trimmed to their differing triggers when kept, and undo
 * or redo rebuilds the missing side from what the manager currently holds. So steps must be
 * applied strictly in order. Touched names and step ids let the caller save only changed blocks
 * and tell saved states apart.
 */
#include "sync/SyncEdit.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace democore {

namespace {

// Exact comparison, power included as a float; trim and commitBase use it to decide whether
// anything changed.
bool sameTrigger(const Trigger& x, const Trigger& y) {
  return x.time == y.time && x.length == y.length && x.power == y.power;
}

// Compares position by position, so the same triggers in another order count as different.
bool sameTriggers(const TriggerList& a, const TriggerList& b) {
  if (a.triggers.size() != b.triggers.size()) return false;
  for (size_t i = 0; i < a.triggers.size(); ++i) {
    if (!sameTrigger(a.triggers[i], b.triggers[i])) return false;
  }
  return true;
}

// Two absent values are equal and one absent value differs; only when both are present does `same`
// decide.
template <typename T, typename Same>
bool sameOptional(const std::optional<T>& a, const std::optional<T>& b, Same same) {
  if (a.has_value() != b.has_value()) return false;
  return !a || same(*a, *b);
}

// Events are compared by time and length only.
bool sameEvent(const Event& a, const Event& b) { return a.time == b.time && a.length == b.length; }

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647 and any value below INT32_MIN
// becomes INT32_MIN.
int toInt(int64_t v) {
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

}  // namespace

// ---- grid and limits --------------------------------------------------

float SyncEdit::bpm() const {
  // Takes the first beat, in the order allBeats returns them, whose tempo is positive and finite;
  // zero, negative, NaN and infinite tempos are skipped.
  std::vector<Beat> beats;
  manager_.allBeats(beats);
  for (const Beat& beat : beats) {
    if (beat.bpm > 0.0f && std::isfinite(beat.bpm)) return beat.bpm;
  }
  return 0.0f;
}

void SyncEdit::setSubdivision(int steps) {
  // Any other value is ignored and the subdivision stays as it was.
  if (steps == 1 || steps == 2 || steps == 4 || steps == 8) subdivision_ = steps;
}

// Any value of 8 or more wraps to 1, so from 1 it goes 2, 4, 8, 1.
void SyncEdit::cycleSubdivision() { subdivision_ = subdivision_ >= 8 ? 1 : subdivision_ * 2; }

std::string SyncEdit::subdivisionLabel() const {
  // 1 gives "1"; 4 gives "1/4".
  return subdivision_ == 1 ? "1" : "1/" + std::to_string(subdivision_);
}

int SyncEdit::clampTime(int64_t t) const {
  if (t < 0) t = 0;
  // The upper bound applies only while the music end is positive; otherwise toInt alone caps the
  // value at the int range.
  if (musicEnd_ > 0 && t > musicEnd_) t = musicEnd_;
  return toInt(t);
}

int SyncEdit::snap(int64_t t, bool free) const {
  const float tempo = bpm();
  // Free placement, or no usable tempo, just clamps to whole milliseconds.
  if (free || tempo <= 0.0f) return clampTime(t);
  // The grid step may be fractional: at 120 bpm and subdivision 4 it is 125 ms, so t = 1060 gives
  // 8.48 steps, rounds to 8 and lands on 1000; at 128 bpm and subdivision 1 the step is 468.75 ms.
  const double step = 60000.0 / tempo / subdivision_;
  const double line = std::round(static_cast<double>(t) / step) * step;
  return clampTime(static_cast<int64_t>(std::llround(line)));
}

// ---- selection --------------------------------------------------------

bool SyncEdit::isSelected(const SyncItem& item) const {
  // Linear search over the selection vector, which keeps items in the order they were selected.
  return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

void SyncEdit::select(const SyncItem& item, bool add) {
  if (!add) {
    // A plain click replaces the whole selection with this one item.
    selection_.assign(1, item);
    return;
  }
  // With add, the item is toggled: taken out if already selected, appended otherwise.
  const auto it = std::find(selection_.begin(), selection_.end(), item);
  if (it != selection_.end()) {
    selection_.erase(it);
  } else {
    selection_.push_back(item);
  }
}

void SyncEdit::selectRange(SyncKind kind, const std::string& name, int64_t from, int64_t to, bool add) {
  // Swapping lets a box dragged right to left select the same range.
  if (from > to) std::swap(from, to);
  if (!add) selection_.clear();
  // Skips items already selected, so an added range never duplicates an entry.
  const auto take = [this](const SyncItem& item) {
    if (!isSelected(item)) selection_.push_back(item);
  };
  if (kind == SyncKind::Trigger) {
    const TriggerList* list = manager_.findTriggerList(name);
    // An unknown name selects nothing; without add the selection is then left empty.
    if (!list) return;
    for (size_t i = 0; i < list->triggers.size(); ++i) {
      const int t = list->triggers[i].time;
      // A trigger counts by its start time alone, with both bounds inclusive.
      if (t >= from && t <= to) take({kind, name, static_cast<int>(i)});
    }
  } else {
    const Event* event = manager_.findEvent(name);
    if (!event) return;
    // An event counts when it overlaps the range at all: time 1000 with length 500 ends at 1500,
    // so the range 1400..2000 selects it. The sum is taken in 64 bits so it cannot overflow.
    const int64_t end = static_cast<int64_t>(event->time) + event->length;
    if (event->time <= to && end >= from) take({kind, name, 0});
  }
}

bool SyncEdit::exists(const SyncItem& item) const {
  // For an event the index is not checked.
  if (item.kind == SyncKind::Event) return manager_.findEvent(item.name) != nullptr;
  const TriggerList* list = manager_.findTriggerList(item.name);
  // A trigger also needs its index inside the list's current count, since deletes and undos can
  // shorten the list.
  return list && item.index >= 0 && item.index < list->count();
}

// On false the output arguments are left untouched.
bool SyncEdit::itemValues(const SyncItem& item, int& time, int& length, float& power) const {
  if (!exists(item)) return false;
  if (item.kind == SyncKind::Event) {
    const Event* event = manager_.findEvent(item.name);
    time = event->time;
    length = event->length;
    power = 1.0f;
    return true;
  }
  const Trigger& t = manager_.findTriggerList(item.name)->triggers[static_cast<size_t>(item.index)];
  time = t.time;
  length = t.length;
  power = t.power;
  return true;
}

// ---- the base a drag works from ---------------------------------------

std::optional<TriggerList> SyncEdit::currentList(const std::string& name) const {
  const TriggerList* list = manager_.findTriggerList(name);
  if (!list) return std::nullopt;
  return *list;
}

std::optional<Event> SyncEdit::currentEvent(const std::string& name) const {
  const Event* event = manager_.findEvent(name);
  if (!event) return std::nullopt;
  return *event;
}

// Items that no longer exist are dropped, and a list is captured once however many of its triggers
// are in the items. The selection becomes the filtered item list, so later steps only see items
// the base knows.
void SyncEdit::captureBase(const std::vector<SyncItem>& items) {
  baseLists_.clear();
  baseEvents_.clear();
  baseSelection_.clear();
  for (const SyncItem& item : items) {
    if (!exists(item)) continue;
    baseSelection_.push_back(item);
    if (item.kind == SyncKind::Trigger) {
      const bool held = std::any_of(baseLists_.begin(), baseLists_.end(),
                                    [&](const auto& entry) { return entry.first == item.name; });
      if (!held) baseLists_.emplace_back(item.name, currentList(item.name));
    } else {
      baseEvents_.emplace_back(item.name, currentEvent(item.name));
    }
  }
  selection_ = baseSelection_;
}

template <typename TriggerChange, typename EventChange>
void SyncEdit::applyFromBase(TriggerChange triggerChange, EventChange eventChange) {
  // Every update starts from the base copies rather than the manager, so a move of +300 followed
  // by +200 leaves items at +200, not +500.
  std::vector<SyncItem> selection;
  for (const auto& entry : baseLists_) {
    if (!entry.second) continue;
    const std::string& name = entry.first;
    std::vector<std::pair<Trigger, bool>> marked;
    for (size_t i = 0; i < entry.second->triggers.size(); ++i) {
      Trigger t = entry.second->triggers[i];
      // Whether a trigger takes part is decided by its index in the base list, not in the list
      // currently stored.
      const bool picked = std::find(baseSelection_.begin(), baseSelection_.end(),
                                    SyncItem{SyncKind::Trigger, name, static_cast<int>(i)}) != baseSelection_.end();
      if (picked) triggerChange(t);
      marked.emplace_back(t, picked);
    }
    // Stable, as the list's own sort: equal times keep their order.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
    // Copying the base list keeps whatever else it holds besides its triggers; only the trigger
    // vector is rebuilt.
    TriggerList list = *entry.second;
    list.triggers.clear();
    for (size_t i = 0; i < marked.size(); ++i) {
      list.triggers.push_back(marked[i].first);
      // Indices are taken after sorting, so the selection follows its triggers to their new
      // places.
      if (marked[i].second) selection.push_back({SyncKind::Trigger, name, static_cast<int>(i)});
    }
    manager_.addTriggerList(name, list);
  }
  for (const auto& entry : baseEvents_) {
    if (!entry.second) continue;
    Event event = *entry.second;
    eventChange(event);
    manager_.addEvent(entry.first, event);
    selection.push_back({SyncKind::Event, entry.first, 0});
  }
  // The rebuilt selection lists the lists' triggers first, then the events.
  selection_ = selection;
}

void SyncEdit::restoreBase() {
  // A base entry holding no list or event removes that name from the manager.
  for (const auto& entry : baseLists_) store(SyncKind::Trigger, entry.first, entry.second, std::nullopt);
  for (const auto& entry : baseEvents_) store(SyncKind::Event, entry.first, std::nullopt, entry.second);
  selection_ = baseSelection_;
}

void SyncEdit::commitBase() {
  Step step;
  for (const auto& entry : baseLists_) {
    // The base is the before side and the manager's current content the after side; entries that
    // came back unchanged are skipped, so a drag released where it started adds no step.
    Change change{SyncKind::Trigger, entry.first, entry.second, currentList(entry.first), {}, {}};
    if (!sameOptional(change.listBefore, change.listAfter, sameTriggers)) step.changes.push_back(change);
  }
  for (const auto& entry : baseEvents_) {
    Change change{SyncKind::Event, entry.first, {}, {}, entry.second, currentEvent(entry.first)};
    if (!sameOptional(change.eventBefore, change.eventAfter, sameEvent)) step.changes.push_back(change);
  }
  if (step.changes.empty()) return;
  step.selectionBefore = baseSelection_;
  step.selectionAfter = selection_;
  pushStep(std::move(step));
}

void SyncEdit::store(SyncKind kind, const std::string& name, const std::optional<TriggerList>& list,
                     const std::optional<Event>& event) {
  if (kind == SyncKind::Trigger) {
    if (list) {
      manager_.addTriggerList(name, *list);
    } else {
      manager_.removeTriggerList(name);
    }
  } else {
    if (event) {
      manager_.addEvent(name, *event);
    } else {
      manager_.removeEvent(name);
    }
  }
}

// Only a list present on both sides is trimmed. For before [a,b,c] and after [a,x,b,c]: prefix is
// 1, suffix is 2, removed is empty and added is [x]. Bounding the suffix by size minus prefix
// keeps the two runs from overlapping.
void SyncEdit::trim(Change& change) {
  if (change.kind != SyncKind::Trigger || !change.listBefore || !change.listAfter) return;
  const std::vector<Trigger>& before = change.listBefore->triggers;
  const std::vector<Trigger>& after = change.listAfter->triggers;
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && sameTrigger(before[prefix], after[prefix])) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         sameTrigger(before[before.size() - 1 - suffix], after[after.size() - 1 - suffix])) {
    ++suffix;
  }
  change.prefix = prefix;
  change.removed.assign(before.begin() + static_cast<std::ptrdiff_t>(prefix),
                        before.end() - static_cast<std::ptrdiff_t>(suffix));
  change.added.assign(after.begin() + static_cast<std::ptrdiff_t>(prefix),
                      after.end() - static_cast<std::ptrdiff_t>(suffix));
  change.listBefore.reset();
  change.listAfter.reset();
  change.trimmed = true;
}

std::optional<TriggerList> SyncEdit::listOf(const Change& change, bool after) const {
  // An untrimmed change still holds both full lists.
  if (!change.trimmed) return after ? change.listAfter : change.listBefore;
  // The manager holds the other side: its differing part is swapped.
  std::optional<TriggerList> list = currentList(change.name);
  if (!list) return list;
  const std::vector<Trigger>& from = after ? change.removed : change.added;
  const std::vector<Trigger>& to = after ? change.added : change.removed;
  std::vector<Trigger>& triggers = list->triggers;
  const auto first = triggers.begin() + static_cast<std::ptrdiff_t>(std::min(change.prefix, triggers.size()));
  const auto last = first + static_cast<std::ptrdiff_t>(std::min(from.size(), static_cast<size_t>(triggers.end() - first)));
  triggers.insert(triggers.erase(first, last), to.begin(), to.end());
  return list;
}

// Counts both the trimmed parts and any full lists still held, such as those of created or deleted
// lists.
size_t SyncEdit::heldTriggers() const {
  size_t held = 0;
  for (const Step& step : steps_) {
    for (const Change& change : step.changes) {
      held += change.removed.size() + change.added.size();
      held += change.listBefore ? change.listBefore->triggers.size() : 0;
      held += change.listAfter ? change.listAfter->triggers.size() : 0;
    }
  }
  return held;
}

void SyncEdit::pushStep(Step step) {
  // A new step discards every undone step above done_, so redo is no longer possible after a fresh
  // edit.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
  for (Change& change : step.changes) trim(change);
  // Ids only ever increase, so a new step after an undo never reuses the id of a saved state.
  step.id = nextId_++;
  // Names enter touched_ so changedBlocks reports them for saving.
  for (const Change& change : step.changes) touched_.insert({change.kind, change.name});
  steps_.push_back(std::move(step));
  if (steps_.size() > kUndoLimit) {
    // The dropped step's id names the state its successor starts from, which topId returns once
    // done_ reaches 0.
    bottomId_ = steps_.front().id;
    steps_.erase(steps_.begin());
  }
  done_ = steps_.size();
}

// ---- drags ------------------------------------------------------------

bool SyncEdit::beginMove(const SyncItem& grabbed) {
  // Only one drag, edit or recording may run at a time.
  if (drag_ != Drag::None || !exists(grabbed)) return false;
  // Grabbing a selected item moves the whole selection; grabbing any other item replaces the
  // selection with it.
  if (!isSelected(grabbed)) selection_.assign(1, grabbed);
  captureBase(selection_);
  grabbed_ = grabbed;
  drag_ = Drag::Move;
  return true;
}

void SyncEdit::updateMove(int64_t mouseTime, bool free) {
  if (drag_ != Drag::Move) return;
  int64_t grabbedTime = 0;
  int64_t first = INT64_MAX, last = INT64_MIN;
  // Finds the grabbed item's base time and the span of the group, from the earliest start to the
  // latest end, with an event's end including its length.
  for (const SyncItem& item : baseSelection_) {
    int64_t time = 0, end = 0;
    if (item.kind == SyncKind::Trigger) {
      for (const auto& entry : baseLists_) {
        if (entry.first != item.name) continue;
        time = end = entry.second->triggers[static_cast<size_t>(item.index)].time;
      }
    } else {
      for (const auto& entry : baseEvents_) {
        if (entry.first != item.name) continue;
        time = entry.second->time;
        end = time + entry.second->length;
      }
    }
    if (item == grabbed_) grabbedTime = time;
    first = std::min(first, time);
    last = std::max(last, end);
  }
  // With nothing captured the update does nothing and the sentinel bounds are never used.
  if (baseSelection_.empty()) return;
  int64_t delta = snap(mouseTime, free) - grabbedTime;
  // The group keeps its shape: the move stops where its first item meets 0
  // or its last one the music's end. Items already outside may come in.
  delta = std::max(delta, std::min<int64_t>(-first, 0));
  if (musicEnd_ > 0) delta = std::min(delta, std::max<int64_t>(musicEnd_ - last, 0));
  applyFromBase([&](Trigger& t) { t.time = toInt(t.time + delta); },
                [&](Event& e) { e.time = toInt(e.time + delta); });
}

bool SyncEdit::beginEdge(const SyncItem& item, bool endEdge) {
  if (drag_ != Drag::None || !exists(item)) return false;
  captureBase({item});
  grabbed_ = item;
  endEdge_ = endEdge;
  drag_ = Drag::Edge;
  return true;
}

void SyncEdit::updateEdge(int64_t mouseTime, bool free) {
  if (drag_ != Drag::Edge) return;
  const int64_t at = snap(mouseTime, free);
  // The end edge cannot pass the start: dragging it before time gives length 0. The start edge is
  // held at the end: time 1000 with length 500 dragged to 1700 becomes time 1500 with length 0.
  const auto reshape = [&](int& time, int& length) {
    const int64_t end = static_cast<int64_t>(time) + length;
    if (endEdge_) {
      length = toInt(std::max<int64_t>(at, time) - time);
    } else {
      const int64_t start = std::min(at, end);
      time = toInt(start);
      length = toInt(end - start);
    }
  };
  // Only the one captured item is changed.
  applyFromBase([&](Trigger& t) { reshape(t.time, t.length); }, [&](Event& e) { reshape(e.time, e.length); });
}

bool SyncEdit::beginPower() {
  if (drag_ != Drag::None) return false;
  std::vector<SyncItem> triggers;
  for (const SyncItem& item : selection_) {
    if (item.kind == SyncKind::Trigger) triggers.push_back(item);
  }
  if (triggers.empty()) return false;
  // Events are dropped from the selection here, because captureBase replaces it with the triggers.
  captureBase(triggers);
  drag_ = Drag::Power;
  return true;
}

void SyncEdit::updatePower(float delta) {
  if (drag_ != Drag::Power) return;
  applyFromBase(
      [&](Trigger& t) {
        // The change is applied to the base power and rounded: 0.5 + 0.123 gives 62.3 hundredths,
        // which rounds to 0.62.
        const float p = std::round((t.power + delta) * 100.0f) / 100.0f;
        t.power = std::min(std::max(p, 0.0f), kMaxPower);
      },
      [](Event&) {});
}

void SyncEdit::endDrag() {
  if (drag_ == Drag::None) return;
  // The drag state is cleared before committing, so the committed step counts as a settled state.
  drag_ = Drag::None;
  commitBase();
}

void SyncEdit::cancelDrag() {
  if (drag_ == Drag::None) return;
  drag_ = Drag::None;
  restoreBase();
}

// ---- single edits -----------------------------------------------------

void SyncEdit::defaultsFor(const TriggerList& list, int64_t time, int& length, float& power) const {
  // Takes the last trigger at or before the time, or the first trigger when all are later. For
  // times 100, 500, 900: time 600 takes 500, time 50 takes 100, and time 500 takes the trigger at
  // 500.
  length = kDefaultTriggerLength;
  power = 1.0f;
  const Trigger* model = nullptr;
  for (const Trigger& t : list.triggers) {
    if (t.time > time && model) break;
    model = &t;
    if (t.time > time) break;
  }
  if (model) {
    length = model->length;
    power = model->power;
  }
}

int SyncEdit::eventDefaultLength() const {
  const float tempo = bpm();
  // One beat long: 120 bpm gives 500 ms.
  return tempo > 0.0f ? static_cast<int>(std::lround(60000.0 / tempo)) : kDefaultEventLength;
}

bool SyncEdit::addTrigger(const std::string& name, int64_t time, bool free) {
  if (drag_ != Drag::None) return false;
  std::optional<TriggerList> before = currentList(name);
  // An unknown list adds nothing and records no step.
  if (!before) return false;
  Trigger trigger;
  trigger.time = snap(time, free);
  defaultsFor(*before, trigger.time, trigger.length, trigger.power);
  TriggerList after = *before;
  after.add(trigger);
  // The new trigger stands after any of equal time (the sort is stable).
  const auto it = std::upper_bound(after.triggers.begin(), after.triggers.end(), trigger.time,
                                   [](int t, const Trigger& x) { return t < x.time; });
  const int index = static_cast<int>(it - after.triggers.begin()) - 1;
  manager_.addTriggerList(name, after);
  Step step;
  // The step holds both full lists; pushStep trims them to the one new trigger.
  step.changes.push_back({SyncKind::Trigger, name, before, after, {}, {}});
  step.selectionBefore = selection_;
  selection_.assign(1, SyncItem{SyncKind::Trigger, name, index});
  step.selectionAfter = selection_;
  pushStep(std::move(step));
  return true;
}

std::string SyncEdit::checkNewName(SyncKind kind, const std::string& name) const {
  // Checks run in order: empty, taken, then characters; the first failing check gives the message.
  if (name.empty()) return "the name is empty";
  const bool taken = kind == SyncKind::Trigger ? manager_.findTriggerList(name) != nullptr
                                               : manager_.findEvent(name) != nullptr;
  if (taken) return std::string(kind == SyncKind::Trigger ? "a trigger list" : "an event") + " named " + name +
                    " already exists";
  // The name is one word of a script line, and names may become file
  // names elsewhere: no blanks or control characters, no ';' (the reader
  // deletes it), no folder separators or "..", no brace to start it.
  bool plain = name.find("..") == std::string::npos && name[0] != '{' && name[0] != '}';
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Space and every control byte fail, as does 0x7f; bytes above 0x7f are accepted.
    if (u <= 0x20 || u == 0x7f || c == ';' || c == '/' || c == '\\') plain = false;
  }
  if (!plain) return "a name must be one word without / \\ ; or ..";
  return "";
}

bool SyncEdit::createTriggerList(const std::string& name, std::string& error) {
  // A running drag refuses the name before any name check is made.
  error = drag_ != Drag::None ? "an edit is in progress" : checkNewName(SyncKind::Trigger, name);
  if (!error.empty()) return false;
  TriggerList list;
  manager_.addTriggerList(name, list);
  Step step;
  // The after side is read back from the manager, so it holds exactly what was stored.
  step.changes.push_back({SyncKind::Trigger, name, std::nullopt, currentList(name), {}, {}});
  // Creating a list leaves the selection as it was.
  step.selectionBefore = step.selectionAfter = selection_;
  pushStep(std::move(step));
  return true;
}

bool SyncEdit::createEvent(const std::string& name, int64_t time, bool free, std::string& error) {
  error = drag_ != Drag::None ? "an edit is in progress" : checkNewName(SyncKind::Event, name);
  if (!error.empty()) return false;
  Event event;
  event.time = snap(time, free);
  event.length = eventDefaultLength();
  // An event at 9500 with a 1000 ms beat and the music ending at 10000 gets length 500.
  if (musicEnd_ > 0 && static_cast<int64_t>(event.time) + event.length > musicEnd_) {
    event.length = std::max(0, musicEnd_ - event.time);
  }
  manager_.addEvent(name, event);
  Step step;
  step.changes.push_back({SyncKind::Event, name, {}, {}, std::nullopt, currentEvent(name)});
  step.selectionBefore = selection_;
  selection_.assign(1, SyncItem{SyncKind::Event, name, 0});
  step.selectionAfter = selection_;
  pushStep(std::move(step));
  return true;
}

bool SyncEdit::deleteSelection() {
  if (drag_ != Drag::None) return false;
  // Trigger indices are grouped per list, and the std::map visits the lists in name order; each
  // event name is kept once.
  std::map<std::string, std::vector<int>> doomed;
  std::vector<std::string> events;
  for (const SyncItem& item : selection_) {
    if (!exists(item)) continue;
    if (item.kind == SyncKind::Trigger) {
      doomed[item.name].push_back(item.index);
    } else if (std::find(events.begin(), events.end(), item.name) == events.end()) {
      events.push_back(item.name);
    }
  }
  Step step;
  for (auto& entry : doomed) {
    std::optional<TriggerList> before = currentList(entry.first);
    // The list is present because exists already checked each of its items.
    TriggerList after = *before;
    // Indices are sorted, de-duplicated and erased from the highest down, so each erase leaves the
    // remaining lower indices valid: with 1 and 3, index 3 goes first.
    std::sort(entry.second.begin(), entry.second.end());
    entry.second.erase(std::unique(entry.second.begin(), entry.second.end()), entry.second.end());
    for (auto it = entry.second.rbegin(); it != entry.second.rend(); ++it) {
      after.triggers.erase(after.triggers.begin() + *it);
    }
    manager_.addTriggerList(entry.first, after);
    step.changes.push_back({SyncKind::Trigger, entry.first, before, after, {}, {}});
  }
  for (const std::string& name : events) {
    // The event is captured before it is removed, so undo can restore it.
    step.changes.push_back({SyncKind::Event, name, {}, {}, currentEvent(name), std::nullopt});
    manager_.removeEvent(name);
  }
  // When no selected item still exists, nothing is recorded and the selection is kept.
  if (step.changes.empty()) return false;
  step.selectionBefore = selection_;
  selection_.clear();
  pushStep(std::move(step));
  return true;
}

// ---- recording --------------------------------------------------------

bool SyncEdit::beginRecording(const std::string& name) {
  // Recording captures only the list itself and keeps the current selection as the step's
  // selection before.
  if (drag_ != Drag::None || !manager_.findTriggerList(name)) return false;
  baseLists_.clear();
  baseEvents_.clear();
  baseLists_.emplace_back(name, currentList(name));
  baseSelection_ = selection_;
  recordList_ = name;
  drag_ = Drag::Record;
  return true;
}

// Each recorded trigger goes straight into the manager with no step; endRecording turns the whole
// recording into one step against the base.
void SyncEdit::record(int64_t t) {
  if (drag_ != Drag::Record) return;
  std::optional<TriggerList> list = currentList(recordList_);
  if (!list) return;
  Trigger trigger;
  // Recorded times are clamped but never snapped.
  trigger.time = clampTime(t);
  defaultsFor(*list, trigger.time, trigger.length, trigger.power);
  // Equal times keep their order, so the new one goes after every trigger
  // at or before its time; the selected triggers after it move up by one,
  // and the selection keeps holding the same triggers.
  const int at = list->passedCount(trigger.time);
  list->add(trigger);
  manager_.addTriggerList(recordList_, *list);
  // Selected triggers at or after the insertion point shift by one so they keep pointing at the
  // same triggers.
  for (SyncItem& item : selection_) {
    if (item.kind == SyncKind::Trigger && item.name == recordList_ && item.index >= at) ++item.index;
  }
}

void SyncEdit::endRecording() {
  if (drag_ != Drag::Record) return;
  endDrag();
}

// ---- undo -------------------------------------------------------------

bool SyncEdit::undo() {
  // An undo during a drag first commits the drag, so it then undoes that very drag when it changed
  // anything.
  if (drag_ != Drag::None) endDrag();
  if (done_ == 0) return false;
  const Step& step = steps_[--done_];
  for (const Change& change : step.changes) {
    // listOf relies on the manager holding the step's after side at this point.
    store(change.kind, change.name, listOf(change, false), change.eventBefore);
    // Undone names are marked touched so the restored state is saved too.
    touched_.insert({change.kind, change.name});
  }
  selection_ = step.selectionBefore;
  return true;
}

bool SyncEdit::redo() {
  if (drag_ != Drag::None) endDrag();
  if (done_ >= steps_.size()) return false;
  const Step& step = steps_[done_++];
  for (const Change& change : step.changes) {
    store(change.kind, change.name, listOf(change, true), change.eventAfter);
    touched_.insert({change.kind, change.name});
  }
  selection_ = step.selectionAfter;
  return true;
}

// ---- saving -----------------------------------------------------------

bool SyncEdit::unsaved() const { return topId() != savedId_ || drag_ != Drag::None; }

// Blocks come in touched_ order, by kind and then by name; a deleted item leaves its list or event
// at the default value.
std::vector<SyncBlockState> SyncEdit::changedBlocks() const {
  std::vector<SyncBlockState> blocks;
  for (const auto& entry : touched_) {
    SyncBlockState block;
    block.kind = entry.first;
    block.name = entry.second;
    if (block.kind == SyncKind::Trigger) {
      const TriggerList* list = manager_.findTriggerList(block.name);
      block.present = list != nullptr;
      if (list) block.list = *list;
    } else {
      const Event* event = manager_.findEvent(block.name);
      block.present = event != nullptr;
      if (event) block.event = *event;
    }
    blocks.push_back(block);
  }
  return blocks;
}

void SyncEdit::markSaved() {
  savedId_ = topId();
  // After saving only later changes need writing; undo and redo mark their names as touched again.
  touched_.clear();
}

void SyncEdit::reset() {
  // nextId_ is kept, so ids stay distinct across resets; with savedId_ and bottomId_ both 0 the
  // fresh state counts as saved. The music end and subdivision stay as they were.
  drag_ = Drag::None;
  steps_.clear();
  done_ = 0;
  bottomId_ = 0;
  savedId_ = 0;
  touched_.clear();
  selection_.clear();
  baseLists_.clear();
  baseEvents_.clear();
  baseSelection_.clear();
}

}  // namespace democore
