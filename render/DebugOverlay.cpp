#include "render/DebugOverlay.h"

#include <algorithm>

#include "render/FontManager.h"
#include "render/GL.h"


DebugOverlay& DebugOverlay::instance() {
  static DebugOverlay overlay;
  return overlay;
}

void DebugOverlay::addLine(const std::string& text) {
  if (!text.empty() && std::find(lines_.begin(), lines_.end(), text) != lines_.end()) return;
  lines_.push_back(text);
}

void DebugOverlay::draw(bool guiShown) {
  if (guiShown) return;
  Font* font = FontManager::instance().getFont("debugfont");
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  float y = 20.0f;
  if (font) {
    for (const std::string& line : lines_) {
      font->drawText(5.0f, y, line, 1.0f, TEXT_LEFT | TEXT_TOP, true);
      y += font->textHeight();
    }
  }
  glDisable(GL_BLEND);
}
