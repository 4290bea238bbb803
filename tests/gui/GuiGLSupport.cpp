#include "GuiGLSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/RenderStats.h"
#include "core/logic/SyncManager.h"
#include "graphics/FontManager.h"
#include "graphics/GL.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "gui/GLPainter.h"
#include "gui/GUIManager.h"
#include "shell/DemoSystem.h"
#include "shell/logic/Log.h"
#include "shell/logic/StartupSettings.h"

namespace fs = std::filesystem;

bool TeePainter::drew(const std::string& text) const {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void GuiGLTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  char pattern[] = "/tmp/lh-gui-XXXXXX";
  folder_ = mkdtemp(pattern);
  const fs::path source = fs::path(LH_SOURCE_DIR) / "data";
  for (const char* file : {"graphics/testi_0.png", "fonts/testi.fnt", "shaders/font.vs", "shaders/font.fs"}) {
    fs::create_directories((folder_ / "data" / file).parent_path());
    fs::copy_file(source / file, folder_ / "data" / file);
  }
  previous_ = fs::current_path();
  fs::current_path(folder_);

  logging::redirect(&quiet_);
  DemoSystem& system = DemoSystem::instance();
  system.reset();
  platform::DisplayMode desktop{32, 1920, 1080, 60};
  StartupSettings settings(desktop, {desktop});
  settings.overrideWidth = kWidth;
  settings.overrideHeight = kHeight;
  settings.multisampleIndex = 0;
  settings.fullscreen = false;
  settings.sound = false;
  ASSERT_TRUE(system.createWindowAndGL(settings)) << "these tests need a display: run them under xvfb-run";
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

  demogui::startGUI(&demo);
  tee = std::make_unique<TeePainter>(demogui::glPainter());
  demogui::setPainter(tee.get());
  // The mouse marker away from everything the tests look at.
  demogui::input().mouseX = -100;
  demogui::input().mouseY = -100;
}

void GuiGLTest::TearDown() {
  demogui::GUIManager::instance().reset();
  demogui::setPainter(nullptr);
  demogui::input() = demogui::InputState();
  FontManager::instance().clearFonts();
  TextureManager::instance().clear();
  ShaderManager::instance().clear();
  democore::SyncManager::instance().clear();
  RenderStats::instance().reset();
  DemoSystem::instance().reset();
  logging::redirect(nullptr);
  if (!previous_.empty()) fs::current_path(previous_);
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

void GuiGLTest::beginFrame() {
  tee->texts.clear();
  RenderStats::instance().reset();
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0.05f, 0.05f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GuiGLTest::endFrame() {
  demogui::GUIManager::instance().draw();
  glFinish();
  pixels_.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
  DemoSystem::instance().swapBuffers();
}

Rgb GuiGLTest::pixel(int x, int y) const {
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
    std::copy_n(pixels_.begin() + static_cast<long>((kHeight - 1 - y) * row), row, top.begin() + static_cast<long>(y * row));
  }
  const fs::path path = fs::path(LH_BINARY_PATH).parent_path() / name;
  std::ofstream out(path, std::ios::binary);
  out << encodeRgbPng(kWidth, kHeight, top);
  return path.string();
}

namespace {

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type) + data;
  png += body;
  put32(png, crc32(body));
}

}  // namespace

std::string encodeRgbPng(int width, int height, const std::vector<unsigned char>& rgb) {
  std::string raw;
  const size_t row = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgb.data()) + y * row, row);
  }
  std::string z = "\x78\x01";
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n == raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}
