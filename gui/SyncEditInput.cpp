#include "gui/SyncEditInput.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/Keys.h"
#include "base/Log.h"
#include "render/FontManager.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWindow.h"
#include "gui/GuiHost.h"

namespace demogui {

using democore::Event;
using democore::SyncItem;
using democore::SyncKind;
using democore::SyncManager;
using democore::Trigger;
using democore::TriggerList;
using demomath::Color4;

namespace {

const Color4 kSelected(1.0f, 0.45f, 0.0f, 1.0f);
const Color4 kSelectedFill(1.0f, 0.55f, 0.1f, 0.35f);
const Color4 kBox(1.0f, 0.45f, 0.0f, 0.8f);
const Color4 kUnsaved(0.85f, 0.0f, 0.0f, 1.0f);
const char* const kNewListDialog = "dialog_newtriggerlist";
const char* const kNewEventDialog = "dialog_newevent";
// Frames without the clock moving that end a recording (the music stopped).
constexpr int kStillFramesToStop = 3;

template <typename... Args>
std::string format(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  return text.str();
}

}  // namespace

SyncEditInput::SyncEditInput(SyncManager& sync) : sync_(sync), edit_(sync) {}

bool SyncEditInput::shiftHeld() { return keyHeld(vk::Shift) || keyHeld(vk::LShift) || keyHeld(vk::RShift); }
bool SyncEditInput::altHeld() { return keyHeld(vk::Menu); }

void SyncEditInput::show(const std::string& text, bool log) {
  message_ = text;
  if (log) logEntry("sync edit: ", text);
}

// ---- every frame ------------------------------------------------------------

void SyncEditInput::setAxis(const TimeAxis& axis, int left, int right) {
  axis_ = axis;
  left_ = left;
  right_ = right;
}

void SyncEditInput::setLanes(const std::vector<EditLane>& lanes) {
  lanes_ = lanes;
  // The box keeps to its lane by name: the lanes are new each frame.
  boxLane_ = nullptr;
  if (press_ == Press::Box) {
    for (const EditLane& lane : lanes_) {
      if (lane.kind == boxKind_ && lane.name == boxLaneName_) boxLane_ = &lane;
    }
  }
}

void SyncEditInput::followScript() {
  SyncManager& manager = sync_;
  if (generationKnown_ && manager.generation() == generation_) return;
  // The script was read again: what the undo steps hold is gone from the
  // sync data. Edits not saved were put in a copy just before the read.
  if (generationKnown_ && edit_.unsaved()) {
    if (!keptWhere_.empty() && keptState_ == edit_.stateId()) {
      show("the script was read again; the sync edits not saved are kept in " + keptWhere_, false);
    } else {
      show("the script was read again; the sync edits not saved are gone", true);
    }
  }
  edit_.reset();
  press_ = Press::None;
  keptState_ = 0;
  keptWhere_.clear();
  generation_ = manager.generation();
  generationKnown_ = true;
}

std::vector<std::string> SyncEditInput::notices() const { return notices_; }

void SyncEditInput::frame(GuiHost* program) {
  followScript();
  if (!program) return;
  const GuiMusic music = program->music();
  int end = 0;
  if (music.id != 0 && music.sampleRate > 0) {
    end = static_cast<int>(std::min<int64_t>(music.frames * 1000 / music.sampleRate, INT_MAX));
  } else if (const auto timeline = program->timeline()) {
    end = timeline->endTime;
  }
  edit_.setMusicEnd(end);

  // A recording lasts while the music plays. A paused clock stepped on by
  // the arrow keys moves too, but nothing is heard: that is no playing.
  const int now = program->time();
  const bool running = program->playing();
  playing_ = running && now > lastTime_;
  if (edit_.recording()) {
    stillFrames_ = now == lastTime_ ? stillFrames_ + 1 : 0;
    if (!running || now < lastTime_ || stillFrames_ >= kStillFramesToStop) {
      edit_.endRecording();
      show("recording ended", false);
    }
  }
  lastTime_ = now;
}

// ---- hits -------------------------------------------------------------------

const EditLane* SyncEditInput::laneAt(int my) const {
  for (const EditLane& lane : lanes_) {
    if (my >= lane.top && my < lane.top + lane.height) return &lane;
  }
  return nullptr;
}

bool SyncEditInput::hitItem(const EditLane& lane, int mx, SyncItem& item, bool& endEdge, bool& atEdge) const {
  SyncManager& manager = sync_;
  atEdge = false;
  endEdge = false;
  if (lane.kind == SyncKind::Event) {
    const Event* event = manager.findEvent(lane.name);
    if (!event) return false;
    const int64_t x0 = axis_.xOf(event->time);
    const int64_t x1 = axis_.xOf(static_cast<int64_t>(event->time) + event->length);
    item = {SyncKind::Event, lane.name, 0};
    // The nearer edge wins when both are close (a short span).
    const int64_t toStart = std::llabs(mx - x0);
    const int64_t toEnd = std::llabs(mx - x1);
    if (std::min(toStart, toEnd) <= kHitPixels && x1 - x0 > 2 * kHitPixels) {
      atEdge = true;
      endEdge = toEnd < toStart;
      return true;
    }
    return mx >= x0 - kHitPixels && mx <= x1 + kHitPixels;
  }
  const TriggerList* list = manager.findTriggerList(lane.name);
  if (!list) return false;
  int best = -1;
  int64_t bestDistance = kHitPixels + 1;
  bool bestEnd = false;
  for (size_t i = 0; i < list->triggers.size(); ++i) {
    const Trigger& t = list->triggers[i];
    const int64_t a = axis_.xOf(t.time);
    if (a > mx + kHitPixels) break;
    const int64_t b = axis_.xOf(static_cast<int64_t>(t.time) + t.length);
    const int64_t toTick = std::llabs(mx - a);
    if (toTick < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = toTick;
      bestEnd = false;
    }
    // The end of the fall drags the length, when it is apart from the tick.
    const int64_t toEnd = std::llabs(mx - b);
    if (b - a > 2 * kHitPixels && toEnd < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = toEnd;
      bestEnd = true;
    }
  }
  if (best < 0) return false;
  item = {SyncKind::Trigger, lane.name, best};
  atEdge = endEdge = bestEnd;
  return true;
}

// ---- mouse ------------------------------------------------------------------

bool SyncEditInput::leftPressed(int mx, int my) {
  if (mx < left_ || mx > right_ || edit_.dragging()) return false;
  const EditLane* lane = laneAt(my);
  if (!lane) return false;
  // Lanes are those last drawn; one whose list or event is gone takes nothing.
  SyncManager& manager = sync_;
  const bool held = lane->kind == SyncKind::Event ? manager.findEvent(lane->name) != nullptr
                                                  : manager.findTriggerList(lane->name) != nullptr;
  if (!held) return false;
  pressX_ = boxX_ = boxToX_ = mx;
  pressY_ = boxY_ = boxToY_ = my;
  dragDecided_ = false;
  SyncItem item;
  bool endEdge = false, atEdge = false;
  if (hitItem(*lane, mx, item, endEdge, atEdge)) {
    if (atEdge) {
      edit_.select(item, false);
      edit_.beginEdge(item, endEdge);
      press_ = Press::Edge;
      return true;
    }
    if (shiftHeld()) {
      edit_.select(item, true);
      press_ = Press::None;
      return true;
    }
    if (!edit_.isSelected(item)) edit_.select(item, false);
    int time = 0, length = 0;
    float power = 0.0f;
    edit_.itemValues(item, time, length, power);
    grabOffset_ = time - axis_.timeAt(mx);
    grabbed_ = item;
    press_ = Press::Item;
    return true;
  }
  press_ = Press::Box;
  boxKind_ = lane->kind;
  boxLaneName_ = lane->name;
  boxLane_ = lane;
  return true;
}

void SyncEditInput::leftHeld(int mx, int my) {
  switch (press_) {
    case Press::Item: {
      if (!dragDecided_) {
        if (std::abs(mx - pressX_) <= kHitPixels && std::abs(my - pressY_) <= kHitPixels) return;
        dragDecided_ = true;
        // Mostly upwards or downwards on a tick: its power; else a move.
        const bool vertical = std::abs(my - pressY_) > std::abs(mx - pressX_);
        if (vertical && grabbed_.kind == SyncKind::Trigger) {
          edit_.beginPower();
        } else {
          edit_.beginMove(grabbed_);
        }
      }
      if (!edit_.dragging()) return;
      const EditLane* lane = laneAt(pressY_);
      const float laneHeight = lane ? static_cast<float>(std::max(lane->height, 1)) : 20.0f;
      // A lane's height is a power of 1.
      edit_.updatePower(static_cast<float>(pressY_ - my) / laneHeight);
      edit_.updateMove(axis_.timeAt(mx) + grabOffset_, altHeld());
      break;
    }
    case Press::Edge:
      edit_.updateEdge(axis_.timeAt(mx), altHeld());
      break;
    case Press::Box:
      boxToX_ = mx;
      boxToY_ = my;
      break;
    case Press::None:
      break;
  }
}

void SyncEditInput::leftReleased(int mx, int my, GuiHost* program) {
  (void)my;
  const Press press = press_;
  press_ = Press::None;
  if (press == Press::Item || press == Press::Edge) {
    edit_.endDrag();
    return;
  }
  if (press != Press::Box) return;
  if (std::abs(boxToX_ - boxX_) > kHitPixels) {
    edit_.selectRange(boxKind_, boxLaneName_, axis_.timeAt(std::min(boxX_, mx)), axis_.timeAt(std::max(boxX_, mx)),
                      shiftHeld());
    return;
  }
  // A click on empty lane space: nothing selected, and the time goes there.
  if (!shiftHeld()) edit_.clearSelection();
  if (program) program->seekTo(static_cast<int>(std::clamp<int64_t>(axis_.timeAt(mx), 0, INT_MAX)));
}

void SyncEditInput::releasedOutside(int mx) {
  const Press press = press_;
  press_ = Press::None;
  if (press == Press::Item || press == Press::Edge) {
    edit_.endDrag();
  } else if (press == Press::Box && std::abs(boxToX_ - boxX_) > kHitPixels) {
    const int to = std::clamp(mx, left_, right_);
    edit_.selectRange(boxKind_, boxLaneName_, axis_.timeAt(std::min(boxX_, to)), axis_.timeAt(std::max(boxX_, to)),
                      shiftHeld());
  }
}

// ---- keys -------------------------------------------------------------------

bool SyncEditInput::saveKey(GuiHost* program) {
  if (!inputSource().keyPressedWithControl('S')) return false;
  save(program);
  return true;
}

bool SyncEditInput::keys(int mx, int my, GUIWindow& owner, GuiHost* program) {
  InputSource& source = inputSource();
  const bool shift = shiftHeld();
  const bool alt = altHeld();
  // Every key typed in the frame acts: a slow frame can hold several (T,
  // then Ctrl+S). Whether a key is a Ctrl shortcut is decided by Ctrl as it
  // was when that key went down.
  auto withControl = [&](int key) { return source.keyPressedWithControl(key); };
  auto plain = [&](int key) { return source.keyPressed(key) && !source.keyPressedWithControl(key); };
  // Keys that add a trigger act once per press: a key held down repeats,
  // and each repeat would stack another trigger on the same spot.
  auto fresh = [&](int key) { return plain(key) && source.keyPressedAnew(key); };
  bool taken = false;
  const EditLane* lane = laneAt(my);
  const int64_t mouseTime = axis_.timeAt(std::clamp(mx, left_, right_));
  if (plain('G')) {
    edit_.cycleSubdivision();
    show("snap to 1/" + std::to_string(edit_.subdivision()) + " beat", false);
    taken = true;
  }
  if (plain('T')) {
    if (!fresh('T')) {
      // A repeat of T held down: taken, and nothing more added.
    } else if (lane && lane->kind == SyncKind::Trigger && edit_.addTrigger(lane->name, mouseTime, alt)) {
      show("trigger added to " + lane->name, false);
    } else {
      show("put the mouse on a trigger lane to add a trigger", false);
    }
    taken = true;
  }
  if (plain(vk::Delete)) {
    show(edit_.deleteSelection() ? "deleted" : "nothing selected", false);
    taken = true;
  }
  if (plain('R')) {
    if (fresh('R')) recordKey(lane, program);
    taken = true;
  }
  if (withControl('Z')) {
    const bool done = shift ? edit_.redo() : edit_.undo();
    show(done ? (shift ? "redone" : "undone") : (shift ? "nothing to redo" : "nothing to undo"), false);
    taken = true;
  }
  if (withControl('Y')) {
    show(edit_.redo() ? "redone" : "nothing to redo", false);
    taken = true;
  }
  if (withControl('S')) {
    save(program);
    taken = true;
  }
  // Last: the dialog takes the input that follows.
  if (plain('N') || plain('E')) {
    const bool event = !plain('N');
    pendingEventTime_ = mouseTime;
    if (owner.manager) {
      owner.manager->openDialog(&owner, 3, event ? kNewEventDialog : kNewListDialog);
      if (owner.manager->textInputDialog) {
        owner.manager->textInputDialog->setText(event ? "newevent" : "newtriggers");
      }
    }
    taken = true;
  }
  return taken;
}

void SyncEditInput::recordKey(const EditLane* lane, GuiHost* program) {
  if (!edit_.recording()) {
    if (!playing_) {
      show("recording needs the music playing", false);
      return;
    }
    // The lane of the selection, else the lane under the mouse.
    std::string name;
    for (const SyncItem& item : edit_.selection()) {
      if (item.kind == SyncKind::Trigger) {
        name = item.name;
        break;
      }
    }
    if (name.empty() && lane && lane->kind == SyncKind::Trigger) name = lane->name;
    if (name.empty() || !edit_.beginRecording(name)) {
      show("select a trigger lane to record on", false);
      return;
    }
    stillFrames_ = 0;
    show("recording on " + name, false);
  }
  // The moment heard: the demo clock, which follows the music as it is heard.
  if (program) edit_.record(program->time());
}

void SyncEditInput::dialogResult(const std::string& id, const std::string& text) {
  std::string error;
  if (id == kNewListDialog) {
    if (edit_.createTriggerList(text, error)) {
      show("new trigger list " + text, false);
    } else {
      show("cannot make the trigger list: " + error, false);
    }
  } else if (id == kNewEventDialog) {
    if (edit_.createEvent(text, pendingEventTime_, altHeld(), error)) {
      show("new event " + text, false);
    } else {
      show("cannot make the event: " + error, false);
    }
  }
}

// ---- saving -----------------------------------------------------------------

bool SyncEditInput::save(GuiHost* program) {
  if (edit_.dragging()) edit_.endDrag();
  std::string where, error;
  if (!program || !program->saveSyncBlocks(edit_.changedBlocks(), false, where, error)) {
    show("could not save the sync edits: " + (program ? error : std::string("no program")), true);
    // The script stays as it is; the edits also go into a copy, so both
    // versions are on disk (a script changed meanwhile is read again soon).
    const std::string reason = message_;
    if (saveUnsavedCopy(program) && !keptWhere_.empty()) show(reason + "; the edits are kept in " + keptWhere_, false);
    return false;
  }
  edit_.markSaved();
  show("sync edits saved to " + where, true);
  return true;
}

bool SyncEditInput::saveUnsavedCopy(GuiHost* program) {
  // After a read the sync data holds the script, not the edits: a copy
  // made now would claim edits it does not hold.
  if (generationKnown_ && sync_.generation() != generation_) {
    followScript();
    return true;
  }
  if (edit_.dragging()) edit_.endDrag();
  if (!edit_.unsaved()) return true;
  if (!keptWhere_.empty() && keptState_ == edit_.stateId()) return true;
  std::string where, error;
  if (!program || !program->saveSyncBlocks(edit_.changedBlocks(), true, where, error)) {
    copyProblem_ = program ? error : std::string("no program");
    show("could not keep the sync edits not saved: " + copyProblem_, false);
    logEntry("sync edit: could not keep the sync edits not saved: ", copyProblem_);
    return false;
  }
  copyProblem_.clear();
  if (where.empty()) return true;  // the script already holds them
  keptState_ = edit_.stateId();
  keptWhere_ = where;
  show("the sync edits not saved are kept in " + where, false);
  notices_.push_back("sync edits not saved are kept in " + where);
  logEntry("sync edit: the sync edits not saved are kept in ", where);
  return true;
}

// ---- drawing ----------------------------------------------------------------

void SyncEditInput::draw(int x, int y, int width) {
  SyncManager& manager = sync_;
  setLineWidth(2.0f);
  for (const EditLane& lane : lanes_) {
    const int top = lane.top + 1;
    const int low = lane.top + lane.height - 1;
    for (const SyncItem& item : edit_.selection()) {
      if (item.kind != lane.kind || item.name != lane.name) continue;
      if (item.kind == SyncKind::Event) {
        const Event* event = manager.findEvent(item.name);
        if (!event) continue;
        const int64_t x0 = std::max<int64_t>(axis_.xOf(event->time), left_);
        const int64_t x1 = std::min<int64_t>(axis_.xOf(static_cast<int64_t>(event->time) + event->length), right_);
        if (x1 < left_ || x0 > right_) continue;
        fillRect(x0, top, std::max<int64_t>(x1 - x0, 1), low - top, kSelectedFill);
        drawRect(x0, top, std::max<int64_t>(x1 - x0, 1), low - top, kSelected);
        continue;
      }
      const TriggerList* list = manager.findTriggerList(item.name);
      if (!list || item.index < 0 || item.index >= list->count()) continue;
      const Trigger& t = list->triggers[static_cast<size_t>(item.index)];
      const int64_t a = axis_.xOf(t.time);
      if (a < left_ || a > right_) continue;
      const float power = std::clamp(t.power, 0.0f, 1.0f);
      const float tickTop = low - std::max(3.0f, (low - top) * power);
      drawLine(a + 0.5f, tickTop - 2, a + 0.5f, low, kSelected);
      fillRect(a - 2, tickTop - 4, 5, 4, kSelected);
    }
  }
  setLineWidth(1.0f);
  if (press_ == Press::Box && boxLane_ && std::abs(boxToX_ - boxX_) > kHitPixels) {
    const int x0 = std::clamp(std::min(boxX_, boxToX_), left_, right_);
    const int x1 = std::clamp(std::max(boxX_, boxToX_), left_, right_);
    drawRect(x0, boxLane_->top, x1 - x0, boxLane_->height, kBox);
  }

  // The header line at the window's top right: what is selected, the snap,
  // and the unsaved mark.
  std::string line;
  if (!message_.empty()) line += message_ + "   ";
  const auto& selection = edit_.selection();
  if (selection.size() == 1) {
    int time = 0, length = 0;
    float power = 0.0f;
    if (edit_.itemValues(selection[0], time, length, power)) {
      line += selection[0].name + (selection[0].kind == SyncKind::Trigger ? " #" + std::to_string(selection[0].index) : "") +
              ": " + std::to_string(time) + " ms, length " + std::to_string(length) +
              (selection[0].kind == SyncKind::Trigger ? format(", power ", power) : "") + "   ";
    }
  } else if (selection.size() > 1) {
    line += std::to_string(selection.size()) + " selected   ";
  }
  line += "snap " + edit_.subdivisionLabel() + (edit_.recording() ? "   REC" : "");
  const float w = textWidth(line);
  const bool unsaved = edit_.unsaved();
  const float markWidth = unsaved ? textWidth(" * unsaved") : 0.0f;
  const float textX = x + width - 6 - w - markWidth;
  fillRect(textX - 3, y + 2, w + markWidth + 6, lineHeight() + 2, colors().widgetFill);
  drawText(textX, y + 3, line, TEXT_LEFT | TEXT_TOP);
  if (unsaved) drawText(textX + w, y + 3, " * unsaved", kUnsaved, TEXT_LEFT | TEXT_TOP);
}

}  // namespace demogui
