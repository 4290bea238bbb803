// Drawing of the spline editor, back to front: the frame, the time markers,
// the curve, the points with their links, the start and end lines, the
// demo-time cursor and the controls.

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIWidgets.h"
#include "gui/GuiHost.h"
#include "gui/GuiPainter.h"
#include "gui/SplineEditorWindow.h"
#include "math/Spline.h"

using demomath::Color4;
using demomath::ControlPoint;

namespace demogui {
namespace {

const Color4 kCurveColor(1.0f, 0.0f, 0.0f, 1.0f);
const Color4 kTimeCursorColor(0.0f, 0.0f, 1.0f, 1.0f);
const Color4 kSplitLinkColor(0.0f, 1.0f, 0.0f, 1.0f);
constexpr int kTopLeft = TEXT_LEFT | TEXT_TOP;
constexpr int kMarkerStep = 4000;  // ms between time markers

template <typename... Args>
std::string format(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  return text.str();
}

// The largest multiple of `step` not greater than t.
int64_t floorToMultiple(int64_t t, int64_t step) {
  int64_t q = t / step;
  if (q * step > t) --q;
  return q * step;
}

}  // namespace

void SplineEditorWindow::draw() {
  drawFrame();
  if (spline) {
    if (showTimeMarkers_ && showTimeMarkers_->isTicked()) drawTimeMarkers();
    if (spline->pointCount() > 0) drawCurve();
    if (spline->pointCount() > 0 && showPoints_ && showPoints_->isTicked()) drawPoints();
    if (spline->pointCount() > 0) drawStartAndEnd();
  }
  if (GuiHost* program = host()) {
    const int now = timeToX(program->time());
    drawLine(now, y, now, y + height, kTimeCursorColor);
  }
  drawWidgets();
}

void SplineEditorWindow::drawTimeMarkers() {
  const int textY = y + height - rowHeight(1) - 1;
  const int64_t last = xToTime(screenWidth());
  for (int64_t m = floorToMultiple(xToTime(0), kMarkerStep); m < last; m += kMarkerStep) {
    const int mx = timeToX(static_cast<int>(m));
    drawLine(mx, y, mx, y + height, colors().shadeQuarter);
    drawText(mx, textY, format(m / 1000), TEXT_HCENTER | TEXT_TOP);
  }
}

void SplineEditorWindow::drawCurve() {
  // One sample a millisecond over the part of the spline on the screen,
  // joined into one strip, twice as wide as the engine's lines; the lines
  // drawn after it (points, links, start and end) take the engine's width.
  const int ta = std::max(spline->startTime(), xToTime(0));
  const int tb = std::min(spline->endTime(), xToTime(screenWidth()));
  setScaledLineWidth(2.0f);
  if (GuiPainter* p = painter(); p && ta < tb) {
    std::vector<GuiVertex> strip;
    strip.reserve(static_cast<size_t>(static_cast<int64_t>(tb) - ta));
    for (int t = ta; t < tb; ++t) {
      strip.push_back({static_cast<float>(timeToX(t)), static_cast<float>(valueToY(spline->valueAt(t))),
                       kCurveColor});
    }
    if (strip.size() >= 2) p->drawShape(GuiShape::LineStrip, strip);
  }
  setScaledLineWidth(1.0f);
}

void SplineEditorWindow::drawPoints() {
  const Color4& black = colors().windowOutline;
  const int R = rowHeight(1);
  for (int i = 0; i < spline->pointCount(); ++i) {
    const ControlPoint& point = spline->point(i);
    const int px = timeToX(point.time);
    const int py = valueToY(point.value);
    if (point.split) {
      drawCircle(px, py, 3, black);
    } else {
      fillCircle(px, py, 3, black);
    }
    drawText(px + 4, py + 4, format(i), kTopLeft);
    if (i == selectedPoint) {
      drawCircle(px, py, 10, black);
      if (showRuler_ && showRuler_->isTicked()) {
        drawLine(0, py, screenWidth(), py, black);
        drawText(px + 10, py - R, format(point.value), kTopLeft);
      }
    }
    if (point.split) {
      const ControlPoint& other = spline->point(point.partner);
      drawLine(px, py, timeToX(other.time), valueToY(other.value), kSplitLinkColor);
    }
  }
}

void SplineEditorWindow::drawStartAndEnd() {
  const Color4& black = colors().windowOutline;
  const int start = spline->startTime();
  const int sx = timeToX(start);
  const int textY = y + height - 50;
  drawLine(sx, y, sx, y + height, black);
  if (spline->pointCount() == 1) {
    drawText(sx, textY, format("time ", start), kTopLeft);
    return;
  }
  drawText(sx, textY, format("start ", start), kTopLeft);
  const int end = spline->endTime();
  const int ex = timeToX(end);
  drawLine(ex, y, ex, y + height, black);
  drawText(ex, textY, format("end ", end), kTopLeft);
}

}  // namespace demogui
