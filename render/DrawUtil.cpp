/*
 * Keeps the engine-wide base line width and point size in file-level globals that setLineWidth and
 * setPointSize multiply by a factor. It also draws a flat full-screen quad through an ortho
 * projection, then restores the perspective one.
 */
#include "render/DrawUtil.h"

#include "render/GL.h"
#include "render/TextureManager.h"
#include "render/Viewport.h"

namespace {
float g_lineWidth = 1.0f;
float g_pointSize = 1.0f;
}  // namespace

void initDrawScales() {
  g_lineWidth = 1.4f;
  g_pointSize = 1.6f;
}

void setBaseLineWidth(float width) { g_lineWidth = width; }
void setBasePointSize(float size) { g_pointSize = size; }
float baseLineWidth() { return g_lineWidth; }
float basePointSize() { return g_pointSize; }

// Example: after initDrawScales, setLineWidth(2) asks GL for 1.4 × 2 = 2.8.
void setLineWidth(float factor) { glLineWidth(g_lineWidth * factor); }
void setPointSize(float factor) { glPointSize(g_pointSize * factor); }

void drawFullScreenColor(TextureManager& textures, const demomath::Color4& color) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  // A 1 × 1 ortho projection lets the unit quad below cover the viewport, whatever its size in
  // pixels.
  render::ortho2D(1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  textures.resetTextureUnits();
  glColor4f(color.r, color.g, color.b, color.appliedAlpha());
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(1.0f, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glVertex2f(0.0f, 1.0f);
  glEnd();
  glDepthMask(GL_TRUE);
  render::perspective();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void cameraAxes(demomath::Vector3& right, demomath::Vector3& up, demomath::Vector3& back) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // OpenGL stores the matrix by columns, so elements 0, 4 and 8 form its first row.
  right = demomath::Vector3(m[0], m[4], m[8]);
  up = demomath::Vector3(m[1], m[5], m[9]);
  back = demomath::Vector3(m[2], m[6], m[10]);
}
