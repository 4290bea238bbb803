#pragma once
// GuiPainter: the only way the developer GUI reaches the screen. The GUI's
// drawing functions (GUIDraw.h) turn rectangles, circles and lines into
// vertex lists in window pixels and hand them here; text is drawn and
// measured here too, with the GUI font.
//
// The engine installs a painter that draws with immediate-mode OpenGL; tests
// install one that records what was asked for. Without a painter nothing is
// drawn and text measures 0.

#include <string>
#include <vector>

#include "math/Color4.h"

namespace demogui {

enum class GuiShape { Lines, LineStrip, LineLoop, Quads, TriangleFan };

struct GuiVertex {
  float x = 0.0f;
  float y = 0.0f;
  demomath::Color4 color;
};

class GuiPainter {
 public:
  virtual ~GuiPainter() = default;

  // Window-pixel drawing from (0, 0) at the top left to (width, height):
  // no depth test or writes, no texturing, alpha blending on.
  virtual void beginFrame(int width, int height) = 0;
  // Back to the production's projection, depth writes on.
  virtual void endFrame() = 0;

  virtual void drawShape(GuiShape shape, const std::vector<GuiVertex>& vertices) = 0;
  // Line width in pixels.
  virtual void setLineWidth(float width) = 0;
  // Line width as a factor of the engine's base line width.
  virtual void setScaledLineWidth(float factor) = 0;

  // One line of text with the GUI font; flags are the font's alignment flags.
  virtual void drawText(float x, float y, const std::string& text, const demomath::Color4& color, int flags) = 0;
  virtual float textWidth(const std::string& text) = 0;
  // The GUI font's line height in pixels.
  virtual float lineHeight() = 0;
};

// The painter the GUI draws with; null draws nothing.
void setPainter(GuiPainter* painter);
GuiPainter* painter();

}  // namespace demogui
