// The real program, run in a folder of its own: at shutdown the texture and
// shader managers report what was never used.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "GraphicsTestSupport.h"

namespace {

const char* const kVertex =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
const char* const kFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// The log's messages without their date prefix.
std::vector<std::string> logMessages(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line.size() >= 24 ? line.substr(24) : line);
  return out;
}

// The block that starts with `title`: the empty line before it through the
// empty line that closes it.
std::vector<std::string> reportBlock(const std::vector<std::string>& log, const std::string& title) {
  for (size_t i = 1; i < log.size(); ++i) {
    if (log[i] != title) continue;
    std::vector<std::string> block(log.begin() + static_cast<long>(i) - 1, log.begin() + static_cast<long>(i) + 1);
    for (size_t j = i + 1; j < log.size(); ++j) {
      block.push_back(log[j]);
      if (log[j].empty()) break;
    }
    return block;
  }
  return {};
}

TEST(ShutdownReport, ListsTheTexturesAndShadersNobodyUsed) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  TempWorkFolder dir{"lh-gfx"};
  dir.write("data/graphics/zz_unused.png", encodePng(4, 4, solidPixels(4, 4, {1, 2, 3, 255})));
  dir.write("data/graphics/zz_alsounused.png", encodePng(4, 4, solidPixels(4, 4, {1, 2, 3, 255})));
  dir.write("data/shaders/zz_idle.vs", kVertex);
  dir.write("data/shaders/zz_idle.fs", kFragment);

  const std::string command = "'" + std::string(LH_BINARY_PATH) +
                              "' --no-dialog --windowed --mode 640x480 --frames 3 --mute"
                              " > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  ASSERT_EQ(WEXITSTATUS(raw), 0);

  const std::vector<std::string> log = logMessages(dir.path() / "log.txt");
  const std::vector<std::string> textures = reportBlock(log, "TextureManager::dumpUnusedImages()");
  ASSERT_GE(textures.size(), 6u);
  EXPECT_EQ(textures[0], "");
  EXPECT_EQ(textures[2], "-------------------");
  EXPECT_EQ(textures.back(), "");
  // In name order, so the two test images come last.
  EXPECT_EQ(textures[textures.size() - 3], "  unused texture: zz_alsounused.png");
  EXPECT_EQ(textures[textures.size() - 2], "  unused texture: zz_unused.png");
  for (size_t i = 3; i + 1 < textures.size(); ++i) {
    EXPECT_EQ(textures[i].rfind("  unused texture: ", 0), 0u) << textures[i];
  }

  const std::vector<std::string> shaders = reportBlock(log, "ShaderManager::dumpUnusedShaders()");
  ASSERT_GE(shaders.size(), 5u);
  EXPECT_EQ(shaders[0], "");
  EXPECT_EQ(shaders[2], "-------------------");
  EXPECT_EQ(shaders[shaders.size() - 2], "  unused shader: zz_idle");
  EXPECT_EQ(shaders.back(), "");

  // The texture report comes first, both after the production stopped.
  const auto at = [&](const std::string& message) {
    return std::find(log.begin(), log.end(), message) - log.begin();
  };
  EXPECT_LT(at("TextureManager::dumpUnusedImages()"), at("ShaderManager::dumpUnusedShaders()"));
  EXPECT_TRUE(std::find(log.begin(), log.end(), "uploaded 2 textures, total video memory usage: 0k") !=
              log.end());
}

}  // namespace
