// Shader reloads an author cannot be hurt by, on a real OpenGL context (run
// under xvfb-run): a saved pair far too slow to draw is refused before it
// replaces the working program while a good one is taken however slow the
// machine, a shader folder that is gone for a moment deletes nothing, and
// the compiler's output reaches the log whole.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "render/GL.h"
#include "render/ShaderManager.h"
#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

const char* const kVertex = "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
const char* const kQuick = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
// Tens of thousands of turns of heavy work for every pixel, as an author's
// loop with a wrong bound (the software renderer cuts a loop short at 65535
// turns, so the work is in the body): several times over the limit.
const char* const kSlow =
    "uniform float seed;\n"
    "void main() {\n"
    "  float x = seed + gl_FragCoord.x;\n"
    "  for (int i = 0; i < 40000; ++i) { x = sin(x * 1.1 + 0.1); x = sin(x * 1.2 + 0.2); x = sin(x * 1.3 + 0.3); x = sin(x * 1.4 + 0.4); x = sin(x * 1.5 + 0.5); x = sin(x * 1.6 + 0.6); x = sin(x * 1.7 + 0.7); x = sin(x * 1.8 + 0.8); }\n"
    "  gl_FragColor = vec4(x, 0.0, 0.0, 1.0);\n"
    "}\n";

class ShaderSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openTestWindow(320, 240)) GTEST_SKIP() << "needs a display";
    fs::create_directories("data/shaders");
    save("a.vs", kVertex);
    save("a.fs", kQuick);
    CapturedLog quiet;
    shaders.clear();
    shaders.loadShaders();
    ASSERT_TRUE(shaders.getShader("a") && shaders.getShader("a")->works());
  }
  void TearDown() override { shaders.clear(); }
  void save(const std::string& file, const std::string& source) {
    writeFile("data/shaders/.part", source);
    fs::rename("data/shaders/.part", "data/shaders/" + file);
  }

  TempWorkFolder dir{"lh-shadersafe"};
  ShaderManager& shaders = ShaderManager::instance();
};

TEST_F(ShaderSafetyTest, APairFarTooSlowToDrawIsRefusedAndTheWorkingProgramStays) {
  const unsigned int working = shaders.getShader("a")->program;
  save("a.fs", kSlow);
  CapturedLog log;
  shaders.reloadShaders();
  EXPECT_TRUE(log.contains("shader a: data/shaders/a.fs: refused: one draw of 16x16 pixels took")) << log.text();
  EXPECT_TRUE(log.contains("shader a: keeping the last working program")) << log.text();
  EXPECT_EQ(shaders.getShader("a")->program, working);
  ASSERT_EQ(shaders.buildErrors().count("a"), 1u);
  EXPECT_NE(shaders.buildErrors().at("a").find("refused"), std::string::npos);

  // Fixed: taken, and the line goes.
  save("a.fs", std::string(kQuick) + "// fixed\n");
  shaders.reloadShaders();
  EXPECT_NE(shaders.getShader("a")->program, working);
  EXPECT_TRUE(shaders.buildErrors().empty());
}

// A shader with real work in it (8000 sines a pixel: a pass of a few ms a
// frame here) on a machine many times slower than this one. Mesa's
// softpipe stands in for it: it shades about ten times slower than
// llvmpipe, and one trial draw of this shader takes it near 80 ms, over
// the 50 ms a draw once had before a shader was refused. Measured against
// the reference drawn beside it, the shader is as quick as ever and is
// taken. The renderer is chosen before the first OpenGL context of a
// process, so the check runs in a process of its own.
TEST(ShaderTrialTest, AGoodShaderIsTakenOnASlowMachine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("GALLIUM_DRIVER", "softpipe", 1);
        if (!openTestWindow(320, 240)) _exit(3);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (!renderer || std::string(renderer).find("softpipe") == std::string::npos) _exit(4);
        TempWorkFolder dir{"lh-shadertrial"};
        fs::create_directories("data/shaders");
        writeFile("data/shaders/a.vs", kVertex);
        writeFile("data/shaders/a.fs", kQuick);
        ShaderManager& shaders = ShaderManager::instance();
        {
          QuietLog quiet;
          shaders.loadShaders();
        }
        const unsigned int before = shaders.getShader("a")->program;
        writeFile("data/shaders/a.fs",
                  "uniform float seed;\n"
                  "void main() {\n"
                  "  float x = seed + gl_FragCoord.x;\n"
                  "  for (int i = 0; i < 8000; ++i) x = sin(x * 1.1 + 0.1);\n"
                  "  gl_FragColor = vec4(x, 0.0, 0.0, 1.0);\n"
                  "}\n");
        CapturedLog log;
        shaders.reloadShaders();
        const bool taken = shaders.getShader("a")->program != before && shaders.buildErrors().empty();
        if (!taken) std::fprintf(stderr, "%s\n", log.text().c_str());
        shaders.clear();
        _exit(taken ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << "exit 1: refused (its log line is above); 3: no display; 4: softpipe is not there";
}

TEST_F(ShaderSafetyTest, AShaderFolderThatIsGoneDeletesNoProgram) {
  const unsigned int working = shaders.getShader("a")->program;
  fs::rename("data/shaders", "data/shaders.away");
  CapturedLog log;
  shaders.reloadShaders();
  ASSERT_NE(shaders.getShader("a"), nullptr) << log.text();
  EXPECT_EQ(shaders.getShader("a")->program, working);
  EXPECT_TRUE(log.contains("cannot reload shaders")) << log.text();
  fs::rename("data/shaders.away", "data/shaders");
}

TEST_F(ShaderSafetyTest, TheWholeCompilerOutputReachesTheLog) {
  // Hundreds of errors: far more than 4 KB of output.
  std::string broken = "void main() {\n";
  for (int i = 0; i < 400; ++i) broken += "  undeclared" + std::to_string(i) + " = 1.0;\n";
  broken += "  gl_FragColor = vec4(1.0); }\n// the last line\n";
  save("a.fs", broken);
  CapturedLog log;
  shaders.reloadShaders();
  const std::string text = log.text();
  const size_t from = text.find("output from fragment shader:");
  ASSERT_NE(from, std::string::npos) << text;
  EXPECT_GT(text.size() - from, 8000u);
  EXPECT_NE(text.find("undeclared399", from), std::string::npos) << "the output was cut";
}

}  // namespace
