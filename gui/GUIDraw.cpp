/*
 * Implements the GUI drawing calls by turning each one into a vertex list for the installed
 * painter; with no painter, every call draws nothing and text measures 0. It holds the file-wide
 * state shared by all windows: the painter, the colour set and the screen width set at start-up,
 * while the height comes from the last input poll. beginGUIDraw opens a frame by handing the
 * painter the screen size and resetting the colours, and endGUIDraw closes it.
 */
#include "gui/GUIDraw.h"

#include <cmath>
#include <vector>

#include "gui/GUIInput.h"
#include "gui/GuiPainter.h"

namespace demogui {
namespace {

// Not owned; null until setPainter installs one.
GuiPainter* g_painter = nullptr;
GuiColors g_colors;
int g_screenWidth = 0;

constexpr float kTwoPi = 6.28318530717958647692f;
// Vertices per circle; fillCircle adds one more for the centre.
constexpr int kCirclePoints = 32;

// Color3 has no alpha, so the Color3 overloads build a Color4 with the alpha they are given.
demomath::Color4 withAlpha(const demomath::Color3& c, float alpha) { return demomath::Color4(c.r, c.g, c.b, alpha); }

}  // namespace

void setPainter(GuiPainter* painter) { g_painter = painter; }
GuiPainter* painter() { return g_painter; }

GuiColors& colors() { return g_colors; }
void resetColors() { g_colors = GuiColors(); }

void setScreenWidth(int width) { g_screenWidth = width; }
int screenWidth() { return g_screenWidth; }
// Taken from the input snapshot, so it is 0 before the first poll and follows the window at each
// poll.
int screenHeight() { return input().windowHeight; }

void beginGUIDraw() {
  if (g_painter) g_painter->beginFrame(screenWidth(), screenHeight());
  // Resetting here undoes any colour a window changed during the previous frame.
  resetColors();
}

void endGUIDraw() {
  if (g_painter) g_painter->endFrame();
}

void drawText(float x, float y, const std::string& text, int flags) { drawText(x, y, text, g_colors.ink, flags); }

void drawText(float x, float y, const std::string& text, const demomath::Color4& color, int flags) {
  if (g_painter) g_painter->drawText(x, y, text, color, flags);
}

// Truncated to whole pixels: a line height of 13.7 gives 13.
int lineHeight() { return g_painter ? static_cast<int>(g_painter->lineHeight()) : 0; }

float textWidth(const std::string& text) { return g_painter ? g_painter->textWidth(text) : 0.0f; }

// With a 12-pixel line height, rowHeight(2) is 2 * 16 = 32.
int rowHeight(int rows) { return rows * (lineHeight() + 4); }

void drawRect(float x, float y, float w, float h, const demomath::Color4& color) {
  if (!g_painter) return;
  // Negative sizes are put in order only for the off-screen test, while the loop below uses the
  // corners as given: x 50 with w -20 is tested as 30 to 50.
  const float left = std::fmin(x, x + w);
  const float right = std::fmax(x, x + w);
  const float top = std::fmin(y, y + h);
  const float bottom = std::fmax(y, y + h);
  // Wholly right of or below the screen, or wholly left of or above it.
  if (left > static_cast<float>(screenWidth()) || top > static_cast<float>(screenHeight())) return;
  if (right < 0.0f || bottom < 0.0f) return;
  g_painter->drawShape(GuiShape::LineLoop,
                       {{x, y, color}, {x + w, y, color}, {x + w, y + h, color}, {x, y + h, color}});
}

void drawRect(float x, float y, float w, float h, const demomath::Color3& color, float alpha) {
  drawRect(x, y, w, h, withAlpha(color, alpha));
}

void fillRect(float x, float y, float w, float h, const demomath::Color4& color) {
  if (!g_painter) return;
  // Unlike drawRect, there is no off-screen test here.
  g_painter->drawShape(GuiShape::Quads, {{x, y, color}, {x + w, y, color}, {x + w, y + h, color}, {x, y + h, color}});
}

void fillRect(float x, float y, float w, float h, const demomath::Color3& color, float alpha) {
  fillRect(x, y, w, h, withAlpha(color, alpha));
}

void drawLine(float x1, float y1, float x2, float y2, const demomath::Color4& color) {
  // The one-colour form passes the same colour to both ends.
  drawLine(x1, y1, color, x2, y2, color);
}

void drawLine(float x1, float y1, float x2, float y2, const demomath::Color3& color, float alpha) {
  drawLine(x1, y1, x2, y2, withAlpha(color, alpha));
}

void drawLine(float x1, float y1, const demomath::Color4& color1, float x2, float y2, const demomath::Color4& color2) {
  if (!g_painter) return;
  g_painter->drawShape(GuiShape::Lines, {{x1, y1, color1}, {x2, y2, color2}});
}

void drawCircle(float cx, float cy, float r, const demomath::Color4& color) {
  if (!g_painter) return;
  std::vector<GuiVertex> points;
  points.reserve(kCirclePoints);
  for (int i = 0; i < kCirclePoints; ++i) {
    // The angle steps by 2π/32; taking sin for x and cos for y puts the first point straight below
    // the centre, since y grows downwards.
    const float a = static_cast<float>(i) / kCirclePoints * kTwoPi;
    points.push_back({cx + r * std::sin(a), cy + r * std::cos(a), color});
  }
  g_painter->drawShape(GuiShape::LineStrip, points);
}

void fillCircle(float cx, float cy, float r, const demomath::Color4& color) {
  if (!g_painter) return;
  std::vector<GuiVertex> fan;
  fan.reserve(kCirclePoints + 1);
  // The centre is the hub that every triangle of the fan shares.
  fan.push_back({cx, cy, color});
  // i / 31 rather than i / 32: the last point lands on the first, closing the disc.
  for (int i = 0; i < kCirclePoints; ++i) {
    const float a = static_cast<float>(i) / (kCirclePoints - 1) * kTwoPi;
    fan.push_back({cx + r * std::sin(a), cy + r * std::cos(a), color});
  }
  g_painter->drawShape(GuiShape::TriangleFan, fan);
}

void setLineWidth(float width) {
  if (g_painter) g_painter->setLineWidth(width);
}

void setScaledLineWidth(float factor) {
  // The factor is handed on as it is; the painter decides how it relates to the base width.
  if (g_painter) g_painter->setScaledLineWidth(factor);
}

}  // namespace demogui
