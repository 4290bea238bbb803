/*
 * Resolves the source, data and build folders from compile-time paths, lists files and reads PNG
 * sizes for the data tests, and owns the one window the GL fixture opens per suite. windowOpen_
 * ends true only when both the window and GLEW came up, and SetUp then fails each test otherwise.
 */
#include "DataTestSupport.h"

#include <algorithm>

#include "render/GL.h"
#include "platform/Platform.h"
#include "support/TextFiles.h"

namespace datatest {

namespace fs = std::filesystem;

fs::path sourceDir() { return fs::path(LH_SOURCE_DIR); }
fs::path dataDir() { return sourceDir() / "data"; }
// LH_BINARY_PATH names the program file, so its parent is the build folder.
fs::path buildDir() { return fs::path(LH_BINARY_PATH).parent_path(); }

std::vector<std::string> filesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error ends the walk quietly, so an absent or unreadable folder gives an empty or partial
  // list instead of throwing.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool pngSize(const fs::path& path, int& width, int& height) {
  const std::string bytes = readFile(path);
  // At least 24 bytes are needed because the IHDR chunk follows the signature and holds width and
  // height big-endian at offsets 16 and 20.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
    return false;
  }
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
  return true;
}

bool GLWindowTest::windowOpen_ = false;

void GLWindowTest::SetUpTestSuite() {
  platform::WindowRequest request;
  request.width = kSize;
  request.height = kSize;
  windowOpen_ = platform::openWindow(request).step == platform::WindowStep::Ok;
  if (!windowOpen_) return;
  glewExperimental = GL_TRUE;
  windowOpen_ = glewInit() == GLEW_OK;
  glGetError();  // GLEW may leave an error behind
}

void GLWindowTest::TearDownTestSuite() {
  if (windowOpen_) platform::closeWindow();
  windowOpen_ = false;
}

void GLWindowTest::SetUp() {
  ASSERT_TRUE(windowOpen_) << "these tests need a display: run them under xvfb-run";
}

}  // namespace datatest
