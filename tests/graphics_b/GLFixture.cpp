/*
 * Gives each test a real window and a clean start. SetUp moves into the temporary folder, opens
 * the window with its start-up log muted, stops the test when no display is available, and empties
 * the shared managers. TearDown empties them again, resets DemoSystem, then releases the
 * working-directory guard. The pixel readers wait for drawing to finish, then turn OpenGL's
 * bottom-left rows into top-left, y-down coordinates.
 */
#include "GLFixture.h"

#include <algorithm>
#include <vector>

#include "render/RenderStats.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/MeshManager.h"
#include "render/TextureManager.h"
#include "app/DemoSystem.h"
#include "support/TestWindow.h"

namespace {

// Called from both SetUp and TearDown, so textures, meshes, fonts and counters left by one test
// never reach the next.
void cleanManagers() {
  TextureManager::instance().clear();
  MeshManager::instance().clear();
  FontManager::instance().clearFonts();
  RenderStats::instance().reset();
}

}  // namespace

void GLFixture::SetUp() {
  cwd = std::make_unique<WorkingDirectory>(folder.path());
  bool open = false;
  {
    QuietLog quiet;  // window start-up lines are not what is tested
    open = openTestWindow(kWidth, kHeight);
  }
  ASSERT_TRUE(open) << "these tests need a display: run them under xvfb-run";
  cleanManagers();
}

void GLFixture::TearDown() {
  cleanManagers();
  {
    QuietLog quiet;
    DemoSystem::instance().reset();
  }
  // Released last, so the managers and DemoSystem are already reset while the test folder is still
  // the working directory.
  cwd.reset();
}

void GLFixture::clearFrame() {
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
}

Rgb GLFixture::pixel(int x, int y) {
  // Waits for all queued drawing, so the read sees the finished frame.
  glFinish();
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts rows from the bottom: pixel y 0 reads row 479 and y 479 reads row 0.
  glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

LitBox GLFixture::litBox() {
  glFinish();
  std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  LitBox box;
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &rgba[(static_cast<size_t>(row) * kWidth + x) * 4];
      // A pixel counts as lit when any channel is 128 or more, so dark blended pixels are ignored.
      if (p[0] < 128 && p[1] < 128 && p[2] < 128) continue;
      const int y = kHeight - 1 - row;
      if (!box.found) {
        // The first lit pixel seeds all four edges; later pixels only widen them.
        box = {true, x, y, x, y};
      } else {
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
      }
    }
  }
  return box;
}
