/*
 * Runs the GUI against a real OpenGL window for the tests. SetUp copies four data files from the
 * source tree into a scratch folder, redirects the log and opens the window. It then clears and
 * reloads the texture, shader and font singletons and starts the GUI with its OpenGL painter
 * wrapped in a TeePainter that records texts. A frame runs beginFrame, optional scene drawing,
 * then endFrame, which draws the GUI and afterGui and reads the result into pixels_ for pixel()
 * and saveFrame(). TearDown resets the same singletons so that the next test starts from empty
 * managers.
 */
#include "GuiGLSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "render/RenderStats.h"
#include "sync/SyncManager.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "gui/GLPainter.h"
#include "gui/GUIManager.h"
#include "app/DemoSystem.h"
#include "base/Log.h"
#include "support/TestWindow.h"
#include "app/DemoGuiHost.h"

namespace fs = std::filesystem;

bool TeePainter::drew(const std::string& text) const {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void GuiGLTest::SetUp() {
  // A missing display skips the test; a display that cannot open a window fails it instead.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  folder_ = std::make_unique<TempWorkFolder>("lh-gui");
  const fs::path source = fs::path(LH_SOURCE_DIR) / "data";
  for (const char* file : {"graphics/testi_0.png", "fonts/testi.fnt", "shaders/font.vs", "shaders/font.fs"}) {
    fs::create_directories((folder_->path() / "data" / file).parent_path());
    fs::copy_file(source / file, folder_->path() / "data" / file);
  }

  // The log goes to quiet_ before anything loads, so load messages stay out of the test output.
  logging::redirect(&quiet_);
  ASSERT_TRUE(openTestWindow(kWidth, kHeight)) << "these tests need a display: run them under xvfb-run";
  // The singletons outlive a test, so each is cleared before it loads from the scratch folder's
  // data.
  TextureManager::instance().clear();
  ShaderManager::instance().clear();
  democore::SyncManager::instance().clear();
  TextureManager::instance().startFBOManager();
  TextureManager::instance().loadImages();
  TextureManager::instance().uploadTextures();
  ShaderManager::instance().loadShaders();
  FontManager::instance().clearFonts();
  FontManager::instance().addFont("guifont", "data/fonts/testi.fnt", "testi_0.png");
  RenderStats::instance().reset();

  demogui::startGUI(programGui(), host, FontManager::instance().getFont("guifont"));
  tee = std::make_unique<TeePainter>(demogui::glPainter());
  demogui::setPainter(tee.get());
  // The mouse marker away from everything the tests look at.
  demogui::input().mouseX = -100;
  demogui::input().mouseY = -100;
}

void GuiGLTest::TearDown() {
  programGui().reset();
  demogui::setPainter(nullptr);
  demogui::input() = demogui::InputState();
  FontManager::instance().clearFonts();
  TextureManager::instance().clear();
  ShaderManager::instance().clear();
  democore::SyncManager::instance().clear();
  RenderStats::instance().reset();
  DemoSystem::instance().reset();
  logging::redirect(nullptr);
  folder_.reset();
}

void GuiGLTest::beginFrame() {
  // Texts and statistics are reset every frame, so drew() and the counters speak only of this
  // frame.
  tee->texts.clear();
  RenderStats::instance().reset();
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.05f, 0.05f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GuiGLTest::endFrame() {
  programGui().draw();
  if (afterGui) afterGui();
  glFinish();
  // The buffer holds one RGB byte triple per pixel, 800 * 600 * 3 = 1,440,000 bytes; a pack
  // alignment of 1 keeps GL from padding rows.
  pixels_.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
  platform::swapBuffers();
}

Rgb GuiGLTest::pixel(int x, int y) const {
  // GL returns rows bottom first, so y counted from the top maps to row kHeight - 1 - y: pixel(0,
  // 0) reads row 599.
  const size_t at = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3;
  return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
}

int GuiGLTest::darkPixels(int x, int y, int w, int h, int level) const {
  int n = 0;
  for (int py = y; py < y + h; ++py) {
    for (int px = x; px < x + w; ++px) {
      const Rgb p = pixel(px, py);
      n += p[0] < level && p[1] < level && p[2] < level;
    }
  }
  return n;
}

std::string GuiGLTest::saveFrame(const std::string& name) const {
  std::vector<unsigned char> top(pixels_.size());
  const size_t row = static_cast<size_t>(kWidth) * 3;
  for (int y = 0; y < kHeight; ++y) {
    // Row y of the PNG, counted from the top, comes from GL row kHeight - 1 - y.
    std::copy_n(pixels_.begin() + static_cast<long>((kHeight - 1 - y) * row), row, top.begin() + static_cast<long>(y * row));
  }
  const fs::path path = fs::path(LH_BINARY_PATH).parent_path() / name;
  std::ofstream out(path, std::ios::binary);
  out << encodeRgbPng(kWidth, kHeight, top);
  return path.string();
}
