/*
 * Holds a perspective projection's parameters and sets the fixed-function matrices and viewport
 * from them. It also keeps the frame size and the current Projection in file-level state that the
 * render helpers read.
 */
#include "render/Viewport.h"

#include "render/GL.h"

// ---- Projection -----------------------------------------------------------

void Projection::apply() {
  if (!glReady_) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // resize keeps height at least 1, so the aspect never divides by zero; 1024x768 gives 1.333.
  gluPerspective(fov, static_cast<double>(width) / static_cast<double>(height), nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void Projection::resize(int w, int h) {
  width = w;
  // Clamping keeps apply's division defined for a zero or negative height.
  height = h < 1 ? 1 : h;
  if (glReady_) glViewport(0, 0, w, h);
  apply();
}

void Projection::init(int w, int h) {
  // Set first so that the resize below actually issues GL calls.
  glReady_ = true;
  resize(w, h);
  width = w;
  height = h < 1 ? 1 : h;
  glViewport(0, 0, w, h);
  apply();
  glShadeModel(GL_SMOOTH);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glDisable(GL_NORMALIZE);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glEnable(GL_TEXTURE_2D);
}

// ---- the frame's viewport ---------------------------------------------------

namespace render {
namespace {
Projection* g_projection = nullptr;
// Defaults until the host first calls setFrameSize.
int g_frameWidth = 640;
int g_frameHeight = 480;
}  // namespace

void setProjection(Projection* projection) { g_projection = projection; }
Projection* projection() { return g_projection; }

void setFrameSize(int width, int height) {
  g_frameWidth = width;
  g_frameHeight = height;
}
int frameWidth() { return g_frameWidth; }
int frameHeight() { return g_frameHeight; }

void perspective() {
  // Without a projection, only the model-view is reset and the projection matrix stays as it was.
  if (g_projection) g_projection->apply();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ortho2D(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void orthoWindow() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped relative to ortho2D, so y grows downward from the top-left corner.
  glOrtho(0, g_frameWidth, g_frameHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace render
