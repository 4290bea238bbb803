#include "gui/TimelineWindow.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sync/SyncManager.h"
#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GuiHost.h"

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

  democore::SyncManager& sync = democore::SyncManager::instance();
  std::vector<democore::Event> events;
  sync.allEvents(events);
  {
    const int top = y + kEventBand;
    for (const democore::Event& event : events) {
      const int x0 = timeToX(event.time);
      const int x1 = timeToX(event.time + event.length);
      if (!visible(x0, x1)) continue;
      drawRect(x0, top, x1 - x0, kBandHeight, palette.windowOutline);
      // The event's progress, rising from 0 at its start to 1 at its end.
      drawLine(x0, top + kBandHeight, x1, top, palette.shadeHalf);
      drawText(x0 + 15, top + 10, "event: " + event.name, kTopLeft);
    }
  }

  std::vector<democore::TriggerList> lists;
  sync.allTriggerLists(lists);
  {
    const int top = y + kTriggerBand;
    for (const democore::TriggerList& list : lists) {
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
      drawRect(x0, top, x1 - x0, kBandHeight, palette.windowOutline);
      for (const democore::Trigger& trigger : list.triggers) {
        const int a = timeToX(trigger.time);
        const int b = timeToX(trigger.time + trigger.length);
        drawLine(a, top, a, top + kBandHeight, palette.shadeHalf);
        drawLine(b, top, b, top + kBandHeight, palette.shadeHalf);
        drawLine(a, top + kBandHeight, b, top, palette.shadeHalf);
      }
      drawText(x0 + 15, top + 10, "triggers: " + list.name, kTopLeft);
    }
  }

  drawWidgets();
}

}  // namespace demogui
