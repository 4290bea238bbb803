#include "gui/MusicWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include "sync/SyncManager.h"
#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GuiHost.h"
#include "gui/GUIManager.h"
#include "gui/GuiPainter.h"
#include "gui/SyncEditInput.h"

namespace demogui {
namespace {

using demomath::Color4;

const Color4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color4 kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const Color4 kWave(0.1f, 0.3f, 0.55f, 0.9f);
const Color4 kBarLine(0.0f, 0.0f, 0.0f, 0.45f);
const Color4 kBeatLine(0.0f, 0.0f, 0.0f, 0.12f);
const Color4 kStripe(0.0f, 0.0f, 0.0f, 0.05f);
const Color4 kEventFill(0.25f, 0.45f, 0.9f, 0.3f);
const Color4 kEntryFill(0.3f, 0.7f, 0.4f, 0.25f);
const Color4 kTick(0.0f, 0.0f, 0.0f, 0.85f);
constexpr int kTopLeft = TEXT_LEFT | TEXT_TOP;
constexpr int kMiddleLeft = TEXT_LEFT | TEXT_VCENTER;
constexpr int kZoomCount = static_cast<int>(sizeof(MusicWindow::kZoomLevels) / sizeof(MusicWindow::kZoomLevels[0]));
// Grid lines closer than this many pixels are left out.
constexpr int kGridSpacing = 4;
// Bar numbers are written only this many pixels apart or more.
constexpr int kBarLabelSpacing = 40;

template <typename... Args>
std::string format(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  return text.str();
}

float measureText(const std::string& text) { return textWidth(text); }

// The tempo the grid follows: the first beat in name order with a tempo.
const democore::Beat* gridBeat(const std::vector<democore::Beat>& beats) {
  for (const democore::Beat& beat : beats) {
    if (beat.bpm > 0.0f && std::isfinite(beat.bpm)) return &beat;
  }
  return nullptr;
}

void addLine(std::vector<GuiVertex>& out, float x1, float y1, float x2, float y2, const Color4& color) {
  out.push_back({x1, y1, color});
  out.push_back({x2, y2, color});
}

void drawLines(const std::vector<GuiVertex>& lines) {
  if (!lines.empty() && painter()) painter()->drawShape(GuiShape::Lines, lines);
}

}  // namespace

void MusicWindow::createControls() {}

int MusicWindow::msPerPixel() const { return kZoomLevels[zoom_]; }

TimeAxis MusicWindow::axis() const {
  TimeAxis timeAxis;
  timeAxis.msPerPixel = msPerPixel();
  GuiHost* program = host();
  timeAxis.now = program ? program->time() : 0;
  const int span = std::max(timeRight() - timeLeft(), 0);
  const int offset = nowOffset_ < 0 ? span / 2 : std::min(nowOffset_, span);
  timeAxis.nowX = timeLeft() + offset;
  return timeAxis;
}

bool MusicWindow::inTimeArea(int px, int py) const {
  return contains(px, py) && px >= timeLeft() && px <= timeRight();
}

bool MusicWindow::update() {
  // A drag ends with the button, wherever the mouse was let go; outside the
  // window no release reaches the window's handlers.
  const InputState& in = input();
  if (!in.leftDown) {
    dragging_ = false;
    if (!contains(in.mouseX, in.mouseY)) syncEditor().releasedOutside(in.mouseX);
  }
  // The sync editor: its frame, then its keys while the mouse is over the
  // view (Ctrl+S wherever it is).
  const bool keyTaken = editSyncFrame(in.mouseX, in.mouseY);
  return GUIWindow::update() || keyTaken;
}

bool MusicWindow::editSyncFrame(int mx, int my) {
  SyncEditInput& editor = syncEditor();
  editor.setAxis(axis(), timeLeft(), timeRight());
  editor.frame(host());
  if (!contains(mx, my)) return editor.saveKey(host());
  return editor.keys(mx, my, *this, host());
}

void MusicWindow::onDialogResult(const std::string& id, const DialogAnswer& answer) {
  if (answer.yes) syncEditor().dialogResult(id, answer.text);
}

void MusicWindow::seekUnderMouse() {
  GuiHost* program = host();
  if (!program) return;
  const int mx = input().mouseX;
  const int64_t target = std::clamp<int64_t>(axis().timeAt(mx), 0, INT_MAX);
  // The now line moves to the mouse, so the picture stays where it is.
  nowOffset_ = mx - timeLeft();
  program->seekTo(static_cast<int>(target));
}

void MusicWindow::onLeftPressed() {
  const InputState& in = input();
  if (syncEditor().leftPressed(in.mouseX, in.mouseY)) return;
  dragging_ = inTimeArea(in.mouseX, in.mouseY);
  if (dragging_) seekUnderMouse();
}

void MusicWindow::onLeftHeld() {
  // Only a moving mouse seeks: seeking the music to where it already plays
  // every frame would stutter.
  const InputState& in = input();
  syncEditor().leftHeld(in.mouseX, in.mouseY);
  if (dragging_ && !in.leftPressed && in.mouseDeltaX() != 0) seekUnderMouse();
}

void MusicWindow::onLeftReleased() {
  dragging_ = false;
  syncEditor().leftReleased(input().mouseX, input().mouseY, host());
}

void MusicWindow::onRightPressed() {
  const InputState& in = input();
  if (inTimeArea(in.mouseX, in.mouseY)) nowOffset_ = -1;
}

void MusicWindow::onWheel() {
  const InputState& in = input();
  const float movement = in.wheelMovement();
  int notches = static_cast<int>(std::lround(movement));
  if (notches == 0) notches = movement > 0.0f ? 1 : -1;
  if (in.mouseX < timeLeft()) {
    // Towards the screen scrolls the lanes up.
    if (nameColumnScrolls_) firstLane_ = std::max(firstLane_ - notches, 0);
    return;
  }
  if (!inTimeArea(in.mouseX, in.mouseY)) return;
  const TimeAxis before = axis();
  const int64_t underMouse = before.timeAt(in.mouseX);
  // Towards the screen zooms in: fewer milliseconds to the pixel.
  zoom_ = std::clamp(zoom_ - notches, 0, kZoomCount - 1);
  const int ms = msPerPixel();
  // The column of the time under the mouse stays under the mouse; the now
  // line moves to keep it there, but not out of the time area.
  const int64_t nowX = in.mouseX - (floorDiv(underMouse, ms) - floorDiv(before.now, ms));
  const int64_t span = std::max(timeRight() - timeLeft(), 0);
  nowOffset_ = static_cast<int>(std::clamp<int64_t>(nowX - timeLeft(), 0, span));
}

void MusicWindow::drawWaveform(const TimeAxis& timeAxis, int top, int bottom) {
  GuiHost* program = host();
  const GuiMusic music = program->music();
  const int left = timeLeft();
  const int count = timeRight() - left + 1;
  const float middle = (top + bottom) * 0.5f;
  const float half = (bottom - top) * 0.5f - 1.0f;
  drawLine(left, middle, timeRight(), middle, colors().shadeQuarter);
  waveform_.columns(
      music, timeAxis.msPerPixel, timeAxis.columnAt(left), count,
      [program](int64_t first, int n, float* out) { program->musicSamples(first, n, out); }, columns_);
  std::vector<GuiVertex> lines;
  lines.reserve(columns_.size() * 2);
  for (int i = 0; i < count; ++i) {
    const WaveColumn& column = columns_[static_cast<size_t>(i)];
    if (column.empty) continue;
    const float px = left + i + 0.5f;
    const float high = middle - std::clamp(column.high, -1.0f, 1.0f) * half;
    float low = middle - std::clamp(column.low, -1.0f, 1.0f) * half;
    // A quiet column still shows as one pixel.
    if (low - high < 1.0f) low = high + 1.0f;
    addLine(lines, px, high, px, low, kWave);
  }
  drawLines(lines);
}

// What one frame of the view is drawn from: the time axis, the bands from
// the top (the ruler, the waveform, the timeline entries, then the lanes
// down to the bottom edge), the sync data as it is now, and the lanes that
// fit.
struct MusicWindow::Frame {
  TimeAxis axis;
  int left = 0;
  int right = 0;
  int rulerBottom = 0;
  int waveBottom = 0;
  int entriesBottom = 0;
  int lanesTop = 0;
  int bottom = 0;
  std::vector<democore::Beat> beats;
  std::vector<democore::Event> events;
  std::vector<democore::TriggerList> lists;
  LaneLayout lanes;

  bool visible(int64_t px) const { return px >= left && px <= right; }
  bool isEventLane(const Lane& lane) const { return lane.index < static_cast<int>(events.size()); }
  // A span of the time area: its ends cut to the area, or false when it
  // lies wholly outside.
  bool span(int64_t from, int64_t to, int64_t& x0, int64_t& x1) const {
    x0 = axis.xOf(from);
    x1 = axis.xOf(to);
    if (x1 < left || x0 > right) return false;
    x0 = std::max<int64_t>(x0, left);
    x1 = std::min<int64_t>(x1, right);
    return true;
  }
};

void MusicWindow::draw() {
  drawFrame();
  GuiHost* program = host();
  if (!program) return;
  setLineWidth(1.0f);
  Frame frame;
  layOutBands(frame);
  readSync(frame);
  placeLanes(frame);
  drawLaneNames(frame);
  drawBeatGrid(frame);
  drawMusicBand(frame);
  const std::optional<GuiTimeline> timeline = program->timeline();
  drawTimelineEntries(frame, timeline);
  for (const Lane& lane : frame.lanes.lanes) {
    if (frame.isEventLane(lane)) {
      drawEventLane(frame, lane);
    } else {
      drawTriggerLane(frame, lane);
    }
  }
  drawMarkers(frame, timeline);
  syncEditor().draw(x, y, width);

  drawWidgets();
}

void MusicWindow::layOutBands(Frame& frame) const {
  const int L = lineHeight();
  frame.axis = axis();
  frame.left = timeLeft();
  frame.right = timeRight();
  frame.rulerBottom = y + L + 6;
  frame.waveBottom = frame.rulerBottom + std::clamp(height / 5, 40, 120);
  frame.entriesBottom = frame.waveBottom + L + 8;
  frame.lanesTop = frame.entriesBottom + 4;
  frame.bottom = y + height - 4;
}

void MusicWindow::readSync(Frame& frame) const {
  democore::SyncManager& sync = manager->sync();
  sync.allBeats(frame.beats);
  sync.allEvents(frame.events);
  sync.allTriggerLists(frame.lists);
}

// One lane per event, then one per trigger list, from the first lane the
// name column is scrolled to; the sync editor gets the same lanes.
void MusicWindow::placeLanes(Frame& frame) {
  const int L = lineHeight();
  std::vector<std::string> names;
  for (const democore::Event& event : frame.events) names.push_back(event.name);
  for (const democore::TriggerList& list : frame.lists) names.push_back(list.name);
  const float labelWidth = static_cast<float>(kNameWidth - 22);
  frame.lanes =
      layoutLanes(names, frame.lanesTop, frame.bottom, L + 4, 2 * L + 14, firstLane_, labelWidth, measureText);
  firstLane_ = frame.lanes.first;
  nameColumnScrolls_ = frame.lanes.hidden > 0;
  std::vector<EditLane> editLanes;
  for (const Lane& lane : frame.lanes.lanes) {
    editLanes.push_back({frame.isEventLane(lane) ? democore::SyncKind::Event : democore::SyncKind::Trigger,
                         names[static_cast<size_t>(lane.index)], lane.top, lane.height});
  }
  syncEditor().setLanes(editLanes);
}

// Lane stripes and names, the name column's edge and the bands' edges.
void MusicWindow::drawLaneNames(const Frame& frame) const {
  const GuiColors& palette = colors();
  for (const Lane& lane : frame.lanes.lanes) {
    if (lane.index % 2 == 0) fillRect(x + 1, lane.top, width - 2, lane.height, kStripe);
    const float mid = lane.top + lane.height * 0.5f;
    if (frame.isEventLane(lane)) {
      fillRect(x + 6, mid - 3, 10, 6, kEventFill);
      drawRect(x + 6, mid - 3, 10, 6, palette.shadeHalf);
    } else {
      drawLine(x + 11, mid - 5, x + 11, mid + 5, kTick);
    }
    drawText(x + 20, mid, lane.label, kMiddleLeft);
  }
  if (frame.lanes.hidden > 0) {
    drawText(x + 20, y + height - 3, format("(", frame.lanes.hidden, " more)"), TEXT_LEFT | TEXT_BOTTOM);
  }
  drawLine(frame.left - 1, y, frame.left - 1, y + height, palette.windowOutline);
  drawLine(x, frame.rulerBottom, x + width, frame.rulerBottom, palette.shadeQuarter);
  drawLine(x, frame.waveBottom, x + width, frame.waveBottom, palette.shadeQuarter);
  drawLine(x, frame.entriesBottom, x + width, frame.entriesBottom, palette.shadeQuarter);
}

// The tempo in the ruler's name column, and the beat grid behind everything
// in the time area with the bar numbers in the ruler.
void MusicWindow::drawBeatGrid(const Frame& frame) const {
  const democore::Beat* beat = gridBeat(frame.beats);
  if (!beat) {
    drawText(x + 6, y + 3, "no beat", colors().inkDisabled, kTopLeft);
    return;
  }
  const TimeAxis& timeAxis = frame.axis;
  const int perBar = beat->beatsPerBar > 0 ? beat->beatsPerBar : 4;
  drawText(x + 6, y + 3, fitLabel(format(beat->bpm, " bpm, ", perBar, "/bar"), kNameWidth - 8, measureText),
           kTopLeft);
  const std::vector<GridLine> grid = beatGrid(beat->bpm, perBar, timeAxis.timeAt(frame.left),
                                              timeAxis.timeAt(frame.right),
                                              static_cast<double>(kGridSpacing) * timeAxis.msPerPixel);
  const double barPixels = 60000.0 / beat->bpm * perBar / timeAxis.msPerPixel;
  const int labelEvery = std::max(1, static_cast<int>(std::ceil(kBarLabelSpacing / barPixels)));
  std::vector<GuiVertex> lines;
  for (const GridLine& line : grid) {
    const int64_t gx = timeAxis.xOf(line.time);
    if (!frame.visible(gx)) continue;
    addLine(lines, gx + 0.5f, frame.rulerBottom, gx + 0.5f, frame.bottom, line.bar ? kBarLine : kBeatLine);
    if (line.bar && (line.barNumber - 1) % labelEvery == 0) {
      drawText(gx + 3, frame.rulerBottom - 2, format(line.barNumber), TEXT_LEFT | TEXT_BOTTOM);
    }
  }
  drawLines(lines);
}

// The music's name-column label and its waveform.
void MusicWindow::drawMusicBand(const Frame& frame) {
  const GuiColors& palette = colors();
  const bool hasMusic = host()->music().id != 0;
  drawText(x + 6, (frame.rulerBottom + frame.waveBottom) / 2, hasMusic ? "music" : "no music",
           hasMusic ? palette.ink : palette.inkDisabled, kMiddleLeft);
  drawWaveform(frame.axis, frame.rulerBottom + 2, frame.waveBottom - 2);
}

// The timeline entries as boxes named by their scene.
void MusicWindow::drawTimelineEntries(const Frame& frame, const std::optional<GuiTimeline>& timeline) const {
  const int waveBottom = frame.waveBottom;
  const int entriesBottom = frame.entriesBottom;
  drawText(x + 6, (waveBottom + entriesBottom) / 2, "timeline", kMiddleLeft);
  if (!timeline) return;
  for (const GuiTimelineEntry& entry : timeline->entries) {
    int64_t x0 = 0;
    int64_t x1 = 0;
    if (!frame.span(entry.start, entry.end, x0, x1)) continue;
    const float w = static_cast<float>(x1 - x0);
    fillRect(x0, waveBottom + 3, w, entriesBottom - waveBottom - 6, kEntryFill);
    drawRect(x0, waveBottom + 3, w, entriesBottom - waveBottom - 6, colors().shadeHalf);
    const std::string label = fitLabel(entry.sceneName, w - 8, measureText);
    if (!label.empty()) drawText(x0 + 4, (waveBottom + entriesBottom) / 2, label, kMiddleLeft);
  }
}

// An event as a span with its progress rising across it.
void MusicWindow::drawEventLane(const Frame& frame, const Lane& lane) const {
  const GuiColors& palette = colors();
  const int top = lane.top + 2;
  const int low = lane.top + lane.height - 2;
  const democore::Event& event = frame.events[static_cast<size_t>(lane.index)];
  const int64_t start = frame.axis.xOf(event.time);
  const int64_t end = frame.axis.xOf(static_cast<int64_t>(event.time) + event.length);
  int64_t x0 = 0;
  int64_t x1 = 0;
  if (!frame.span(event.time, static_cast<int64_t>(event.time) + event.length, x0, x1)) return;
  fillRect(x0, top, x1 - x0, low - top, kEventFill);
  drawRect(x0, top, x1 - x0, low - top, palette.shadeHalf);
  if (end > start) {
    auto rise = [&](int64_t px) { return low - (low - top) * static_cast<float>(px - start) / (end - start); };
    drawLine(x0, rise(x0), x1, rise(x1), palette.shadeHalf);
  }
}

// A trigger list's triggers as ticks as tall as their power, falling back
// to nothing over their length.
void MusicWindow::drawTriggerLane(const Frame& frame, const Lane& lane) const {
  const int top = lane.top + 2;
  const int low = lane.top + lane.height - 2;
  const int left = frame.left;
  const int right = frame.right;
  const democore::TriggerList& list = frame.lists[static_cast<size_t>(lane.index) - frame.events.size()];
  std::vector<GuiVertex> ticks;
  for (const democore::Trigger& trigger : list.triggers) {
    const int64_t a = frame.axis.xOf(trigger.time);
    if (a > right) break;  // sorted by time: the rest lie further right
    const int64_t b = frame.axis.xOf(static_cast<int64_t>(trigger.time) + trigger.length);
    if (b < left && a < left) continue;
    const float power = std::clamp(trigger.power, 0.0f, 1.0f);
    const float tickTop = low - std::max(3.0f, (low - top) * power);
    if (frame.visible(a)) addLine(ticks, a + 0.5f, tickTop, a + 0.5f, low, kTick);
    if (b > a + 1) {
      // The fall from the tick's top to nothing, cut to the area.
      auto fall = [&](int64_t px) { return tickTop + (low - tickTop) * static_cast<float>(px - a) / (b - a); };
      const int64_t f0 = std::max<int64_t>(a, left);
      const int64_t f1 = std::min<int64_t>(b, right);
      if (f1 > f0) addLine(ticks, f0 + 0.5f, fall(f0), f1 + 0.5f, fall(f1), colors().shadeQuarter);
    }
  }
  drawLines(ticks);
}

// The production's end and the jump time, then the current time on top.
void MusicWindow::drawMarkers(const Frame& frame, const std::optional<GuiTimeline>& timeline) const {
  const TimeAxis& timeAxis = frame.axis;
  auto marker = [&](int64_t t, const Color4& color, const char* label) {
    const int64_t mx = timeAxis.xOf(t);
    if (!frame.visible(mx)) return;
    drawLine(mx + 0.5f, frame.rulerBottom, mx + 0.5f, y + height, color);
    drawText(mx + 3, y + height - 3, label, color, TEXT_LEFT | TEXT_BOTTOM);
  };
  if (timeline) marker(timeline->endTime, kRed, "demo end");
  marker(host()->jumpTime(), kBlue, "jump time");
  drawLine(timeAxis.nowX + 0.5f, y + 1, timeAxis.nowX + 0.5f, y + height, kRed);
  // The time sits on a white patch, over any bar number.
  const std::string nowText = format(timeAxis.now);
  fillRect(timeAxis.nowX + 1, y + 1, textWidth(nowText) + 4, frame.rulerBottom - y - 2, colors().widgetFill);
  drawText(timeAxis.nowX + 3, y + 3, nowText, kRed, kTopLeft);
}

SyncEditInput& MusicWindow::syncEditor() const { return manager->syncEditor(); }

}  // namespace demogui
