#pragma once
// The GUI's drawing functions and shared colours. Everything is in window
// pixels, origin at the top left, y growing downwards, and goes through the
// installed GuiPainter; nothing here touches OpenGL.
//
// The row height of all widget layout is the GUI font's line height plus 4
// pixels: rowHeight(n) = n * (lineHeight() + 4).

#include <string>

#include "math/Color3.h"
#include "math/Color4.h"

namespace demogui {

struct GuiColors {
  demomath::Color4 windowFill{1.0f, 1.0f, 1.0f, 0.9f};
  demomath::Color4 windowHover{1.0f, 1.0f, 1.0f, 0.9f};
  demomath::Color4 windowOutline{0.0f, 0.0f, 0.0f, 1.0f};
  demomath::Color4 shadeHalf{0.0f, 0.0f, 0.0f, 0.5f};
  demomath::Color4 shadeQuarter{0.0f, 0.0f, 0.0f, 0.25f};
  demomath::Color4 widgetFill{1.0f, 1.0f, 1.0f, 1.0f};
  demomath::Color4 widgetHover{0.9f, 0.9f, 1.0f, 1.0f};
  demomath::Color4 widgetDisabled{0.9f, 0.9f, 0.9f, 0.9f};
  demomath::Color4 ink{0.0f, 0.0f, 0.0f, 1.0f};
  demomath::Color4 inkDisabled{0.0f, 0.0f, 0.0f, 0.4f};
};

// The colours every window and widget uses; set again at the start of every
// GUI frame, so a window that changes one changes it for that frame only.
GuiColors& colors();
void resetColors();

// The screen the GUI lays itself out on. The width is read once at start-up;
// the height follows the window at every input poll.
void setScreenWidth(int width);
int screenWidth();
int screenHeight();

// A GUI frame: pixel-space projection, no depth, blending on, colours reset.
void beginGUIDraw();
// The production's perspective again, depth writes on.
void endGUIDraw();

// Text with the GUI font: in ink, or in a colour of the caller's. Flags are
// the font's alignment flags (10 top-left, 96 centred, 66 centred vertically).
void drawText(float x, float y, const std::string& text, int flags);
void drawText(float x, float y, const std::string& text, const demomath::Color4& color, int flags);
// The GUI font's line height in whole pixels, and the width of a text.
int lineHeight();
float textWidth(const std::string& text);
int rowHeight(int rows);

// Outline: nothing when the rectangle lies wholly off the screen, else a
// closed loop through the four corners.
void drawRect(float x, float y, float w, float h, const demomath::Color4& color);
void drawRect(float x, float y, float w, float h, const demomath::Color3& color, float alpha);
// One filled quad from (x, y) to (x + w, y + h).
void fillRect(float x, float y, float w, float h, const demomath::Color4& color);
void fillRect(float x, float y, float w, float h, const demomath::Color3& color, float alpha);
void drawLine(float x1, float y1, float x2, float y2, const demomath::Color4& color);
void drawLine(float x1, float y1, float x2, float y2, const demomath::Color3& color, float alpha);
// A line whose colour blends from the first end to the second.
void drawLine(float x1, float y1, const demomath::Color4& color1, float x2, float y2, const demomath::Color4& color2);
// 32 points round the centre as an open strip: the last segment back to the
// first point is not drawn.
void drawCircle(float cx, float cy, float r, const demomath::Color4& color);
// A closed disc: a fan from the centre through 32 points.
void fillCircle(float cx, float cy, float r, const demomath::Color4& color);

// Line width in pixels, and as a factor of the engine's base line width.
void setLineWidth(float width);
void setScaledLineWidth(float factor);

}  // namespace demogui
