// Post-processing: the render-target stack and its messages, and effects
// checked by reading the window back.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "GraphicsTestSupport.h"
#include "math/Random.h"
#include "render/GL.h"
#include "render/NoiseGrain.h"
#include "render/PostProcess.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "app/Capture.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "support/NullProduction.h"
#include "support/TextFiles.h"
#include "app/DemoSystem.h"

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
    for (const char* name : kTargets) {
      const int side = std::string(name).find("1024") != std::string::npos ? 1024
                       : std::string(name).find("512") != std::string::npos ? 512
                       : std::string(name).find("256") != std::string::npos ? 256
                                                                              : 128;
      textures.setImage(name, Image::blank(side, side));
    }
    startTargets();
  }

  // The same, but declared and set up by the texture and render-target
  // blocks of the production script itself.
  void setUpScriptTargets() {
    std::istringstream script(readFile(std::filesystem::path(LH_SOURCE_DIR) / "data/script.txt"));
    std::string blocks, line;
    bool inBlock = false;
    while (std::getline(script, line)) {
      std::istringstream tokens(line);
      std::string keyword, name;
      tokens >> keyword >> name;
      if ((keyword == "texture" || keyword == "rendertarget") && name.rfind("postprocess_", 0) == 0) {
        inBlock = true;
      }
      if (inBlock) blocks += line + "\n";
      if (keyword == "}") inBlock = false;
    }
    {
      CapturedLog log{kLogTime};
      NullProduction production(democore::kDemoProduction);
      EngineScriptSinks sinks(DemoSystem::instance(), &production);
      ScriptLoader loader(sinks);
      loader.readText(blocks);
      loader.interpret(&production);
      ASSERT_EQ(log.text(), "");
    }
    for (const char* name : kTargets) ASSERT_NE(textures.getImage(name), nullptr) << name;
    startTargets();
  }

  // The shipped post-processing shaders instead of the tests' own.
  void useProductionShaders() {
    const std::filesystem::path shaders = std::filesystem::path(LH_SOURCE_DIR) / "data/shaders";
    std::filesystem::create_directories(dir.path() / "data/shaders");
    for (const auto& entry : std::filesystem::directory_iterator(shaders)) {
      const std::string file = entry.path().filename().string();
      if (file.rfind("postprocess_", 0) == 0) {
        std::filesystem::copy_file(entry.path(), dir.path() / "data/shaders" / file,
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
  }

  // The shipped noise pictures, decoded as at start-up.
  void loadProductionNoise() {
    const std::filesystem::path graphics = std::filesystem::path(LH_SOURCE_DIR) / "data/graphics";
    std::filesystem::create_directories(dir.path() / "data/graphics");
    for (const char* noise : {"noise1.png", "noise2.png", "noise3.png"}) {
      std::filesystem::copy_file(graphics / noise, dir.path() / "data/graphics" / noise);
    }
    CapturedLog quiet{kLogTime};
    textures.loadImages();
  }

  // Every render target bound and reset, as the scenes' own
  // resetTextureUnits calls leave the targets of earlier frames.
  void resetEveryTarget() {
    int unit = 0;
    for (const char* name : kTargets) textures.bindTexture(name, GL_TEXTURE0 + unit++);
    textures.resetTextureUnits();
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

  void startTargets() {
    if (!std::filesystem::exists(dir.path() / "data/shaders/postprocess_invert.fs")) {
      dir.write("data/shaders/postprocess_invert.vs", kPassVertex);
      dir.write("data/shaders/postprocess_invert.fs", kInvertFragment);
    }
    CapturedLog quiet{kLogTime};
    textures.startFBOManager();
    textures.uploadTextures();
    ShaderManager::instance().loadShaders();
  }

  // A white square in the middle of a black picture.
  static void drawSpot() {
    fillViewport(0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(0.4f, 0.4f);
    glVertex2f(0.6f, 0.4f);
    glVertex2f(0.6f, 0.6f);
    glVertex2f(0.4f, 0.6f);
    glEnd();
  }

  Rgba leftPixel() { return windowPixel(kWindowWidth / 4, kWindowHeight / 2); }
  Rgba rightPixel() { return windowPixel(3 * kWindowWidth / 4, kWindowHeight / 2); }
};

TEST(PostProcessTargets, StackIndicesNameTheDeclaredTargetsAndTheMadeOnesAfterThem) {
  EXPECT_EQ(PostProcess::targetName(0), "postprocess_1024");
  EXPECT_EQ(PostProcess::targetName(1), "postprocess_1024_2");
  EXPECT_EQ(PostProcess::targetName(2), "postprocess_1024_3");
  EXPECT_EQ(PostProcess::targetName(3), "postprocess_1024_4");
  EXPECT_EQ(PostProcess::targetName(4), "postprocess_1024_5");
  EXPECT_EQ(PostProcess::targetName(11), "postprocess_1024_12");
  EXPECT_EQ(PostProcess::targetName(-1), "");
}

struct SharpCase {
  int width;
  int height;
  int largest;
  int stack;
  int glow512, glow256, glow128;  // what the declared 512, 256 and 128 become
};

TEST(PostProcessTargets, TargetsSizedForTheOutputFollowItsLargerSide) {
  const SharpCase cases[] = {
      {1280, 720, 4096, 2048, 1024, 512, 256},
      {1920, 1080, 4096, 2048, 1024, 512, 256},
      {1024, 768, 4096, 1024, 512, 256, 128},  // the declared sizes
      {1025, 768, 4096, 2048, 1024, 512, 256},
      {320, 180, 4096, 512, 256, 128, 64},
      {180, 320, 4096, 512, 256, 128, 64},     // portrait: the height decides
      {3840, 2160, 4096, 4096, 2048, 1024, 512},
      {7680, 4320, 4096, 4096, 2048, 1024, 512},  // no larger than allowed
      {3840, 2160, 3000, 2048, 1024, 512, 256},   // a limit that is no power of two
      {64, 48, 4096, 64, 32, 32, 32},           // never below the smallest frame buffer
      {1, 1, 4096, 32, 32, 32, 32},
  };
  for (const SharpCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " up to " + std::to_string(c.largest));
    const int stack = PostProcess::stackSizeFor(c.width, c.height, c.largest);
    EXPECT_EQ(stack, c.stack);
    EXPECT_EQ(PostProcess::scaledTargetSize(1024, stack), c.stack);
    EXPECT_EQ(PostProcess::scaledTargetSize(512, stack), c.glow512);
    EXPECT_EQ(PostProcess::scaledTargetSize(256, stack), c.glow256);
    EXPECT_EQ(PostProcess::scaledTargetSize(128, stack), c.glow128);
  }
  EXPECT_EQ(PostProcess::allTargetNames(), std::vector<std::string>(std::begin(kTargets), std::end(kTargets)));
}

TEST(PostProcessStack, FifthPushWithoutAFirstTargetToCopyOverflowsAndReusesIndexZero) {
  // No target is declared here (and there is no GL context): a push past
  // the declared four has nothing to make its target from.
  PostProcess& post = PostProcess::instance();
  post.clear();
  TextureManager::instance().clear();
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
  useProductionShaders();
  dir.write("data/graphics/.keep", "");
  loadProductionNoise();
  setUpTargets();

  CapturedLog log{kLogTime};
  for (int i = 0; i < 5; ++i) post.pushRenderTarget();
  post.beginCapture();
  drawScene({200, 40, 0, 255}, {0, 100, 255, 255});
  post.colorSplit(0.01f, 0.02f, 0.03f, 0.5f);
  post.noise(0.3f);
  post.colorSplitWithGrain(0.01f, 0.02f, 0.03f, 0.5f, 0.3f);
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

// ---- chains deeper than the declared targets ------------------------------------

const char* const kPassThroughFragment = R"(
uniform sampler2D tex0;
void main() { gl_FragColor = texture2D(tex0, gl_TexCoord[0].st); }
)";
// The glow's combine drawing its source picture alone.
const char* const kSourceOnlyCombineFragment = R"(
uniform sampler2D tex0;
uniform sampler2D tex1;
void main() {
  vec2 uv = gl_TexCoord[0].st;
  // uv.x never reaches 2: tex1 is read (and so found) but never shows.
  gl_FragColor = mix(texture2D(tex0, uv), texture2D(tex1, uv), step(2.0, uv.x));
}
)";

class DeepChainTest : public PostProcessTest {
 protected:
  // A glow whose combine draws its source picture as it is (and whose blur
  // passes copy), so a glow in the chain is a plain copy that clears the
  // next target before it reads its source.
  void SetUp() override {
    PostProcessTest::SetUp();
    for (const char* name : {"postprocess_glowcombine", "postprocess_blurx", "postprocess_blury"}) {
      dir.write(std::string("data/shaders/") + name + ".vs", kPassVertex);
    }
    dir.write("data/shaders/postprocess_glowcombine.fs", kSourceOnlyCombineFragment);
    dir.write("data/shaders/postprocess_blurx.fs", kPassThroughFragment);
    dir.write("data/shaders/postprocess_blury.fs", kPassThroughFragment);
  }

  // A frame's start as a scene makes it: `targets` pushes and the capture
  // of the two-colour picture.
  void capture(int targets) {
    textures.resetTextureUnits();
    clearWindow(0, 0, 0);
    for (int i = 0; i < targets; ++i) post.pushRenderTarget();
    post.beginCapture();
    drawScene(kLeft, kRight);
  }

  // Its effects: `glows` glows, then `inverts` full inverts.
  void runEffects(int glows, int inverts) {
    for (int i = 0; i < glows; ++i) post.glow(0, 0.0f, 0.0f, 1.0f, 0.0f, true);
    for (int i = 0; i < inverts; ++i) post.invert(1.0f);
  }

  static Rgba inverted(Rgba c) {
    for (int i = 0; i < 3; ++i) c[i] = static_cast<unsigned char>(255 - c[i]);
    return c;
  }

  static constexpr Rgba kLeft{200, 40, 0, 255};
  static constexpr Rgba kRight{0, 100, 255, 255};
};

TEST_F(DeepChainTest, EveryPushPastTheDeclaredTargetsGetsATargetOfItsOwn) {
  setUpTargets();
  struct Case {
    const char* chain;
    int targets, glows, inverts;
  } cases[] = {
      {"five inverts", 5, 0, 5},
      // The glow clears the target it adds onto before it reads its source:
      // a target shared by two indices would lose the picture there.
      {"a glow, then five inverts", 6, 1, 5},
      {"eight inverts", 8, 0, 8},
  };
  for (const Case& c : cases) {
    CapturedLog log{kLogTime};
    capture(c.targets);
    std::vector<int> indices;
    for (int i = 0; i < c.targets; ++i) indices.push_back(i);
    EXPECT_EQ(post.stack(), indices) << c.chain;
    runEffects(c.glows, c.inverts);
    EXPECT_EQ(log.text(), "") << c.chain;
    EXPECT_TRUE(post.stack().empty()) << c.chain;
    const bool odd = c.inverts % 2 == 1;
    EXPECT_TRUE(near(leftPixel(), odd ? inverted(kLeft) : kLeft)) << c.chain;
    EXPECT_TRUE(near(rightPixel(), odd ? inverted(kRight) : kRight)) << c.chain;
    for (int i = PostProcess::kDeclaredTargets; i < c.targets; ++i) {
      EXPECT_EQ(post.madeTargetSide(i), 1024) << c.chain << ", index " << i;
    }
  }
}

TEST_F(DeepChainTest, MadeTargetsAreSizedLikeTheFirstAfterTheTargetsAreSizedForAnOutput) {
  setUpTargets();
  capture(6);
  runEffects(1, 5);
  EXPECT_EQ(post.madeTargetSide(5), 1024);

  // As a capture for a 320 x 180 output does before the upload: a 512 stack.
  {
    CapturedLog quiet{kLogTime};
    Capture::sizeTargetsForOutput(320, 180);
    textures.uploadTextures();
  }
  ASSERT_EQ(textures.getImage("postprocess_1024")->width, 512);
  CapturedLog log{kLogTime};
  for (int i = 0; i < 6; ++i) post.pushRenderTarget();
  post.beginCapture();  // into index 5, a made target
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 512);
  EXPECT_EQ(viewport[3], 512);
  drawScene(kLeft, kRight);
  post.glow(0, 0.0f, 0.0f, 1.0f, 0.0f, true);
  for (int i = 0; i < 5; ++i) post.invert(1.0f);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(post.madeTargetSide(4), 512);
  EXPECT_EQ(post.madeTargetSide(5), 512);
  EXPECT_TRUE(near(leftPixel(), inverted(kLeft)));
  EXPECT_TRUE(near(rightPixel(), inverted(kRight)));

  post.clear();
  EXPECT_EQ(post.madeTargetSide(4), 0);
}

TEST_F(DeepChainTest, AMadeTargetBeyondThePictureBudgetIsLeftOutAsBefore) {
  setUpTargets();
  // Room for one more 1024 target, not for two.
  const unsigned long long target = PictureBudget::bytesFor(1024, 1024);
  textures.setPictureBudgetLimit(textures.pictureBudget().used + target + target / 2);
  CapturedLog log{kLogTime};
  for (int i = 0; i < 6; ++i) post.pushRenderTarget();
  EXPECT_EQ(post.stack(), (std::vector<int>{0, 1, 2, 3, 4, 0}));
  PictureBudget left{textures.pictureBudget().used + target + target / 2, textures.pictureBudget().used + target};
  EXPECT_EQ(log.entries(), (std::vector<std::string>{
                               "render target postprocess_1024_6 left out: " + left.refusal(1024, 1024),
                               "PostProcess rendertarget stack size too high (5)!",
                           }));
  EXPECT_EQ(post.madeTargetSide(5), 0);
}

// ---- the production's shaders, noise pictures and render targets -----------

TEST_F(PostProcessTest, NeutralAmountsGiveBackThePicture) {
  useProductionShaders();
  loadProductionNoise();
  setUpScriptTargets();
  struct Case {
    const char* effect;
    std::function<void()> run;
  } cases[] = {
      {"colour split with noise power 0", [&] { post.colorSplit(0.3f, 0.3f, 0.3f, 0.0f); }},
      {"noise with power 0", [&] { post.noise(0.0f); }},
      {"invert with blend factor 0", [&] { post.invert(0.0f); }},
  };
  for (const Case& c : cases) {
    // The effects leave the noise picture enabled on unit 1; a scene resets
    // the units before it draws untextured.
    textures.resetTextureUnits();
    clearWindow(1, 1, 1);
    post.pushRenderTarget();
    post.beginCapture();
    drawScene({200, 40, 0, 255}, {0, 100, 255, 255});
    CapturedLog log{kLogTime};
    c.run();
    EXPECT_EQ(log.text(), "") << c.effect;
    EXPECT_TRUE(near(leftPixel(), {200, 40, 0, 255})) << c.effect;
    EXPECT_TRUE(near(rightPixel(), {0, 100, 255, 255})) << c.effect;
    // Right beside the seam, where any shifted read would cross it.
    const int seam = kWindowWidth / 2;
    for (int y : {kWindowHeight / 5, kWindowHeight / 2, 4 * kWindowHeight / 5}) {
      EXPECT_TRUE(near(windowPixel(seam - 3, y), {200, 40, 0, 255})) << c.effect << ", y " << y;
      EXPECT_TRUE(near(windowPixel(seam + 3, y), {0, 100, 255, 255})) << c.effect << ", y " << y;
    }
    EXPECT_TRUE(post.stack().empty()) << c.effect;
  }
}

TEST_F(PostProcessTest, BlackPictureShowsOnlyTheGlowOfItsBrightPart) {
  useProductionShaders();
  setUpScriptTargets();
  clearWindow(0, 0, 0);
  post.pushRenderTarget();
  post.beginCapture();
  drawSpot();
  post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true);

  const int cx = kWindowWidth / 2, cy = kWindowHeight / 2;
  const Rgba centre = windowPixel(cx, cy);
  const Rgba beside = windowPixel(cx + kWindowWidth * 13 / 100, cy);  // 3 % outside the spot
  EXPECT_TRUE(near(centre, {255, 255, 255, 255}, 3));
  // The glow reaches past the spot onto the black ...
  EXPECT_GT(beside[0], 8);
  EXPECT_EQ(beside[0], beside[1]);
  EXPECT_EQ(beside[1], beside[2]);
  // ... and nothing else is added: far from the spot the picture stays black.
  const std::pair<int, int> far[] = {{2, 2}, {kWindowWidth / 8, cy}, {cx, kWindowHeight - 3}};
  for (const auto& [x, y] : far) {
    EXPECT_TRUE(near(windowPixel(x, y), {0, 0, 0, 255})) << x << "," << y;
  }
}

TEST_F(PostProcessTest, GlowOfAnInvertedFrameIsMadeFromThisFramesPicture) {
  // On an inverted frame one more target is pushed, so the glow reads the
  // second target and must copy it into the first before downsampling; on a
  // plain frame the picture already is in the first target.
  useProductionShaders();
  loadProductionNoise();
  setUpScriptTargets();
  struct Case {
    bool inverted;
    Rgba centre;
    Rgba corner;
  } cases[] = {
      {false, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {true, {0, 0, 0, 255}, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    // The first target still holds a white picture from an earlier frame.
    textures.bindTextureFBO("postprocess_1024");
    fillViewport(1, 1, 1);
    textures.unbindFBO();

    textures.resetTextureUnits();
    clearWindow(0, 0, 0);
    CapturedLog log{kLogTime};
    if (c.inverted) post.pushRenderTarget();
    for (int i = 0; i < 3; ++i) post.pushRenderTarget();
    post.beginCapture();
    drawSpot();
    post.colorSplit(0.0f, 0.0f, 0.0f, 0.0f);
    post.noise(0.0f);
    post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true);
    if (c.inverted) post.invert(1.0f);
    EXPECT_EQ(log.text(), "") << c.inverted;
    EXPECT_TRUE(post.stack().empty()) << c.inverted;
    EXPECT_TRUE(near(windowPixel(kWindowWidth / 2, kWindowHeight / 2), c.centre, 3)) << c.inverted;
    EXPECT_TRUE(near(windowPixel(2, 2), c.corner)) << c.inverted;
  }
}

TEST_F(PostProcessTest, ReadsPastTheEdgeDoNotWrapTheOppositeEdgeIn) {
  // The colour split shifts its reads by up to an eighth of the screen and
  // the glow blurs around each pixel. A picture bright at the bottom and
  // black above must stay black along its top edge.
  useProductionShaders();
  // Noise pictures of full white: every colour split read is shifted up and
  // to the right by half the noise power.
  for (const char* noise : {"noise1.png", "noise2.png", "noise3.png"}) {
    Image image = Image::blank(64, 64);
    std::fill(image.pixels.begin(), image.pixels.end(), 255);
    textures.setImage(noise, std::move(image));
  }
  setUpScriptTargets();
  struct Case {
    const char* effect;
    std::function<void()> run;
  } cases[] = {
      {"colour split", [&] { post.colorSplit(0.0f, 0.0f, 0.0f, 0.26f); }},
      {"glow", [&] { post.glow(4, 0.04f, 0.04f, 1.0f, 1.0f, true); }},
  };
  for (const Case& c : cases) {
    clearWindow(0, 0, 0);
    resetEveryTarget();
    post.pushRenderTarget();
    post.beginCapture();
    fillViewport(0, 0, 0);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 0.25f);
    glVertex2f(0, 0.25f);
    glEnd();
    c.run();
    const int mid = kWindowWidth / 2;
    EXPECT_GT(windowPixel(mid, kWindowHeight / 20)[0], 200) << c.effect;
    EXPECT_TRUE(near(windowPixel(mid, kWindowHeight - 1), {0, 0, 0, 255})) << c.effect << ", top row";
    EXPECT_TRUE(near(windowPixel(kWindowWidth - 1, kWindowHeight - 1), {0, 0, 0, 255}))
        << c.effect << ", top right corner";
  }
}

// ---- the grain of the noise pass ---------------------------------------------

// The grain as the noise pass once filtered it from the noise picture for
// every pixel: five linear reads, a high-pass and a grey mix.
const char* const kFilteredGrainFragment = R"(
uniform sampler2D tex0;
uniform sampler2D noisetex;
uniform float power;
uniform vec2 noiseoffset;
void main() {
  vec2 uv = gl_TexCoord[0].st;
  vec3 colour = texture2D(tex0, uv).rgb;
  vec2 at = uv * vec2(37.0, 29.0) + noiseoffset;
  const float apart = 6.0 / 256.0;
  vec3 centre = texture2D(noisetex, at).rgb;
  vec3 around = (texture2D(noisetex, at + vec2(apart, 0.0)).rgb + texture2D(noisetex, at - vec2(apart, 0.0)).rgb +
                 texture2D(noisetex, at + vec2(0.0, apart)).rgb + texture2D(noisetex, at - vec2(0.0, apart)).rgb) * 0.25;
  vec3 noise = (centre - around) * 2.5;
  float grey = (noise.r + noise.g + noise.b) * (1.0 / 3.0);
  gl_FragColor = vec4(colour + mix(vec3(grey), noise, 0.35) * (power * 16.0), 1.0);
}
)";

TEST_F(PostProcessTest, NoisePassAddsTheGrainOfFilteringTheNoisePicture) {
  useProductionShaders();
  dir.write("data/shaders/reference_grain.vs", kPassVertex);
  dir.write("data/shaders/reference_grain.fs", kFilteredGrainFragment);
  struct Case {
    const char* pictures;
    int side;  // 0: the shipped noise pictures
  } cases[] = {
      {"shipped noise pictures", 0},
      {"random 128-texel pictures", 128},  // neighbours 3 texels apart
  };
  for (const Case& c : cases) {
    textures.clear();
    ShaderManager::instance().clear();
    post.clear();
    if (c.side == 0) {
      loadProductionNoise();
    } else {
      std::mt19937 bits(7);
      for (const char* noise : {"noise1.png", "noise2.png", "noise3.png"}) {
        Image image = Image::blank(c.side, c.side);
        for (unsigned char& byte : image.pixels) byte = static_cast<unsigned char>(bits() & 0xff);
        textures.setImage(noise, std::move(image));
      }
    }
    setUpScriptTargets();
    const float power = 0.02f;

    // The noise pass over a mid-grey picture, so the grain neither clips
    // at black nor at white.
    auto capturedGrey = [&] {
      textures.resetTextureUnits();
      clearWindow(0, 0, 0);
      post.pushRenderTarget();
      post.beginCapture();
      fillViewport(0.5f, 0.5f, 0.5f);
    };
    std::vector<unsigned char> grained(kWindowWidth * kWindowHeight * 4);
    std::vector<unsigned char> filtered(grained.size());
    for (uint32_t seed : {1u, 2u}) {
      capturedGrey();
      demomath::seedRandom(seed);
      post.noise(power);
      glFinish();
      glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, grained.data());

      // The same offset and picture through the five-read formula.
      demomath::seedRandom(seed);
      const float x = demomath::randomFloat(1.0f);
      const float y = demomath::randomFloat(1.0f);
      const char* noise[] = {"noise1.png", "noise2.png", "noise3.png"};
      const char* picture = noise[demomath::randomInt(3)];
      capturedGrey();
      post.popRenderTarget();
      Shader* reference = ShaderManager::instance().getShader("reference_grain");
      ASSERT_NE(reference, nullptr);
      reference->bind();
      reference->setUniform1f("power", power);
      reference->setUniform2f("noiseoffset", x, y);
      reference->setUniform1i("tex0", 0);
      reference->setUniform1i("noisetex", 1);
      textures.bindTexture(picture, GL_TEXTURE1);
      post.drawTextureFullScreen(PostProcess::targetName(0));
      ShaderManager::instance().unbindShader();
      glFinish();
      glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, filtered.data());

      int differing = 0, grainy = 0;
      for (size_t i = 0; i < grained.size(); i += 4) {
        for (size_t ch = 0; ch < 3; ++ch) {
          if (std::abs(int(grained[i + ch]) - int(filtered[i + ch])) > 2) ++differing;
          if (std::abs(int(filtered[i + ch]) - 128) > 3) ++grainy;
        }
      }
      EXPECT_EQ(differing, 0) << c.pictures << ", seed " << seed;
      EXPECT_GT(grainy, kWindowWidth * kWindowHeight / 10) << c.pictures << ": the grain must show";
    }
  }
}

// The passes that do in one what the chain did in steps: the colour split
// with its grain against the split then the noise pass, and the glow's
// one-pass downsample against its three halvings and bright pass (which
// run when the one-pass shader is missing). A picture of random texels
// shows any read from a wrong place, a wrong random draw or a wrong mean.
TEST_F(PostProcessTest, OnePassDrawsWhatItsStepsDraw) {
  useProductionShaders();
  loadProductionNoise();
  {
    // Red: a chequer of 8 x 8 texel squares, each square one texel of the
    // glow's target, so a mean over a wrong block mixes two squares. Green
    // and blue: random texels.
    std::mt19937 bits(11);
    Image detail = Image::blank(1024, 1024);
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1024; ++x) {
        unsigned char* texel = &detail.pixels[(static_cast<size_t>(y) * 1024 + x) * 4];
        texel[0] = ((x / 8 + y / 8) % 2) ? 255 : 0;
        texel[1] = static_cast<unsigned char>(bits() & 0xff);
        texel[2] = static_cast<unsigned char>(bits() & 0xff);
      }
    }
    textures.setImage("detail.png", std::move(detail));
  }
  setUpScriptTargets();
  auto captureDetail = [&](int targets) {
    textures.resetTextureUnits();
    clearWindow(0, 0, 0);
    for (int i = 0; i < targets; ++i) post.pushRenderTarget();
    post.beginCapture();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    post.drawTextureFullScreen("detail.png");
  };
  auto window = [&] {
    std::vector<unsigned char> pixels(kWindowWidth * kWindowHeight * 4);
    glFinish();
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  auto reloadShaders = [&] {
    CapturedLog quiet{kLogTime};
    ShaderManager::instance().clear();
    ShaderManager::instance().loadShaders();
  };
  struct Case {
    const char* pass;
    std::function<void()> onePass;
    std::function<void()> steps;
  } cases[] = {
      // Into a target of the picture's own size, as in the scene: a pass
      // onto the smaller window would sample the split differently.
      {"colour split with grain",
       [&] {
         captureDetail(2);
         post.colorSplitWithGrain(0.3f, 0.2f, 0.4f, 0.02f, 0.01f);
         post.invert(1.0f);
       },
       [&] {
         captureDetail(3);
         post.colorSplit(0.3f, 0.2f, 0.4f, 0.02f);
         post.noise(0.01f);
         post.invert(1.0f);
       }},
      {"glow with a bright pass",
       [&] {
         captureDetail(1);
         post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true);
       },
       nullptr},
      {"glow without a bright pass",
       [&] {
         captureDetail(1);
         post.glow(3, 0.01f, 0.01f, 0.9f, 0.0f, false);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    demomath::seedRandom(5);
    CapturedLog log{kLogTime};
    c.onePass();
    const std::vector<unsigned char> one = window();
    if (c.steps) {
      demomath::seedRandom(5);
      c.steps();
    } else {
      // The glow's halvings run when its one-pass shader is not there.
      std::filesystem::remove(dir.path() / "data/shaders/postprocess_glowdown.vs");
      std::filesystem::remove(dir.path() / "data/shaders/postprocess_glowdown.fs");
      reloadShaders();
      demomath::seedRandom(5);
      c.onePass();
      useProductionShaders();
      reloadShaders();
    }
    const std::vector<unsigned char> stepped = window();
    EXPECT_EQ(log.text(), "") << c.pass;
    EXPECT_TRUE(post.stack().empty()) << c.pass;
    // The steps round to 8 bits between them; before a bright pass, whose
    // slope reaches its factor, that rounding can grow to 3/255.
    int differing = 0, largest = 0, lit = 0;
    for (size_t i = 0; i < one.size(); i += 4) {
      for (size_t ch = 0; ch < 3; ++ch) {
        const int d = std::abs(int(one[i + ch]) - int(stepped[i + ch]));
        largest = std::max(largest, d);
        if (d > 3) ++differing;
        if (one[i + ch] > 8) ++lit;
      }
    }
    EXPECT_EQ(differing, 0) << c.pass << ": largest difference " << largest;
    EXPECT_GT(lit, kWindowWidth * kWindowHeight) << c.pass << ": the picture must show";
  }
}

TEST(NoiseGrain, NeighboursLieSixTexelsInEveryDirectionAndWrapRoundTheEdge) {
  // One white texel near the left edge of a black 256 x 256 picture: the
  // white texel's own grain is its full high-pass, each neighbour's holds a
  // quarter of it with the opposite sign. The neighbour 6 texels to the
  // left lies across the edge, at the far right.
  const int side = 256, wx = 2, wy = 100;
  std::vector<unsigned char> picture(side * side * 4, 0);
  for (int ch = 0; ch < 3; ++ch) picture[(wy * side + wx) * 4 + ch] = 255;
  auto at = [&](const std::vector<float>& grain, int x, int y) { return grain[(y * side + x) * 3]; };
  const std::vector<float> white = render::noiseGrain(picture.data(), side, side);
  ASSERT_EQ(white.size(), size_t(side * side * 3));
  EXPECT_FLOAT_EQ(at(white, wx, wy), 2.5f);
  EXPECT_FLOAT_EQ(at(white, wx + 6, wy), -0.625f);
  EXPECT_FLOAT_EQ(at(white, wx, wy + 6), -0.625f);
  EXPECT_FLOAT_EQ(at(white, wx, wy - 6), -0.625f);
  EXPECT_FLOAT_EQ(at(white, side + wx - 6, wy), -0.625f);
  EXPECT_FLOAT_EQ(at(white, wx + 5, wy), 0.0f);
  EXPECT_FLOAT_EQ(at(white, wx + 6, wy + 1), 0.0f);
  // A coloured texel keeps only 35 % of its colour: red alone gives a grey
  // of 2.5 / 3 in every channel, plus 35 % of the difference.
  std::vector<unsigned char> red(side * side * 4, 0);
  red[(wy * side + wx) * 4] = 255;
  const std::vector<float> grain = render::noiseGrain(red.data(), side, side);
  const float grey = 2.5f / 3.0f;
  EXPECT_FLOAT_EQ(grain[(wy * side + wx) * 3 + 0], grey + (2.5f - grey) * 0.35f);
  EXPECT_FLOAT_EQ(grain[(wy * side + wx) * 3 + 1], grey - grey * 0.35f);
}

}  // namespace
