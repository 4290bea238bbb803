/*
 * Keeps debug text lines in one shared instance and draws them with the font "debugfont": addLine
 * fills the list, clear empties it, and draw lays the lines down from the top-left, one text
 * height apart. Each line is first shortened by fitted to the window width less both margins. With
 * the GUI shown, draw first lays a translucent black strip under the lines.
 */
#include "render/DebugOverlay.h"

#include <algorithm>

#include "render/FontManager.h"
#include "render/GL.h"
#include "render/Viewport.h"

DebugOverlay& DebugOverlay::instance() {
  static DebugOverlay overlay;
  return overlay;
}

void DebugOverlay::addLine(const std::string& text) {
  // Only non-empty texts are checked for duplicates, by a linear search over the lines already
  // added.
  if (!text.empty() && std::find(lines_.begin(), lines_.end(), text) != lines_.end()) return;
  lines_.push_back(text);
}

std::string DebugOverlay::fitted(const std::string& text, float maxWidth,
                                 const std::function<float(const std::string&)>& width) {
  if (width(text) <= maxWidth) return text;
  // Widths grow with the length: the longest head that fits is found by halving.
  size_t low = 0;
  size_t high = text.size();
  while (low < high) {
    // Rounding mid up keeps it above low, so low = mid always moves and the loop ends. Example: 10
    // pixels per character, 30 for "...", maxWidth 100 and a 12-character text give low 7, since
    // 70 + 30 fits and 80 + 30 does not.
    const size_t mid = (low + high + 1) / 2;
    if (width(text.substr(0, mid) + "...") <= maxWidth) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // When not even "..." alone fits, low stays 0 and the result is "..." anyway.
  return text.substr(0, low) + "...";
}

void DebugOverlay::draw(bool guiShown) {
  Font* font = FontManager::instance().getFont("debugfont");
  if (!font || lines_.empty()) return;
  const float left = 5.0f;
  const float top = 20.0f;
  const float maxWidth = static_cast<float>(render::frameWidth()) - 2.0f * left;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (guiShown) {
    // The GUI's windows lie under these lines: a dark strip keeps them legible.
    render::orthoWindow();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor4f(0.0f, 0.0f, 0.0f, 0.75f);
    // The strip reaches 4 pixels above the first line and 4 pixels below the last.
    const float bottom = top + font->textHeight() * static_cast<float>(lines_.size()) + 4.0f;
    glBegin(GL_QUADS);
    glVertex2f(0.0f, top - 4.0f);
    glVertex2f(static_cast<float>(render::frameWidth()), top - 4.0f);
    glVertex2f(static_cast<float>(render::frameWidth()), bottom);
    glVertex2f(0.0f, bottom);
    glEnd();
    render::perspective();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  glColor4f(1, 1, 1, 1);
  float y = top;
  const auto width = [font](const std::string& text) { return font->textWidth(text); };
  for (const std::string& line : lines_) {
    font->drawText(left, y, fitted(line, maxWidth, width), 1.0f, TEXT_LEFT | TEXT_TOP, true);
    y += font->textHeight();
  }
  glDisable(GL_BLEND);
}
