// TextureManager on a real OpenGL context: loading, uploading, binding and
// rendering into textures.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "render/RenderStats.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/TextureManager.h"
#include "app/DemoSystem.h"
#include "render/LoadingBar.h"

namespace {

// Fixture for tests that drive the TextureManager singleton on a live GL context; each test
// reaches the same instance through this reference, and the helpers read back GL state of the
// textures it created.
class TextureManagerTest : public GLTest {
 protected:
  TextureManager& textures = TextureManager::instance();

  // Captures and drops the log of FBO setup, so a test's own CapturedLog only sees the messages of
  // the step under test; tests that bind textures or FBOs call this first.
  void startFBOs() {
    CapturedLog quiet{kLogTime};
    textures.startFBOManager();
  }
  // Same quiet wrapper for uploading; tests that check the upload messages call uploadTextures
  // directly instead.
  void upload() {
    CapturedLog quiet{kLogTime};
    textures.uploadTextures();
  }
  // Binds the texture on unit 0 with raw GL, not through the manager, so the manager's bound-name
  // record and used flag stay untouched; the name must have an uploaded texture, since
  // getTexture's result is dereferenced unchecked.
  GLint textureParameter(const std::string& name, GLenum parameter) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.getTexture(name)->glName);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
  }
  // GL reports width 0 for a mip level that was never specified, so asking for level 1 tells
  // whether a mipmap chain exists.
  GLint levelWidth(const std::string& name, int level) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.getTexture(name)->glName);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
    return value;
  }
  // The buffer is sized from the Image's width and height, which stay even after the pixels are
  // dropped, at 4 bytes per RGBA pixel; pack alignment 1 keeps the readback rows tightly packed so
  // they fill exactly that buffer.
  std::vector<unsigned char> textureBytes(const std::string& name) {
    const Image* image = textures.getImage(name);
    std::vector<unsigned char> bytes(static_cast<size_t>(image->width) * image->height * 4);
    glBindTexture(GL_TEXTURE_2D, textures.getTexture(name)->glName);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return bytes;
  }
};

TEST_F(TextureManagerTest, LoadImagesDecodesByExtensionAndReportsOtherFiles) {
  dir.write("data/graphics/Photo.JPG", encodePng(2, 2, solidPixels(2, 2, {10, 20, 30, 40})));
  dir.write("data/graphics/logo.png", encodePng(2, 2, solidPixels(2, 2, {10, 20, 30, 40})));
  dir.write("data/graphics/broken.png", "no picture here");
  dir.write("data/graphics/readme.txt", "notes");
  dir.write("data/graphics/ab", "too short for an extension");
  // A folder whose name ends in .png; the step count below covers only the five files, so it adds
  // no loading steps.
  std::filesystem::create_directories(dir.path() / "data/graphics/sub.png");
  DemoSystem& system = DemoSystem::instance();
  const int stepsBefore = render::LoadingBar::instance().total();
  const int doneBefore = render::LoadingBar::instance().done();

  CapturedLog log{kLogTime};
  textures.loadImages();

  // Five files, twice each; the two that are not images do not advance.
  EXPECT_EQ(render::LoadingBar::instance().total() - stepsBefore, 10);
  // Each file adds two steps to the total; only the three with image extensions advance, and
  // broken.png advances even though it fails to decode.
  EXPECT_EQ(render::LoadingBar::instance().done() - doneBefore, 3);
  EXPECT_TRUE(log.hasEntry("non-image file readme.txt found in graphics directory!"));
  EXPECT_TRUE(log.hasEntry("non-image file ab found in graphics directory!"));
  // The failure message spells the path with backslashes.
  EXPECT_TRUE(log.hasEntry("loading image data\\graphics\\broken.png failed!"));

  ASSERT_NE(textures.getImage("photo.jpg"), nullptr);
  EXPECT_EQ(textures.getImage("Photo.JPG"), nullptr);  // names are the lower-cased file names
  // The file holds PNG bytes with alpha 40, but the .jpg name picks the decoder, and the result
  // comes back with alpha 255: {10, 20, 30, 40} becomes {10, 20, 30, 255}.
  EXPECT_EQ(textures.getImage("photo.jpg")->pixels, solidPixels(2, 2, {10, 20, 30, 255}));
  ASSERT_NE(textures.getImage("logo.png"), nullptr);
  EXPECT_EQ(textures.getImage("logo.png")->pixels, solidPixels(2, 2, {10, 20, 30, 40}));
  EXPECT_EQ(textures.getImage("broken.png"), nullptr);
  EXPECT_EQ(textures.getImage("readme.txt"), nullptr);
}

TEST_F(TextureManagerTest, UploadedImageDrawnFullScreenShowsItsColours) {
  const Rgba red{220, 20, 20, 255}, green{20, 220, 20, 255}, blue{20, 20, 220, 255},
      white{230, 230, 230, 255};
  dir.write("data/graphics/quads.png", encodePng(64, 64, quadrantPixels(64, 64, red, green, blue, white)));
  {
    CapturedLog quiet{kLogTime};
    textures.loadImages();
  }
  // Nearest filtering keeps each quadrant's colour unblended.
  TextureSettings sharp;
  sharp.filter = false;
  textures.setTextureSettings("quads.png", sharp);
  upload();

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glColor4f(1, 1, 1, 1);
  PostProcess::instance().drawTextureFullScreen("quads.png");

  // Texture coordinate v = 0 is the image's first row; the unit quad puts
  // it at the bottom of the window.
  const int left = kWindowWidth / 4, right = 3 * kWindowWidth / 4;
  // The quarter and three-quarter points are the centres of the four quadrants, well away from the
  // borders where the colours meet.
  const int low = kWindowHeight / 4, high = 3 * kWindowHeight / 4;
  EXPECT_TRUE(near(windowPixel(left, low), red));
  EXPECT_TRUE(near(windowPixel(right, low), green));
  EXPECT_TRUE(near(windowPixel(left, high), blue));
  EXPECT_TRUE(near(windowPixel(right, high), white));
}

// The expected results show which path each upload takes: power-of-two sides of 512 or 32 go up
// directly, while a mipmap request, a 2048 side or a non-power-of-two size (300 x 200, 100 x 100)
// builds mipmaps.
TEST_F(TextureManagerTest, UploadTakesTheDirectOrTheMipmappedPath) {
  struct Case {
    const char* name;
    int width;
    int height;
    bool mipmap;
    bool filter;
    bool wrap;
    bool expectMipmaps;
  } cases[] = {
      {"square512.png", 512, 512, false, true, true, false},
      {"nearest32.png", 32, 32, false, false, false, false},
      {"forced.png", 512, 512, true, true, true, true},
      {"big2048.png", 2048, 2048, false, true, true, true},
      {"odd300x200.png", 300, 200, false, true, false, true},
      {"square100.png", 100, 100, false, true, true, true},
  };
  // All images and settings are registered first; one upload then handles every case.
  for (const Case& c : cases) {
    textures.setImage(c.name, Image::blank(c.width, c.height));
    TextureSettings settings;
    settings.mipmap = c.mipmap;
    settings.filter = c.filter;
    settings.wrap = c.wrap;
    textures.setTextureSettings(c.name, settings);
  }
  upload();
  for (const Case& c : cases) {
    ASSERT_NE(textures.getTexture(c.name), nullptr) << c.name;
    const GLint wrap = c.wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_WRAP_S), wrap) << c.name;
    EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_WRAP_T), wrap) << c.name;
    // On the mipmapped path the minifying filter is always trilinear and magnification linear,
    // whatever the filter flag; only wrap follows the settings, as the 300 x 200 case with
    // clamping shows.
    if (c.expectMipmaps) {
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR) << c.name;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MAG_FILTER), GL_LINEAR) << c.name;
      EXPECT_GT(levelWidth(c.name, 1), 0) << c.name;
    } else {
      // On the direct path both filters follow the filter flag, and level 1 must stay empty.
      const GLint filter = c.filter ? GL_LINEAR : GL_NEAREST;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MIN_FILTER), filter) << c.name;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MAG_FILTER), filter) << c.name;
      EXPECT_EQ(levelWidth(c.name, 0), c.width) << c.name;
      EXPECT_EQ(levelWidth(c.name, 1), 0) << c.name;
    }
  }
}

// Memory is width x height x 4 bytes per texture with no extra for mip levels, divided by 1000 and
// truncated: two 256 x 256 images are 524288 bytes, so 524k; 300 x 200 plus 32 x 32 is 240000 +
// 4096 = 244096, so 244k even though 300 x 200 is mipmapped.
TEST_F(TextureManagerTest, UploadReportsCountAndVideoMemoryInThousands) {
  struct Case {
    std::vector<std::pair<int, int>> sizes;
    const char* expected;
  } cases[] = {
      {{}, "uploaded 0 textures, total video memory usage: 0k"},
      {{{256, 256}, {256, 256}}, "uploaded 2 textures, total video memory usage: 524k"},
      {{{16, 15}}, "uploaded 1 textures, total video memory usage: 0k"},  // 960 bytes truncate
      {{{300, 200}, {32, 32}}, "uploaded 2 textures, total video memory usage: 244k"},
  };
  for (const Case& c : cases) {
    // Clearing first makes each case's count start from zero.
    textures.clear();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      textures.setImage("image" + std::to_string(i), Image::blank(c.sizes[i].first, c.sizes[i].second));
    }
    CapturedLog log{kLogTime};
    textures.uploadTextures();
    const std::vector<std::string> entries = log.entries();
    // Each upload logs exactly the start line and the summary line.
    ASSERT_EQ(entries.size(), 2u) << log.text();
    EXPECT_EQ(entries[0], "uploading textures to OpenGL");
    EXPECT_EQ(entries[1], c.expected);
    // A settings record under "no texture" is present after every upload, even one with nothing
    // loaded.
    ASSERT_NE(textures.getTextureSettings("no texture"), nullptr);
  }
}

TEST_F(TextureManagerTest, SettingsDecideWhatIsUploadedAndWhatIsKept) {
  struct Case {
    const char* name;
    bool upload;
    bool retain;
    bool expectTexture;
    bool expectPixels;
  } cases[] = {
      {"default.png", true, false, true, false},
      {"kept.png", true, true, true, true},
      {"cpuonly.png", false, true, false, true},
      {"nothing.png", false, false, false, false},
  };
  // upload decides whether a GL texture is made; retain decides whether the pixels survive, also
  // for images that are not uploaded.
  for (const Case& c : cases) {
    textures.setImage(c.name, Image::blank(64, 64));
    TextureSettings settings;
    settings.upload = c.upload;
    settings.retain = c.retain;
    textures.setTextureSettings(c.name, settings);
  }
  textures.setImage("nosettings.png", Image::blank(32, 32));
  upload();

  for (const Case& c : cases) {
    const Image* image = textures.getImage(c.name);
    ASSERT_NE(image, nullptr) << c.name;
    // Width and height stay on the Image after its pixels are dropped.
    EXPECT_EQ(image->width, 64) << c.name;  // the size stays when pixels go
    EXPECT_EQ(image->hasPixels(), c.expectPixels) << c.name;
    EXPECT_EQ(textures.getTexture(c.name) != nullptr, c.expectTexture) << c.name;
  }
  // An image without settings gets a default record.
  ASSERT_NE(textures.getTextureSettings("nosettings.png"), nullptr);
  EXPECT_TRUE(textures.getTextureSettings("nosettings.png")->upload);

  CapturedLog log{kLogTime};
  // An image that was never uploaded is reported as a missing texture.
  textures.bindTexture("nothing.png", GL_TEXTURE0);
  EXPECT_TRUE(log.hasEntry("trying to bind texture nothing.png that does not exist!"));
}

TEST_F(TextureManagerTest, RenderTargetWithoutPixelsIsNotUploaded) {
  // An incomplete render-target block leaves a 0 × 0 image behind.
  textures.setImage("broken_target", Image::blank(0, 0));
  CapturedLog log{kLogTime};
  textures.uploadTextures();
  EXPECT_EQ(textures.getTexture("broken_target"), nullptr);
  EXPECT_TRUE(log.hasEntry("uploaded 0 textures, total video memory usage: 0k"));
}

// Units are checked relative to GL_TEXTURE0: offset 8 and offset -1 are both refused, and the
// message prints the offset; only a successful bind bumps texturesBound and marks the texture
// used.
TEST_F(TextureManagerTest, BindTextureCountsOnlySuccessfulBindsAndRejectsBadUnits) {
  startFBOs();
  textures.setImage("a.png", Image::blank(32, 32));
  textures.setImage("b.png", Image::blank(32, 32));
  upload();

  CapturedLog log{kLogTime};
  textures.bindTexture("a.png", GL_TEXTURE3);
  textures.bindTexture("b.png", GL_TEXTURE0 + 8);
  textures.bindTexture("b.png", GL_TEXTURE0 - 1);
  textures.bindTexture("missing.png", GL_TEXTURE1);

  EXPECT_EQ(RenderStats::instance().texturesBound, 1);
  EXPECT_TRUE(log.hasEntry("trying to bind texture b.png to an invalid texture unit << 8!"));
  EXPECT_TRUE(log.hasEntry("trying to bind texture b.png to an invalid texture unit << -1!"));
  EXPECT_TRUE(log.hasEntry("trying to bind texture missing.png that does not exist!"));
  // An empty unit reports the name "no texture".
  EXPECT_EQ(textures.boundTextureName(3), "a.png");
  EXPECT_EQ(textures.boundTextureName(1), "no texture");
  EXPECT_TRUE(textures.getTexture("a.png")->used);
  EXPECT_FALSE(textures.getTexture("b.png")->used);

  glActiveTexture(GL_TEXTURE3);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), textures.getTexture("a.png")->glName);
  // The bind leaves its unit active, with 2D texturing enabled.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// The manager remembers the sampling it last set on a texture and skips GL calls when a bind asks
// for the same again, so a change made with raw GL survives.
TEST_F(TextureManagerTest, BindingAgainLeavesTextureParametersAlone) {
  startFBOs();
  textures.setImage("a.png", Image::blank(32, 32));
  upload();
  textures.bindTexture("a.png", GL_TEXTURE0);
  // Parameters changed behind the manager's back stay as they are: a second
  // bind of the same settings sets nothing.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  textures.bindTexture("a.png", GL_TEXTURE0);
  EXPECT_EQ(textureParameter("a.png", GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

// Reset overwrites the bound texture's sampling, so the manager must not trust its remembered
// settings afterwards; each case binds on one unit and restores on the other, showing the repair
// does not depend on the unit.
TEST_F(TextureManagerTest, BindRestoresOwnSamplingAfterResetTextureUnits) {
  startFBOs();
  struct Case {
    const char* name;
    int side;
    bool filter;
    bool wrap;
    bool mipmap;
    GLint minFilter;  // what every bind must leave on the texture
    GLint magFilter;
    GLint wrapMode;
  } cases[] = {
      {"pixelart.png", 32, false, false, false, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
      // A glyph page minified through its mipmaps.
      {"glyphs.png", 256, true, true, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
      {"mipclamp.png", 64, false, false, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
      // A render target, drawn into and then read by the next pass.
      {"target", 128, true, false, false, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
  };
  for (const Case& c : cases) {
    textures.setImage(c.name, Image::blank(c.side, c.side));
    TextureSettings settings;
    settings.filter = c.filter;
    settings.wrap = c.wrap;
    settings.mipmap = c.mipmap;
    textures.setTextureSettings(c.name, settings);
  }
  upload();

  for (const Case& c : cases) {
    for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE5}) {
      // The render target is drawn into first, so the bind that follows reads a texture that just
      // served as an FBO attachment.
      if (std::string(c.name) == "target") {
        textures.bindTextureFBO(c.name);
        fillViewport(1.0f, 1.0f, 1.0f);
        textures.unbindFBO();
      }
      textures.bindTexture(c.name, unit);
      textures.resetTextureUnits();
      // The reset turned the bound texture to linear/repeat ...
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MIN_FILTER), GL_LINEAR) << c.name;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_WRAP_T), GL_REPEAT) << c.name;
      // ... and the next bind, on any unit, gives it its own sampling back.
      textures.bindTexture(c.name, unit == GL_TEXTURE2 ? GL_TEXTURE5 : GL_TEXTURE2);
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MIN_FILTER), c.minFilter) << c.name;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MAG_FILTER), c.magFilter) << c.name;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_WRAP_S), c.wrapMode) << c.name;
      EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_WRAP_T), c.wrapMode) << c.name;
    }
  }
}

// Reset disables texturing on all eight units but keeps the manager's record of which texture each
// unit holds.
TEST_F(TextureManagerTest, ResetTextureUnitsDisablesEveryUnitAndLeavesUnitZeroActive) {
  startFBOs();
  textures.setImage("a.png", Image::blank(32, 32));
  upload();
  for (int u = 0; u < 8; ++u) textures.bindTexture("a.png", GL_TEXTURE0 + u);
  textures.resetTextureUnits();
  for (int u = 0; u < 8; ++u) {
    glActiveTexture(GL_TEXTURE0 + u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << u;
    EXPECT_EQ(textures.boundTextureName(u), "a.png") << "unit " << u;
  }
  // The loop above left unit 7 active through raw GL; the second reset must still end with unit 0
  // active.
  textures.resetTextureUnits();
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
}

TEST_F(TextureManagerTest, BindTextureFBORendersIntoTheTextureAndUnbindRestoresTheViewport) {
  startFBOs();
  textures.setImage("target", Image::blank(256, 256));
  upload();

  // While the FBO is bound the viewport matches the 256 x 256 texture; unbinding puts back the
  // window's full viewport and framebuffer 0.
  textures.bindTextureFBO("target");
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 256);
  EXPECT_EQ(viewport[3], 256);
  fillViewport(0.0f, 1.0f, 0.0f);
  textures.unbindFBO();

  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], kWindowWidth);
  EXPECT_EQ(viewport[3], kWindowHeight);
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);

  const std::vector<unsigned char> bytes = textureBytes("target");
  // Offsets 0, half the size and size - 4 are the first pixel, the pixel at byte 131072 of the
  // 262144, and the last pixel; each must be exact green, with no tolerance.
  for (size_t at : {size_t{0}, bytes.size() / 2, bytes.size() - 4}) {
    EXPECT_TRUE(near({bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]}, {0, 255, 0, 255}, 0));
  }
}

// Each refusal logs exactly one line and leaves framebuffer 0 bound with the window viewport: 1024
// x 512 and 100 x 100 have no suitable FBO, absent has no image, and cpuonly has an image but no
// texture.
TEST_F(TextureManagerTest, BindTextureFBORefusesWhatHasNoFrameBuffer) {
  startFBOs();
  textures.setImage("wide", Image::blank(1024, 512));
  textures.setImage("odd", Image::blank(100, 100));
  textures.setImage("cpuonly", Image::blank(64, 64));
  TextureSettings noUpload;
  noUpload.upload = false;
  textures.setTextureSettings("cpuonly", noUpload);
  upload();

  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"wide", "Trying to bind texture wide to a FBO but there is no suitable FBO available!"},
      {"odd", "Trying to bind texture odd to a FBO but there is no suitable FBO available!"},
      {"absent", "TextureManager::bindTextureFBO - can't find image absent"},
      {"cpuonly", "TextureManager::bindTextureFBO - can't find texture cpuonly"},
  };
  for (const Case& c : cases) {
    CapturedLog log{kLogTime};
    textures.bindTextureFBO(c.name);
    EXPECT_EQ(log.entries(), std::vector<std::string>{c.message}) << c.name;
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << c.name;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWindowWidth) << c.name;
  }
}

// The dump lists uploaded textures that were never bound with bindTexture, in name order, between
// an empty line, the title, a dash line and a closing empty line; b.png was bound, and
// notuploaded.png has no texture, so neither appears.
TEST_F(TextureManagerTest, DumpUnusedImagesListsTexturesNeverBound) {
  startFBOs();
  for (const char* name : {"b.png", "a.png", "c.png", "target"}) textures.setImage(name, Image::blank(32, 32));
  textures.setImage("notuploaded.png", Image::blank(32, 32));
  TextureSettings noUpload;
  noUpload.upload = false;
  textures.setTextureSettings("notuploaded.png", noUpload);
  upload();
  textures.bindTexture("b.png", GL_TEXTURE0);
  // Rendering into a texture does not count as using it.
  textures.bindTextureFBO("target");
  textures.unbindFBO();

  CapturedLog log{kLogTime};
  textures.dumpUnusedImages();
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"", "TextureManager::dumpUnusedImages()",
                                                     "-------------------", "  unused texture: a.png",
                                                     "  unused texture: c.png",
                                                     "  unused texture: target", ""}));
}

}  // namespace
