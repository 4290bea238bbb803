/*
 * Draws the loading bar as one whole frame: clears, switches to a 1024 x 768 orthographic view,
 * draws outline and fill, restores the perspective view and swaps buffers.
 */
#include "render/LoadingBar.h"

#include "platform/Platform.h"
#include "render/GL.h"
#include "render/Viewport.h"

namespace render {

LoadingBar& LoadingBar::instance() {
  static LoadingBar bar;
  return bar;
}

void LoadingBar::draw() {
  // With no steps announced nothing is drawn, which also keeps the division below from dividing by
  // zero.
  if (total_ <= 0) return;
  const float r = static_cast<float>(done_) / static_cast<float>(total_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ortho2D(1024, 768);
  glDepthMask(GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Alpha is 1 - r^9: at r = 0.5 it is about 0.998, at r = 0.9 about 0.61, so the bar fades only
  // near the end.
  float r9 = 1.0f;
  for (int i = 0; i < 9; ++i) r9 *= r;
  const float a = 1.0f - r9;  // the bar fades out as it fills
  glColor4f(1.0f, 0.3f, 0.9f, a);
  glBegin(GL_LINE_LOOP);
  glVertex2f(408, 378);
  glVertex2f(616, 378);
  glVertex2f(616, 390);
  glVertex2f(408, 390);
  glEnd();
  const int w = static_cast<int>(200.0f * r);
  const float x = 412.0f + static_cast<float>(w);
  glBegin(GL_QUADS);
  glVertex2f(412, 382);
  glVertex2f(x, 382);
  glVertex2f(x, 386);
  glVertex2f(412, 386);
  glEnd();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  perspective();
  glFlush();
  platform::swapBuffers();
}

}  // namespace render
