#include "gui/TimelineWindow.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "sync/SyncManager.h"
#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GuiHost.h"
#include "gui/GUIManager.h"

namespace demogui {
namespace {

const demomath::Color4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
const demomath::Color4 kBlue(0.0f, 0.0f, 1.0f, 1.0f);
constexpr int kTopLeft = TEXT_LEFT | TEXT_TOP;

template <typename... Args>
std::string format(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  return text.str();
}

// A span of the band is drawn only when some of it can be on the screen.
bool visible(int x0, int x1) { return x0 <= screenWidth() && x1 >= 0; }

// What was drawn already in one band this frame: a span with the same ends,
// or a label starting in the same column, would only draw over it.
class VisibleMarks {
 public:
  bool firstSpan(int x0, int x1) { return spans_.insert({x0, x1}).second; }
  bool firstLabel(int x) { return labels_.insert(x / kLabelColumn).second; }

 private:
  static constexpr int kLabelColumn = 8;
  std::set<std::pair<int, int>> spans_;
  std::set<int> labels_;
};

}  // namespace

int TimelineWindow::timeToX(int t) const {
  GuiHost* program = host();
  const int now = program ? program->time() : 0;
  const double offset = (static_cast<double>(t) - static_cast<double>(now)) / 100.0;
  return screenWidth() / 2 + static_cast<int>(offset);
}

void TimelineWindow::draw() {
  drawFrame();
  GuiHost* program = host();
  if (!program) return;
  setLineWidth(1.0f);
  const std::optional<GuiTimeline> timeline = program->timeline();
  const GuiColors& palette = colors();
  const int middle = screenWidth() / 2;

  // Now: the red line in the middle with the time just above it.
  drawLine(middle, y + 15, middle, y + height, kRed);
  drawText(middle, y + 15, format(program->time()), TEXT_HCENTER | TEXT_BOTTOM);

  if (timeline) {
    const int endX = timeToX(timeline->endTime);
    drawLine(endX, y, endX, y + height, kRed);
    drawText(endX, y + height - 30, "demo end", kTopLeft);
  }
  const int jumpX = timeToX(program->jumpTime());
  drawLine(jumpX, y, jumpX, y + height, kBlue);
  drawText(jumpX, y + height - 30, "jump time", kTopLeft);

  if (timeline) {
    const int top = y + kEffectBand;
    for (const GuiTimelineEntry& entry : timeline->entries) {
      const int x0 = timeToX(entry.start);
      const int x1 = timeToX(entry.end);
      if (!visible(x0, x1)) continue;
      drawRect(x0, top, x1 - x0, kBandHeight, palette.windowOutline);
      drawText(x0 + 15, top + 10, "effect: " + entry.sceneName, kTopLeft);
      drawText(x0 + 15, top + lineHeight() + 12, format("[", entry.start, ", ", entry.end, "]"), kTopLeft);
      drawText(x1, top + kBandHeight + 10, format(entry.end), TEXT_HCENTER | TEXT_TOP);
    }
  }

  // Only what can be seen is drawn, and each label and outline once: with
  // thousands of events or trigger lists most are off the screen or lie
  // on top of each other.
  const democore::SyncManager& sync = manager->sync();
  {
    const int top = y + kEventBand;
    VisibleMarks marks;
    for (const auto& named : sync.events()) {
      const democore::Event& event = named.second;
      const int x0 = timeToX(event.time);
      const int x1 = timeToX(event.time + event.length);
      if (!visible(x0, x1) || !marks.firstSpan(x0, x1)) continue;
      drawRect(x0, top, x1 - x0, kBandHeight, palette.windowOutline);
      // The event's progress, rising from 0 at its start to 1 at its end.
      drawLine(x0, top + kBandHeight, x1, top, palette.shadeHalf);
      if (marks.firstLabel(x0 + 15)) drawText(x0 + 15, top + 10, "event: " + event.name, kTopLeft);
    }
  }

  {
    const int top = y + kTriggerBand;
    VisibleMarks marks;
    VisibleMarks ticks;
    const int now = program->time();
    // The demo times at the screen's edges, 100 ms to the pixel.
    const int64_t leftTime = static_cast<int64_t>(now) - static_cast<int64_t>(middle) * 100;
    for (const auto& named : sync.triggerLists()) {
      const democore::TriggerList& list = named.second;
      // From the first trigger to the end of the last-starting one; an empty
      // list starts too far away to be seen.
      int start = 999999999;
      int end = 999999999;
      if (!list.triggers.empty()) {
        start = list.triggers.front().time;
        end = list.triggers.back().time + list.triggers.back().length;
      }
      const int x0 = timeToX(start);
      const int x1 = timeToX(end);
      if (!visible(x0, x1)) continue;
      if (marks.firstSpan(x0, x1)) drawRect(x0, top, x1 - x0, kBandHeight, palette.windowOutline);
      // The triggers are sorted by time: from the last one that starts left
      // of the screen (it may reach into it) to the first past its right edge.
      auto first = std::lower_bound(list.triggers.begin(), list.triggers.end(), leftTime,
                                    [](const democore::Trigger& t, int64_t time) { return t.time < time; });
      if (first != list.triggers.begin()) --first;
      for (auto it = first; it != list.triggers.end(); ++it) {
        const int a = timeToX(it->time);
        if (a > screenWidth()) break;
        const int b = timeToX(it->time + it->length);
        if (!visible(a, b) || !ticks.firstSpan(a, b)) continue;
        drawLine(a, top, a, top + kBandHeight, palette.shadeHalf);
        drawLine(b, top, b, top + kBandHeight, palette.shadeHalf);
        drawLine(a, top + kBandHeight, b, top, palette.shadeHalf);
      }
      if (marks.firstLabel(x0 + 15)) drawText(x0 + 15, top + 10, "triggers: " + list.name, kTopLeft);
    }
  }

  drawWidgets();
}

}  // namespace demogui
