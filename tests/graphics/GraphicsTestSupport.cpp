#include "GraphicsTestSupport.h"

#include <unistd.h>

#include <fstream>

#include "core/RenderStats.h"
#include "graphics/GL.h"
#include "graphics/PostProcess.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "shell/DemoSystem.h"
#include "shell/logic/Log.h"
#include "shell/logic/StartupSettings.h"

namespace {

// 2009-03-07 18:04:05 UTC.
constexpr std::time_t kFixedTime = 1236449045;
const std::string kPrefix = "2009-03-07 18:04:05     ";

uint32_t crc32(const std::string& data) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, crc32(body));
}

std::string zlibStored(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xff);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xff);
    out += static_cast<char>((~n >> 8) & 0xff);
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

std::string ihdr(uint32_t width, uint32_t height) {
  std::string data;
  put32(data, width);
  put32(data, height);
  data += '\x08';  // bit depth
  data += '\x06';  // RGBA
  data += std::string(3, '\0');
  return data;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

}  // namespace

// ---- CapturedLog -----------------------------------------------------------

CapturedLog::CapturedLog() {
  logging::setClock([] { return kFixedTime; });
  logging::redirect(&stream_);
}

CapturedLog::~CapturedLog() {
  logging::redirect(nullptr);
  logging::setClock(nullptr);
}

std::vector<std::string> CapturedLog::entries() const {
  const std::string all = stream_.str();
  std::vector<std::string> out;
  size_t at = 0;
  while (at < all.size() && all.compare(at, kPrefix.size(), kPrefix) == 0) {
    const size_t start = at + kPrefix.size();
    size_t next = all.find("\n" + kPrefix, start);
    const size_t end = next == std::string::npos ? all.size() : next + 1;
    std::string message = all.substr(start, end - start);
    if (!message.empty() && message.back() == '\n') message.pop_back();
    out.push_back(message);
    at = end;
  }
  return out;
}

bool CapturedLog::has(const std::string& message) const { return count(message) > 0; }

int CapturedLog::count(const std::string& message) const {
  int n = 0;
  for (const std::string& entry : entries()) n += entry == message ? 1 : 0;
  return n;
}

// ---- TempWorkDir -----------------------------------------------------------

TempWorkDir::TempWorkDir() {
  char pattern[] = "/tmp/lh-gfx-XXXXXX";
  path_ = mkdtemp(pattern);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempWorkDir::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
}

// ---- pictures --------------------------------------------------------------

std::vector<unsigned char> solidPixels(int width, int height, Rgba colour) {
  return quadrantPixels(width, height, colour, colour, colour, colour);
}

std::vector<unsigned char> quadrantPixels(int width, int height, Rgba tl, Rgba tr, Rgba bl, Rgba br) {
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool top = y < height / 2;
      const bool left = x < width / 2;
      const Rgba& c = top ? (left ? tl : tr) : (left ? bl : br);
      pixels.insert(pixels.end(), c.begin(), c.end());
    }
  }
  return pixels;
}

std::string encodePng(int width, int height, const std::vector<unsigned char>& rgba) {
  std::string raw;
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter type none
    raw.append(reinterpret_cast<const char*>(rgba.data()) + y * row, row);
  }
  std::string png = kSignature;
  chunk(png, "IHDR", ihdr(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", "");
  return png;
}

std::string pngWithHeader(uint32_t width, uint32_t height, const std::string& idat) {
  std::string png = kSignature;
  chunk(png, "IHDR", ihdr(width, height));
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

// ---- GLTest ----------------------------------------------------------------

void GLTest::SetUp() {
  std::ostringstream quiet;  // window start-up lines are not what is tested
  logging::redirect(&quiet);
  DemoSystem& system = DemoSystem::instance();
  system.reset();
  platform::DisplayMode desktop{32, 1920, 1080, 60};
  StartupSettings settings(desktop, {desktop});
  settings.overrideWidth = kWindowWidth;
  settings.overrideHeight = kWindowHeight;
  settings.multisampleIndex = 0;
  settings.fullscreen = false;
  settings.sound = false;
  const bool open = system.createWindowAndGL(settings);
  logging::redirect(nullptr);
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
  std::ostringstream quiet;
  logging::redirect(&quiet);
  DemoSystem::instance().reset();
  logging::redirect(nullptr);
}

Rgba GLTest::windowPixel(int x, int y) {
  glFinish();
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2], 255};  // the window may keep no alpha
}

void GLTest::fillViewport(float r, float g, float b) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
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
    if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
      return ::testing::AssertionFailure()
             << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
             << ", " << int(actual[3]) << "), expected (" << int(expected[0]) << ", "
             << int(expected[1]) << ", " << int(expected[2]) << ", " << int(expected[3]) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}
