#include "gui/GLPainter.h"

#include "render/DrawUtil.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/Viewport.h"
#include "gui/GUIManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GuiHost.h"

namespace demogui {
namespace {

GLenum primitive(GuiShape shape) {
  switch (shape) {
    case GuiShape::Lines: return GL_LINES;
    case GuiShape::LineStrip: return GL_LINE_STRIP;
    case GuiShape::LineLoop: return GL_LINE_LOOP;
    case GuiShape::Quads: return GL_QUADS;
    case GuiShape::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_LINES;
}

}  // namespace

GLPainter& glPainter() {
  static GLPainter painter;
  return painter;
}

void GLPainter::beginFrame(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, static_cast<double>(width), static_cast<double>(height), 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Lines at whole-pixel coordinates would fall between two pixel columns;
  // a small shift puts them on one column while quads cover the same pixels.
  glTranslatef(0.375f, 0.375f, 0.0f);
  glDepthMask(GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
}

void GLPainter::endFrame() {
  render::perspective();
  glDepthMask(GL_TRUE);
}

void GLPainter::drawShape(GuiShape shape, const std::vector<GuiVertex>& vertices) {
  // Text leaves texturing on for its glyphs; shapes are flat colour.
  glDisable(GL_TEXTURE_2D);
  glBegin(primitive(shape));
  for (const GuiVertex& v : vertices) {
    glColor4f(v.color.r, v.color.g, v.color.b, v.color.appliedAlpha());
    glVertex2f(v.x, v.y);
  }
  glEnd();
}

void GLPainter::setLineWidth(float width) { glLineWidth(width); }

void GLPainter::setScaledLineWidth(float factor) { ::setLineWidth(factor); }

void GLPainter::drawText(float x, float y, const std::string& text, const demomath::Color4& color, int flags) {
  if (!font_) return;
  glColor4f(color.r, color.g, color.b, color.appliedAlpha());
  // In the projection the GUI frame set up: no switch to pixel space here.
  font_->drawText(x, y, text, 1.0f, flags, false);
}

float GLPainter::textWidth(const std::string& text) { return font_ ? font_->textWidth(text) : 0.0f; }

float GLPainter::lineHeight() { return font_ ? font_->textHeight() : 0.0f; }

void startGUI(GUIManager& gui, GuiHost& host, Font* font) {
  const int width = host.windowWidth();
  const int height = host.windowHeight();
  if (font) font->setScale(0.5f);
  glPainter().setFont(font);
  setPainter(&glPainter());
  resetColors();
  gui.start(host, width, height);
}

void pollInput() { pollInputFrom(inputSource()); }

}  // namespace demogui
