#pragma once
// The GUI's painter on immediate-mode OpenGL, with the "guifont" font for
// text. It draws into the window in pixel space over whatever the
// production left on the screen.

#include "gui/GuiPainter.h"

class Font;

namespace demogui {

class GLPainter : public GuiPainter {
 public:
  // The font may be null (it could not be found): text then draws nothing
  // and measures 0.
  void setFont(Font* font) { font_ = font; }
  Font* font() const { return font_; }

  void beginFrame(int width, int height) override;
  void endFrame() override;
  void drawShape(GuiShape shape, const std::vector<GuiVertex>& vertices) override;
  void setLineWidth(float width) override;
  void setScaledLineWidth(float factor) override;
  void drawText(float x, float y, const std::string& text, const demomath::Color4& color, int flags) override;
  float textWidth(const std::string& text) override;
  float lineHeight() override;

 private:
  Font* font_ = nullptr;
};

// The painter startGUI installs.
GLPainter& glPainter();

}  // namespace demogui
