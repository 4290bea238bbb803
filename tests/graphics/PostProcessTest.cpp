// Post-processing: the render-target stack and its messages, and effects
// checked by reading the window back.
#include <gtest/gtest.h>

#include <functional>

#include "GraphicsTestSupport.h"
#include "graphics/GL.h"
#include "graphics/PostProcess.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"

namespace {

const char* const kPassVertex =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
const char* const kInvertFragment = R"(
uniform sampler2D tex0;
uniform float blendfactor;
void main() {
  vec4 c = texture2D(tex0, gl_TexCoord[0].st);
  gl_FragColor = mix(c, vec4(1.0 - c.rgb, c.a), blendfactor);
}
)";

const char* const kTargets[] = {"postprocess_1024", "postprocess_1024_2", "postprocess_1024_3",
                                 "postprocess_1024_4", "postprocess_512", "postprocess_256",
                                 "postprocess_128", "postprocess_128_2"};

class PostProcessTest : public GLTest {
 protected:
  PostProcess& post = PostProcess::instance();
  TextureManager& textures = TextureManager::instance();

  // The render targets the script declares, the FBOs and the shaders (with
  // a test invert shader unless the folder already has one).
  void setUpTargets() {
    if (!std::filesystem::exists(dir.path() / "data/shaders/postprocess_invert.fs")) {
      dir.write("data/shaders/postprocess_invert.vs", kPassVertex);
      dir.write("data/shaders/postprocess_invert.fs", kInvertFragment);
    }
    CapturedLog quiet{kLogTime};
    textures.startFBOManager();
    for (const char* name : kTargets) {
      const int side = std::string(name).find("1024") != std::string::npos ? 1024
                       : std::string(name).find("512") != std::string::npos ? 512
                       : std::string(name).find("256") != std::string::npos ? 256
                                                                              : 128;
      textures.setImage(name, Image::blank(side, side));
    }
    textures.uploadTextures();
    ShaderManager::instance().loadShaders();
  }

  void clearWindow(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
  }

  // The captured scene: left half one colour, right half another.
  static void drawScene(Rgba left, Rgba right) {
    fillViewport(left[0] / 255.0f, left[1] / 255.0f, left[2] / 255.0f);
    glColor4ub(right[0], right[1], right[2], 255);
    glBegin(GL_QUADS);
    glVertex2f(0.5f, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0.5f, 1);
    glEnd();
  }

  Rgba leftPixel() { return windowPixel(kWindowWidth / 4, kWindowHeight / 2); }
  Rgba rightPixel() { return windowPixel(3 * kWindowWidth / 4, kWindowHeight / 2); }
};

TEST(PostProcessTargets, StackIndicesNameTheFourFullSizeTargets) {
  EXPECT_EQ(PostProcess::targetName(0), "postprocess_1024");
  EXPECT_EQ(PostProcess::targetName(1), "postprocess_1024_2");
  EXPECT_EQ(PostProcess::targetName(2), "postprocess_1024_3");
  EXPECT_EQ(PostProcess::targetName(3), "postprocess_1024_4");
  EXPECT_EQ(PostProcess::targetName(4), "");
  EXPECT_EQ(PostProcess::targetName(-1), "");
}

TEST(PostProcessStack, FifthPushOverflowsAndReusesIndexZero) {
  PostProcess& post = PostProcess::instance();
  post.clear();
  CapturedLog log{kLogTime};
  for (int i = 0; i < 4; ++i) post.pushRenderTarget();
  EXPECT_EQ(log.text(), "");
  post.pushRenderTarget();
  EXPECT_EQ(log.entries(), std::vector<std::string>{"PostProcess rendertarget stack size too high (4)!"});
  EXPECT_EQ(post.stack(), (std::vector<int>{0, 1, 2, 3, 0}));
  post.pushRenderTarget();
  EXPECT_TRUE(log.hasEntry("PostProcess rendertarget stack size too high (5)!"));
  post.clear();
}

TEST(PostProcessStack, EmptyStackIsReportedByCapturePopAndEveryEffect) {
  PostProcess& post = PostProcess::instance();
  post.clear();
  const std::string empty = "stack empty - trying to do too many postprocessing effects!";
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"capture", [&] { post.beginCapture(); }, "Trying to do postprocessing without valid render targets!"},
      {"pop", [&] { post.popRenderTarget(); }, empty},
      {"invert", [&] { post.invert(1.0f); }, empty},
      {"colour split", [&] { post.colorSplit(1, 1, 1, 1); }, empty},
      {"noise", [&] { post.noise(1.0f); }, empty},
  };
  // None of these may touch OpenGL: there is no context here.
  for (const Case& c : cases) {
    CapturedLog log{kLogTime};
    c.run();
    EXPECT_EQ(log.entries(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(post.stack().empty());
  }
}

TEST_F(PostProcessTest, GlowWithEmptyStackIsReported) {
  setUpTargets();
  CapturedLog log{kLogTime};
  post.glow(2, 1, 1, 1, 0, true);
  EXPECT_EQ(log.entries(),
            std::vector<std::string>{"stack empty - trying to do too many postprocessing effects!"});
}

TEST_F(PostProcessTest, InvertDrawsTheCapturedSceneInvertedOntoTheWindow) {
  setUpTargets();
  clearWindow(0, 0, 0);
  post.pushRenderTarget();
  post.beginCapture();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1024);
  drawScene({200, 40, 0, 255}, {0, 100, 255, 255});
  CapturedLog log{kLogTime};
  post.invert(1.0f);
  EXPECT_EQ(log.text(), "");
  EXPECT_TRUE(post.stack().empty());
  EXPECT_TRUE(near(leftPixel(), {55, 215, 255, 255}));
  EXPECT_TRUE(near(rightPixel(), {255, 155, 0, 255}));
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWindowWidth);
  EXPECT_EQ(viewport[3], kWindowHeight);
}

TEST_F(PostProcessTest, TwoEffectsAfterTwoPushesEndOnTheWindow) {
  setUpTargets();
  post.pushRenderTarget();
  post.pushRenderTarget();
  post.beginCapture();
  drawScene({30, 60, 90, 255}, {240, 200, 10, 255});
  post.invert(1.0f);  // index 1 into index 0
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_NE(framebuffer, 0);
  post.invert(1.0f);  // index 0 onto the window: inverted twice
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_TRUE(post.stack().empty());
  EXPECT_TRUE(near(leftPixel(), {30, 60, 90, 255}));
  EXPECT_TRUE(near(rightPixel(), {240, 200, 10, 255}));
}

TEST_F(PostProcessTest, PlainGlowAddsOnlyTheDownsampledImage) {
  setUpTargets();
  clearWindow(0.2f, 0.2f, 0.2f);
  post.pushRenderTarget();
  post.beginCapture();
  drawScene({100, 0, 0, 255}, {0, 0, 150, 255});
  CapturedLog log{kLogTime};
  post.glow(0, 1.0f, 1.0f, 1.0f, 0.0f, false);
  // Added to the window's grey, not drawn over it.
  EXPECT_TRUE(near(leftPixel(), {151, 51, 51, 255}, 3));
  EXPECT_TRUE(near(rightPixel(), {51, 51, 201, 255}, 3));
  EXPECT_TRUE(post.stack().empty());
  // No shader ran, so there was none to unbind; the missing blur and
  // combine shaders are reported by the shader manager.
  EXPECT_TRUE(log.hasEntry("trying to unbind a shader when none are bound!"));
  EXPECT_TRUE(log.hasEntry("Cannot find shader postprocess_blurx!"));
  EXPECT_FALSE(log.hasEntry("Cannot find shader postprocess_exp!"));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
}

TEST_F(PostProcessTest, RenderTextureIntoCopiesWithoutBlending) {
  setUpTargets();
  textures.bindTextureFBO("postprocess_128");
  fillViewport(0.0f, 0.5f, 1.0f);
  textures.unbindFBO();
  textures.bindTextureFBO("postprocess_128_2");
  fillViewport(1.0f, 1.0f, 1.0f);
  textures.unbindFBO();

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  post.renderTextureInto("postprocess_128", "postprocess_128_2");
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  std::vector<unsigned char> bytes(128 * 128 * 4);
  glBindTexture(GL_TEXTURE_2D, textures.getTexture("postprocess_128_2")->glName);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  EXPECT_TRUE(near({bytes[0], bytes[1], bytes[2], bytes[3]}, {0, 128, 255, 255}, 1));
  const size_t last = bytes.size() - 4;
  EXPECT_TRUE(near({bytes[last], bytes[last + 1], bytes[last + 2], bytes[last + 3]}, {0, 128, 255, 255}, 1));
}

TEST_F(PostProcessTest, BlurPassesSpreadTheirScaleOverTheIterations) {
  // Blur shaders that write their own uniforms as a colour: red = blurscale,
  // green = bluralpha. The last vertical pass is what the glow adds.
  const char* const uniformsAsColour = R"(
uniform sampler2D tex;
uniform float blurscale;
uniform float bluralpha;
void main() { gl_FragColor = vec4(blurscale, bluralpha, 0.0, 1.0) + 0.0 * texture2D(tex, gl_TexCoord[0].st); }
)";
  for (const char* name : {"postprocess_blurx", "postprocess_blury"}) {
    dir.write(std::string("data/shaders/") + name + ".vs", kPassVertex);
    dir.write(std::string("data/shaders/") + name + ".fs", uniformsAsColour);
  }
  setUpTargets();
  struct Case {
    int iterations;
    float scaleY;
    Rgba expected;
  } cases[] = {
      {1, 0.8f, {0, 128, 0, 255}},    // the first pass always has scale 0
      {2, 0.8f, {102, 128, 0, 255}},  // the last of two: 1/2 of 0.8
      {4, 0.8f, {153, 128, 0, 255}},  // the last of four: 3/4 of 0.8
  };
  for (const Case& c : cases) {
    clearWindow(0, 0, 0);
    post.pushRenderTarget();
    post.beginCapture();
    drawScene({0, 0, 0, 255}, {0, 0, 0, 255});
    CapturedLog log{kLogTime};
    post.glow(c.iterations, 0.3f, c.scaleY, 0.5f, 0.0f, false);
    EXPECT_TRUE(near(leftPixel(), c.expected)) << c.iterations;
    EXPECT_FALSE(log.hasEntry("trying to unbind a shader when none are bound!")) << c.iterations;
  }
}

TEST_F(PostProcessTest, ProductionShadersMeetTheUniformContract) {
  // The shipped post-processing shaders and noise textures, run through
  // every effect: any uniform or shader the code names but the files lack
  // shows up in the log.
  const std::filesystem::path data = std::filesystem::path(LH_SOURCE_DIR) / "data";
  std::filesystem::create_directories(dir.path() / "data/shaders");
  for (const auto& entry : std::filesystem::directory_iterator(data / "shaders")) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("postprocess_", 0) == 0) {
      std::filesystem::copy_file(entry.path(), dir.path() / "data/shaders" / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  dir.write("data/graphics/.keep", "");
  for (const char* noise : {"noise1.png", "noise2.png", "noise3.png"}) {
    std::filesystem::copy_file(data / "graphics" / noise, dir.path() / "data/graphics" / noise);
  }
  {
    CapturedLog quiet{kLogTime};
    textures.loadImages();
  }
  setUpTargets();

  CapturedLog log{kLogTime};
  for (int i = 0; i < 4; ++i) post.pushRenderTarget();
  post.beginCapture();
  drawScene({200, 40, 0, 255}, {0, 100, 255, 255});
  post.colorSplit(0.01f, 0.02f, 0.03f, 0.5f);
  post.noise(0.3f);
  post.invert(0.5f);
  post.glow(3, 0.01f, 0.01f, 0.9f, 2.0f, true);
  EXPECT_TRUE(post.stack().empty());
  std::vector<std::string> problems;
  for (const std::string& entry : log.entries()) {
    if (entry.find("non-image file") == std::string::npos) problems.push_back(entry);
  }
  EXPECT_EQ(problems, std::vector<std::string>{}) << log.text();
  EXPECT_NE(leftPixel(), (Rgba{0, 0, 0, 255}));
}

}  // namespace
