// Drawing of a poem view: the words as one batch of textured quads in world
// space, then the scroll bar over them in screen space.

#include "graphics/FontManager.h"
#include "graphics/GL.h"
#include "graphics/TextureManager.h"
#include "poemdisk/logic/PoemView.h"
#include "shell/DemoSystem.h"

namespace poemdisk {

namespace {

void drawScrollBar(float alpha, float fraction) {
  DemoSystem& system = DemoSystem::instance();
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  system.ortho2D(1, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  const float left = 0.94f, right = 0.95f;
  glColor4f(0.0f, 0.0f, 0.0f, alpha * 0.1f);
  glBegin(GL_QUADS);
  glVertex2f(left, 0.1f);
  glVertex2f(right, 0.1f);
  glVertex2f(right, 0.9f);
  glVertex2f(left, 0.9f);
  glEnd();

  const float bottom = (1.0f - fraction) * 0.65f + 0.1f;
  const float top = bottom + 0.15f;
  glColor4f(0.0f, 0.0f, 0.0f, alpha * 0.15f);
  glBegin(GL_QUADS);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();

  system.perspective();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace

void PoemView::draw() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye_.x, eye_.y, eye_.z, target_.x, target_.y, target_.z, up_.x, up_.y, up_.z);

  Font* font = FontManager::instance().getFont("debugfont");
  if (font) {
    TextureManager::instance().bindTexture(font->textureName(), GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Words at different depths overlap; they blend, none hides another.
    glDepthMask(GL_FALSE);
    const std::vector<PoemVertex> vertices = layoutWords({&font->glyphs(), font->textHeight()});
    glBegin(GL_QUADS);
    for (const PoemVertex& v : vertices) {
      glColor4f(v.r, v.g, v.b, v.a);
      glTexCoord2f(v.u, v.v);
      glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
  }
  drawScrollBar(alpha_, scrollFraction_);
}

}  // namespace poemdisk
