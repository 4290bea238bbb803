// Reloading while the production runs, on a real OpenGL context: shader
// pairs that stop building keep their last working program and show why on
// screen; a saved picture goes into the texture that already has its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "GraphicsTestSupport.h"
#include "app/ReloadOnSave.h"
#include "render/DebugOverlay.h"
#include "render/GL.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "support/TestWindow.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Minimal vertex shader shared by every pair: it passes texture coordinates through and keeps the
// fixed-function position, so only the fragment file decides the drawn colour.
const char* const kVertex =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// Builds a fragment shader that outputs one constant colour, given as four comma-separated floats;
// "1.0, 0.0, 0.0, 1.0" gives opaque red.
std::string solidFragment(const char* colour) {
  return std::string("void main() { gl_FragColor = vec4(") + colour + "); }\n";
}
// Does not compile because the statement has no semicolon; the tests save it over a working
// fragment file to break a pair.
const char* const kBrokenFragment = "void main() { gl_FragColor = vec4(1.0) }\n";  // no ';'
// Expected pixel colours, compared with near() rather than exactly.
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

// Fixture for reloading shaders from the test directory; each test writes its own sources before
// the first load.
class ShaderReloadTest : public GLTest {
 protected:
  // A reference to the process-wide singleton, not a fresh manager.
  ShaderManager& shaders = ShaderManager::instance();

  void writeShader(const std::string& file, const std::string& source) {
    // Renamed over the old file, as an editor saves.
    dir.write("data/shaders/.part", source);
    // The rename replaces the target in one step, so a reader of the target sees either the whole
    // old source or the whole new one.
    fs::rename(dir.path() / "data/shaders/.part", dir.path() / "data/shaders" / file);
  }
  void load() {
    // Load output is captured and dropped; only tests that open their own CapturedLog inspect
    // entries.
    CapturedLog quiet{kLogTime};
    shaders.loadShaders();
  }
  // The colour a quad drawn with the named shader comes out in.
  Rgba drawnWith(const std::string& name) {
    Shader* shader = shaders.getShader(name);
    // A name the manager does not know gives transparent black, which none of the expected colours
    // matches.
    if (!shader) return {0, 0, 0, 0};
    shader->bind();
    // Clearing to opaque black first means a pixel left by an earlier draw cannot pass as the new
    // result.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Drawn in white, which is what comes out when the shader has no working program and the fixed
    // pipeline draws.
    fillViewport(1, 1, 1);
    // Unbinding before the read leaves no program active for the next step.
    shaders.unbindShader();
    return windowPixel(10, 10);
  }
  // rfind starting at position 0 can only match at the start, so this is a prefix test.
  bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }
};

TEST_F(ShaderReloadTest, ABrokenSaveKeepsTheOldProgramAndAFixBringsTheNewOne) {
  writeShader("a.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  load();
  ASSERT_TRUE(near(drawnWith("a"), kRed));
  // The GL program name is kept so later steps can show that failed reloads keep this exact
  // object.
  const unsigned int working = shaders.getShader("a")->program;

  writeShader("a.fs", kBrokenFragment);
  {
    // The log is captured only around the failing reload, so its entries belong to that reload
    // alone.
    CapturedLog log{kLogTime};
    shaders.reloadShaders();
    EXPECT_TRUE(log.hasEntry("shader a: keeping the last working program")) << log.text();
    // The whole info log is in the log, under its header.
    EXPECT_TRUE(log.hasEntry("output from fragment shader:")) << log.text();
  }
  EXPECT_EQ(shaders.getShader("a")->program, working);
  EXPECT_TRUE(near(drawnWith("a"), kRed)) << "the broken pair replaced the working program";
  // buildErrors is keyed by shader name; the message is expected as file, line, then the compiler
  // text.
  ASSERT_EQ(shaders.buildErrors().count("a"), 1u);
  // Mesa: "0:1(41): error: syntax error, ..." becomes file, line and text.
  EXPECT_TRUE(startsWith(shaders.buildErrors().at("a"), "data/shaders/a.fs:1: error:"))
      << shaders.buildErrors().at("a");

  // Saved broken again: still the working program, still the error.
  { CapturedLog quiet{kLogTime}; shaders.reloadShaders(); }
  EXPECT_EQ(shaders.getShader("a")->program, working);
  EXPECT_TRUE(near(drawnWith("a"), kRed));
  // The count stays at 1 rather than growing with each failing reload.
  EXPECT_EQ(shaders.buildErrors().count("a"), 1u);

  writeShader("a.fs", solidFragment("0.0, 1.0, 0.0, 1.0"));
  { CapturedLog quiet{kLogTime}; shaders.reloadShaders(); }
  // Once the sources build again, the new program draws green and the error map is empty.
  EXPECT_TRUE(near(drawnWith("a"), kGreen));
  EXPECT_TRUE(shaders.buildErrors().empty());
}

TEST_F(ShaderReloadTest, APairThatNeverBuiltBehavesAsBeforeAndShowsItsError) {
  writeShader("a.vs", kVertex);
  writeShader("a.fs", kBrokenFragment);
  load();
  // Two passes check the state right after the load and again after a reload; the reload must not
  // report keeping a program, because none ever worked.
  for (int reload = 0; reload < 2; ++reload) {
    // Stored without a program: drawing falls back to the fixed pipeline.
    ASSERT_NE(shaders.getShader("a"), nullptr);
    // works() is false for a record stored without a usable program.
    EXPECT_FALSE(shaders.getShader("a")->works());
    EXPECT_TRUE(near(drawnWith("a"), kWhite));
    EXPECT_EQ(shaders.buildErrors().count("a"), 1u);
    CapturedLog log{kLogTime};
    shaders.reloadShaders();
    EXPECT_FALSE(log.contains("keeping the last working program"));
  }
}

TEST_F(ShaderReloadTest, PairsThatDoNotMatchUpKeepEveryProgramUntilTheyDo) {
  writeShader("a.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  writeShader("b.vs", kVertex);
  writeShader("b.fs", solidFragment("0.0, 1.0, 0.0, 1.0"));
  load();

  // Half-way through adding a pair, and through removing one.
  struct Case {
    const char* step;
    std::function<void()> change;
  } cases[] = {
      {"a new vertex file without its fragment file", [&] { writeShader("c.vs", kVertex); }},
      {"a fragment file removed before its vertex file", [&] {
         fs::remove(dir.path() / "data/shaders/c.vs");
         fs::remove(dir.path() / "data/shaders/b.fs");
       }},
  };
  // The cases run in order and the second undoes part of the first, so they cannot be reordered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    c.change();
    CapturedLog log{kLogTime};
    shaders.reloadShaders();
    EXPECT_TRUE(log.hasEntry("Error! Vertex and fragment shader counts do not match!"));
    EXPECT_TRUE(near(drawnWith("a"), kRed));
    EXPECT_TRUE(near(drawnWith("b"), kGreen));
    // The mismatch is recorded under the empty name, since it belongs to no single pair.
    ASSERT_EQ(shaders.buildErrors().count(""), 1u);
  }
  // The pair gone for good: the program goes with it, as on F1.
  fs::remove(dir.path() / "data/shaders/b.vs");
  { CapturedLog quiet{kLogTime}; shaders.reloadShaders(); }
  // With b.vs also removed the counts match again (1 and 1), so the reload rebuilds and b's record
  // is dropped.
  EXPECT_EQ(shaders.shaders().count("b"), 0u);
  EXPECT_TRUE(near(drawnWith("a"), kRed));
  EXPECT_TRUE(shaders.buildErrors().empty());
}

TEST_F(ShaderReloadTest, ASavedBrokenShaderShowsItsErrorInTheDebugTextUntilASaveFixesIt) {
  // Creates the graphics folder and an empty script, so the paths the reload code works with
  // exist.
  fs::create_directories(dir.path() / "data/graphics");
  writeFile(dir.path() / "data/script.txt", "");
  writeShader("a.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  load();
  QuietLog quiet;
  // Only the script path is listed, and the test still expects the shader save to be picked up.
  ReloadOnSave saves(nullptr, WatchedPaths::of("data/script.txt"));
  DebugOverlay& overlay = DebugOverlay::instance();
  // One simulated frame at time now, in the same unit as kSettleMs: the overlay is cleared, saves
  // are polled, and frameDone writes the overlay lines that are returned.
  auto frame = [&](std::int64_t now) {
    overlay.clear();
    saves.poll(now);
    saves.frameDone(overlay, now);
    return overlay.lines();
  };

  writeShader("a.fs", kBrokenFragment);
  frame(1000);
  // Each save is followed by two polls, kSettleMs apart, and only the second frame's lines are
  // checked, so the result is expected once the change has settled.
  std::vector<std::string> lines = frame(1000 + platform::FileWatcher::kSettleMs);
  // Exactly one overlay line: the error in file-and-line form, while drawing still uses the red
  // program.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(startsWith(lines[0], "data/shaders/a.fs:1: error:")) << lines[0];
  EXPECT_TRUE(near(drawnWith("a"), kRed));
  // Long after the reload the error is still there: the sources still fail.
  EXPECT_EQ(frame(60000), lines);

  writeShader("a.fs", solidFragment("0.0, 1.0, 0.0, 1.0"));
  frame(70000);
  // After the fixing save settles, the overlay is empty and the green program draws.
  EXPECT_TRUE(frame(70000 + platform::FileWatcher::kSettleMs).empty());
  EXPECT_TRUE(near(drawnWith("a"), kGreen));
}

class TextureReloadTest : public GLTest {
 protected:
  TextureManager& textures = TextureManager::instance();

  // Writes a 64x64 red PNG and runs the startup sequence, so each test begins with pic.png already
  // uploaded.
  void SetUp() override {
    GLTest::SetUp();
    dir.write("data/graphics/pic.png", encodePng(64, 64, solidPixels(64, 64, {255, 0, 0, 255})));
    CapturedLog quiet{kLogTime};
    textures.startFBOManager();
    textures.loadImages();
    textures.uploadTextures();
  }
  void save(const std::string& name, const std::string& bytes) {
    dir.write("data/graphics/.part", bytes);
    fs::rename(dir.path() / "data/graphics/.part", dir.path() / "data/graphics" / name);
  }
  // Level 0 of the texture: its width and its first pixel.
  std::pair<int, Rgba> textureContent(unsigned int glName) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glName);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // Four bytes per texel for GL_RGBA with GL_UNSIGNED_BYTE; a pack alignment of 1 keeps rows
    // unpadded to match this size.
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // A zero-sized level gives an empty buffer and a default colour instead of a read past the
    // end.
    if (bytes.empty()) return {width, Rgba{}};
    return {width, Rgba{bytes[0], bytes[1], bytes[2], bytes[3]}};
  }
};

TEST_F(TextureReloadTest, ASavedPictureGoesIntoTheTextureThatHasItsName) {
  // The GL name before any reload; every case must leave this same name on the texture.
  const unsigned int glName = textures.getTexture("pic.png")->glName;
  // Squares keep their size and GL_LINEAR; the 30x20 picture gives a 32-wide texture with a
  // mipmapped min filter, while the image record still says 30.
  struct Case {
    const char* what;
    int width;
    int height;
    Rgba colour;
    GLint minFilter;
    int textureWidth;  // mipmaps are built from a power-of-two copy
  } cases[] = {
      {"same size, new colour", 64, 64, {0, 255, 0, 255}, GL_LINEAR, 64},
      {"smaller square", 32, 32, {0, 0, 255, 255}, GL_LINEAR, 32},
      {"not a square: mipmapped", 30, 20, {255, 255, 0, 255}, GL_LINEAR_MIPMAP_LINEAR, 32},
      {"back to a square", 64, 64, {0, 255, 255, 255}, GL_LINEAR, 64},
  };
  // The cases reload the same texture one after another, each starting from the previous upload.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    save("pic.png", encodePng(c.width, c.height, solidPixels(c.width, c.height, c.colour)));
    CapturedLog log{kLogTime};
    ASSERT_TRUE(textures.reloadImage("pic.png")) << log.text();
    EXPECT_EQ(textures.getTexture("pic.png")->glName, glName) << "materials holding the name would lose it";
    const auto [width, first] = textureContent(glName);
    EXPECT_EQ(width, c.textureWidth);
    EXPECT_EQ(first, c.colour);
    EXPECT_EQ(textures.getTexture("pic.png")->own.minFilter, c.minFilter);
    EXPECT_EQ(textures.getImage("pic.png")->width, c.width);
    // The decoded pixels are dropped after the upload, while the size stays recorded.
    EXPECT_FALSE(textures.getImage("pic.png")->hasPixels()) << "pixels are released as after the upload";
  }
}

TEST_F(TextureReloadTest, APictureThatCannotBeDecodedStaysAsItWas) {
  const unsigned int glName = textures.getTexture("pic.png")->glName;
  // pic.png gets corrupt bytes and must log the load failure; notes.txt is not a picture, its log
  // is not checked, and no texture may appear for it.
  struct Case {
    const char* name;
    const char* bytes;
    const char* logged;
  } cases[] = {
      {"pic.png", "half a picture", "loading image data\\graphics\\pic.png failed!"},
      {"notes.txt", "not a picture at all", nullptr},
  };
  for (const Case& c : cases) {
    save(c.name, c.bytes);
    CapturedLog log{kLogTime};
    EXPECT_FALSE(textures.reloadImage(c.name)) << c.name;
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
    // The red 64-wide content from SetUp must survive both cases.
    EXPECT_EQ(textureContent(glName), (std::pair<int, Rgba>{64, Rgba{255, 0, 0, 255}}));
    EXPECT_EQ(textures.getTexture("notes.txt"), nullptr);
  }
}

TEST_F(TextureReloadTest, ANewPictureGetsATextureAndTheActiveBindingStays) {
  GLuint other = 0;
  glGenTextures(1, &other);
  glActiveTexture(GL_TEXTURE0);
  // An unrelated texture is bound to unit 0 so the test can see whether uploading new.png leaves
  // that binding in place.
  glBindTexture(GL_TEXTURE_2D, other);
  save("new.png", encodePng(32, 32, solidPixels(32, 32, {9, 8, 7, 255})));
  { CapturedLog quiet{kLogTime}; ASSERT_TRUE(textures.reloadImage("new.png")); }
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), other);
  ASSERT_NE(textures.getTexture("new.png"), nullptr);
  EXPECT_EQ(textureContent(textures.getTexture("new.png")->glName),
            (std::pair<int, Rgba>{32, Rgba{9, 8, 7, 255}}));
  // Deletes the extra texture so it does not outlive the test.
  glDeleteTextures(1, &other);
}

}  // namespace
