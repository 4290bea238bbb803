// Drawing of a poem view: the words as one batch of textured quads in world
// space, then the scroll bar over them in screen space.

#include "render/FontManager.h"
#include "render/GL.h"
#include "render/TextureManager.h"
#include "render/Viewport.h"
#include "poemdisk/PoemView.h"

namespace poemdisk {

namespace {

void drawScrollBar(float alpha, float fraction) {
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  render::ortho2D(1, 1);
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

  render::perspective();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace

void PoemView::draw(FontManager& fonts, TextureManager& textures) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye_.x, eye_.y, eye_.z, target_.x, target_.y, target_.z, up_.x, up_.y, up_.z);

  Font* font = fonts.getFont("debugfont");
  if (font) {
    textures.bindTexture(font->textureName(), GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Words at different depths overlap; they blend, none hides another.
    glDepthMask(GL_FALSE);
    // The layout is kept between frames; only the view's alpha, which a
    // fade changes every tick, is multiplied in again when it changed.
    const std::vector<PoemVertex>& quads = wordQuads({&font->glyphs(), font->textHeight()});
    if (drawnLayout_ != layoutCount_ || drawnAlpha_ != alpha_) {
      drawn_ = quads;
      for (PoemVertex& v : drawn_) v.a *= alpha_;
      drawnLayout_ = layoutCount_;
      drawnAlpha_ = alpha_;
    }
    if (!drawn_.empty()) {
      glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
      // Client-side arrays: no vertex buffer may be bound.
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
      const GLsizei stride = sizeof(PoemVertex);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_FLOAT, stride, &drawn_[0].x);
      glTexCoordPointer(2, GL_FLOAT, stride, &drawn_[0].u);
      glColorPointer(4, GL_FLOAT, stride, &drawn_[0].r);
      glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(drawn_.size()));
      glPopClientAttrib();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
  }
  drawScrollBar(alpha_, scrollFraction_);
}

}  // namespace poemdisk
