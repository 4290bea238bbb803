/*
 * Builds test pictures as RGBA byte vectors, runs the per-test set-up and tear-down that open the
 * window and clear shared state, and reads or fills window pixels. SetUp and TearDown both clear
 * the texture, shader and post-process managers and reset the render statistics, so each test
 * starts clean whatever the test before it left behind.
 */
#include "GraphicsTestSupport.h"

#include <cstdlib>

#include "render/RenderStats.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "app/DemoSystem.h"
#include "base/Log.h"
#include "support/TestWindow.h"

// ---- pictures --------------------------------------------------------------

std::vector<unsigned char> solidPixels(int width, int height, Rgba colour) {
  // A solid picture is four quadrants of the same colour.
  return quadrantPixels(width, height, colour, colour, colour, colour);
}

std::vector<unsigned char> quadrantPixels(int width, int height, Rgba tl, Rgba tr, Rgba bl, Rgba br) {
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are top first, and with odd sizes the integer halves give the extra row and column to
      // the bottom and right: a height of 5 puts rows 0 and 1 on top.
      const bool top = y < height / 2;
      const bool left = x < width / 2;
      const Rgba& c = top ? (left ? tl : tr) : (left ? bl : br);
      pixels.insert(pixels.end(), c.begin(), c.end());
    }
  }
  return pixels;
}

// ---- GLTest ----------------------------------------------------------------

void GLTest::SetUp() {
  bool open = false;
  {
    QuietLog quiet;  // window start-up lines are not what is tested
    open = openTestWindow(kWindowWidth, kWindowHeight);
  }
  // Without a display the window cannot open and the test stops here.
  ASSERT_TRUE(open) << "these tests need a display: run them under xvfb-run";
  TextureManager::instance().clear();
  ShaderManager::instance().clear();
  PostProcess::instance().clear();
  RenderStats::instance().reset();
}

void GLTest::TearDown() {
  TextureManager::instance().clear();
  ShaderManager::instance().clear();
  PostProcess::instance().clear();
  RenderStats::instance().reset();
  QuietLog quiet;
  DemoSystem::instance().reset();
}

Rgba GLTest::windowPixel(int x, int y) {
  // glFinish lets earlier drawing complete before the read, and a pack alignment of 1 reads the
  // bytes without row padding.
  glFinish();
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], 255};  // the window may keep no alpha
}

void GLTest::fillViewport(float r, float g, float b) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A 0..1 orthographic projection lets the unit quad cover the whole viewport whatever its size
  // in pixels.
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Texturing, the depth test and blending are turned off so the quad writes exactly the given
  // colour.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glColor4f(r, g, b, 1.0f);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(1, 0);
  glVertex2f(1, 1);
  glVertex2f(0, 1);
  glEnd();
}

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance) {
  for (int i = 0; i < 4; ++i) {
    // Channels are compared as int so the difference can go negative before abs; any one channel
    // outside the tolerance fails, and the message shows both colours.
    if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
      return ::testing::AssertionFailure()
             << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
             << ", " << int(actual[3]) << "), expected (" << int(expected[0]) << ", "
             << int(expected[1]) << ", " << int(expected[2]) << ", " << int(expected[3]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}
