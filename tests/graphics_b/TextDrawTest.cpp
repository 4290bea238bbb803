// Text drawn in a real window: where the alignment flags put it, which part
// of the glyph texture lands where, and the GL state drawText leaves.

#include <gtest/gtest.h>

#include "GLFixture.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/Image.h"
#include "render/TextureManager.h"
#include "app/DemoSystem.h"

namespace {

// "AV" is 24 wide with its kerning pair and the base is 26.
const char* const kSolidFont =
    "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1\n"
    "char id=65 x=0 y=0 width=12 height=16 xoffset=1 yoffset=2 xadvance=14 page=0 chnl=15\n"
    "char id=86 x=0 y=0 width=12 height=16 xoffset=0 yoffset=3 xadvance=13 page=0 chnl=15\n"
    "kerning first=65 second=86 amount=-3\n";

// "A" covers the left half of a 32 x 16 page, "V" the right half.
const char* const kTexturedFont =
    "common lineHeight=16 base=16 scaleW=32 scaleH=16 pages=1\n"
    "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n"
    "char id=86 x=16 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n";

class TextDraw : public GLFixture {
 protected:
  Font* addFont(const char* description, const std::string& texture) {
    folder.write("data/fonts/test.fnt", description);
    CapturedLog quiet;
    FontManager::instance().addFont("test", "data/fonts/test.fnt", texture);
    return FontManager::instance().getFont("test");
  }
};

}  // namespace

TEST_F(TextDraw, AlignmentFlagsPlaceTheTextInPixelSpace) {
  // Without a glyph texture the quads draw in plain colour, so the lit
  // pixels are exactly the glyph rectangles.
  struct Case {
    int flags;
    float size;
    float x, y;
    bool pixelSpace;
    LitBox expected;
  };
  const Case cases[] = {
      {TEXT_LEFT | TEXT_TOP, 1.0f, 100, 50, true, {true, 101, 52, 122, 68}},
      {TEXT_HCENTER | TEXT_VCENTER, 1.0f, 320, 240, true, {true, 309, 229, 330, 245}},
      // The size factor does not enter the alignment.
      {TEXT_HCENTER | TEXT_VCENTER, 2.0f, 320, 240, true, {true, 310, 231, 353, 264}},
      {TEXT_RIGHT | TEXT_BOTTOM, 1.0f, 600, 400, true, {true, 577, 376, 598, 392}},
      // Without the switch the caller's projection stands: here y points up.
      {TEXT_LEFT | TEXT_TOP, 1.0f, 100, 50, false, {true, 101, 411, 122, 427}},
  };
  Font* font = addFont(kSolidFont, "nothing.png");
  ASSERT_NE(font, nullptr);
  for (const Case& c : cases) {
    clearFrame();
    render::ortho2D(kWidth, kHeight);
    CapturedLog log;
    font->drawText(c.x, c.y, "AV", c.size, c.flags, c.pixelSpace);
    EXPECT_TRUE(log.contains("nothing.png"));  // the missing texture is reported
    const LitBox box = litBox();
    ASSERT_TRUE(box.found) << "flags " << c.flags;
    EXPECT_EQ(box.minX, c.expected.minX) << "flags " << c.flags << " size " << c.size;
    EXPECT_EQ(box.maxX, c.expected.maxX) << "flags " << c.flags << " size " << c.size;
    EXPECT_EQ(box.minY, c.expected.minY) << "flags " << c.flags << " size " << c.size;
    EXPECT_EQ(box.maxY, c.expected.maxY) << "flags " << c.flags << " size " << c.size;
  }
}

TEST_F(TextDraw, GlyphsShowTheirPartOfTheTextureTheRightWayUp) {
  // Quadrants of the page: red over blue on the left, green over white on the right.
  Image page;
  page.width = 32;
  page.height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool top = y < 8;
      const bool left = x < 16;
      const unsigned char r = (top && left) || (!top && !left) ? 255 : 0;
      const unsigned char g = !left ? 255 : 0;
      const unsigned char b = !top ? 255 : 0;
      page.pixels.insert(page.pixels.end(), {r, g, b, 255});
    }
  }
  TextureManager& textures = TextureManager::instance();
  textures.setImage("page.png", page);
  TextureSettings nearest;
  nearest.filter = false;
  textures.setTextureSettings("page.png", nearest);
  {
    CapturedLog quiet;
    textures.uploadTextures();
  }
  Font* font = addFont(kTexturedFont, "page.png");
  ASSERT_NE(font, nullptr);
  clearFrame();
  font->drawText(100, 100, "AV", 1.0f, TEXT_LEFT | TEXT_TOP, true);

  EXPECT_EQ(pixel(104, 104), (Rgb{255, 0, 0}));      // A, top half
  EXPECT_EQ(pixel(104, 112), (Rgb{0, 0, 255}));      // A, bottom half
  EXPECT_EQ(pixel(124, 104), (Rgb{0, 255, 0}));      // V, top half
  EXPECT_EQ(pixel(124, 112), (Rgb{255, 255, 255}));  // V, bottom half
  EXPECT_EQ(pixel(118, 104), (Rgb{0, 0, 0}));        // the gap of the advance
  EXPECT_EQ(textures.boundTextureName(0), "page.png");
}

TEST_F(TextDraw, DrawingLeavesDepthOffTexturingOffAndThePerspectiveProjection) {
  Font* font = addFont(kSolidFont, "nothing.png");
  ASSERT_NE(font, nullptr);
  render::perspective();
  GLfloat perspective[16];
  glGetFloatv(GL_PROJECTION_MATRIX, perspective);

  for (const std::string text : {"AV", ""}) {
    clearFrame();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    CapturedLog log;
    font->drawText(10, 10, text, 1.0f, TEXT_LEFT, true);
    // The texture is bound even for an empty text (here it is missing, and says so).
    EXPECT_TRUE(log.contains("nothing.png")) << text;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << text;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << text;
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites) << text;
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], perspective[i]) << text << " " << i;
  }
  // The empty text drew nothing.
  EXPECT_FALSE(litBox().found);
}
