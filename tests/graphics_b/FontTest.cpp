// Fonts without a GL context: the description reader, measuring and the
// quad layout that drawing emits.

#include <gtest/gtest.h>

#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "render/BMFontReader.h"
#include "render/FontManager.h"

namespace {

// A small font as BMFont writes it: "A" and "V" with one kerning pair, on a
// 128 x 64 page so texture coordinates differ in u and v.
const std::vector<std::string> kFontLines = {
    "info face=\"test\" size=32 bold=0",
    "common lineheight=32 base=26 scalew=128 scaleh=64 pages=1 packed=0",
    "page id=0 file=\"testi_0.png\"",
    "chars count=2",
    "char id=65 x=10 y=20 width=12 height=16 xoffset=1 yoffset=2 xadvance=14 page=0 chnl=15",
    "char id=86 x=30 y=0 width=12 height=16 xoffset=0 yoffset=3 xadvance=13 page=0 chnl=15",
    "kernings count=1",
    "kerning first=65 second=86 amount=-2",
};

Font makeFont(std::vector<std::string> extra = {}) {
  std::vector<std::string> lines = kFontLines;
  lines.insert(lines.end(), extra.begin(), extra.end());
  BMFontData data;
  parseBMFont(lines, data);
  return Font("test", "testi_0.png", std::move(data));
}

}  // namespace

TEST(ParseNumberToken, ReadsTheIntegerAfterTheFirstEqualsSign) {
  struct Case {
    const char* token;
    int expected;
    bool logged;
  };
  const Case cases[] = {
      {"id=65", 65, false},
      {"xoffset=-3", -3, false},
      {"42", 42, false},          // no "=": the whole token
      {"page=7abc", 7, false},    // trailing characters ignored
      {"first=+9", 9, false},
      {"face=\"arial\"", -1, true},
      {"width=", -1, true},
      {"a=b=3", -1, true},        // only the first "=" splits
      {"x=99999999999", -1, true},  // outside 32 bits
      {"=", -1, true},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    EXPECT_EQ(parseNumberToken(c.token), c.expected) << c.token;
    EXPECT_EQ(log.contains(std::string("FontManager::parseNumberToken() - cannot parse token ") + c.token),
              c.logged)
        << c.token;
  }
}

TEST(BMFontReader, ReadsBaseGlyphsTextureCoordinatesAndKerning) {
  CapturedLog log;
  BMFontData data;
  parseBMFont(kFontLines, data);

  EXPECT_EQ(data.base, 26);
  ASSERT_EQ(data.glyphs.size(), 2u);
  const Glyph& a = data.glyphs.at(65);
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.yoffset, 2);
  EXPECT_EQ(a.xadvance, 14);
  EXPECT_EQ(a.chnl, 15);
  EXPECT_FLOAT_EQ(a.uMin, 10.0f / 128.0f);
  EXPECT_FLOAT_EQ(a.vMin, 20.0f / 64.0f);
  EXPECT_FLOAT_EQ(a.uMax, 22.0f / 128.0f);
  EXPECT_FLOAT_EQ(a.vMax, 36.0f / 64.0f);
  EXPECT_EQ(a.kerningWith(86), -2);
  EXPECT_EQ(a.kerningWith(65), 0);

  EXPECT_TRUE(log.contains("  font dimensions: 128x64\n"));
  EXPECT_TRUE(log.contains("  font has 2 chars\n\n"));
  EXPECT_TRUE(log.contains("  font has 1 kerning pairs\n\n"));
}

TEST(BMFontReader, GlyphsBeforeAnyCommonLineUseA256Page) {
  BMFontData data;
  parseBMFont({"char id=33 x=64 y=128 width=32 height=64 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0"}, data);
  const Glyph& g = data.glyphs.at(33);
  EXPECT_FLOAT_EQ(g.uMin, 0.25f);
  EXPECT_FLOAT_EQ(g.vMin, 0.5f);
  EXPECT_FLOAT_EQ(g.uMax, 0.375f);
  EXPECT_FLOAT_EQ(g.vMax, 0.75f);
}

TEST(BMFontReader, BadLinesAreLoggedAndNeverStopTheRead) {
  CapturedLog log;
  const Font font = makeFont({
      // Garbage values become -1, one message per bad token.
      "char id=66 x=abc y=1 width=zz height=2 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=0",
      // Cut short: nothing stored, the line is reported.
      "char id=67 x=1 y=2",
      // The first glyph of this pair does not exist: ignored, nothing created.
      "kerning first=90 second=65 amount=3",
      // A pair without its amount.
      "kerning first=65 second=66",
      "common lineheight=32",
      "chars",
      "",
      "   ",
      "unknownline a=1",
  });
  const auto& glyphs = font.glyphs();
  ASSERT_EQ(glyphs.count(66), 1u);
  EXPECT_EQ(glyphs.at(66).x, -1);
  EXPECT_EQ(glyphs.at(66).width, -1);
  EXPECT_EQ(glyphs.at(66).y, 1);
  EXPECT_EQ(log.occurrences("cannot parse token x=abc"), 1);
  EXPECT_EQ(log.occurrences("cannot parse token width=zz"), 1);
  EXPECT_EQ(glyphs.count(67), 0u);
  EXPECT_EQ(glyphs.count(90), 0u);
  EXPECT_EQ(glyphs.at(65).kerning.size(), 1u);
  EXPECT_EQ(font.base(), 26);  // the short common line changed nothing
  EXPECT_TRUE(log.contains("  font line has too few values: char id=67 x=1 y=2"));
  EXPECT_TRUE(log.contains("  font line has too few values: kerning first=65 second=66"));
  EXPECT_TRUE(log.contains("  font line has too few values: common lineheight=32"));
  EXPECT_TRUE(log.contains("  font line has too few values: chars"));
}

TEST(BMFontReader, ALaterCharLineReplacesTheGlyph) {
  const Font font = makeFont({"char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=99 page=0 chnl=0"});
  EXPECT_EQ(font.glyphs().at(65).xadvance, 99);
}

TEST(FontMeasure, KerningMakesAVTwoPixelsNarrower) {
  Font font = makeFont();
  EXPECT_FLOAT_EQ(font.textWidth("A"), 14.0f);
  EXPECT_FLOAT_EQ(font.textWidth("AV"), 14.0f + 13.0f - 2.0f);
  EXPECT_FLOAT_EQ(font.textWidth("VA"), 13.0f + 14.0f);  // pairs are ordered
  EXPECT_FLOAT_EQ(font.textHeight(), 26.0f);
  font.setScale(2.0f);
  EXPECT_FLOAT_EQ(font.textWidth("AV"), 50.0f);
  EXPECT_FLOAT_EQ(font.textHeight(), 52.0f);
  EXPECT_FLOAT_EQ(font.textWidth(""), 0.0f);
}

TEST(FontMeasure, BytesAboveAsciiAreSignedIdsAndMissingGlyphsAreSkipped) {
  // Byte 0xC1 is id -63; a glyph stored as 193 never matches it.
  const Font font = makeFont({
      "char id=193 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=100 page=0 chnl=0",
  });
  EXPECT_FLOAT_EQ(font.textWidth("A\xC1V"), 27.0f);  // no kerning across the skipped byte
  EXPECT_EQ(font.layoutText(0, 0, "A\xC1V", 1.0f, 0).size(), 2u);
  EXPECT_FLOAT_EQ(font.textWidth("A?V"), 27.0f);

  const Font negative = makeFont({
      "char id=-63 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=100 page=0 chnl=0",
  });
  EXPECT_FLOAT_EQ(negative.textWidth("\xC1"), 100.0f);
}

TEST(FontLayout, AlignmentMovesTheStartPointByTheTextSizeAtScaleOne) {
  // "AV" is 25 wide and the base is 26; "A" has offsets (1, 2).
  struct Case {
    int flags;
    float size;
    float x0, y0;     // first quad's top-left corner
    float secondX0;   // second quad's left edge
  };
  const Case cases[] = {
      {TEXT_LEFT | TEXT_TOP, 1.0f, 101.0f, 52.0f, 112.0f},
      {TEXT_RIGHT, 1.0f, 76.0f, 52.0f, 87.0f},
      {TEXT_HCENTER, 1.0f, 88.5f, 52.0f, 99.5f},
      {TEXT_BOTTOM, 1.0f, 101.0f, 26.0f, 112.0f},
      {TEXT_VCENTER, 1.0f, 101.0f, 39.0f, 112.0f},
      // The size factor scales glyphs and advances but not the alignment.
      {TEXT_HCENTER | TEXT_VCENTER, 2.0f, 89.5f, 41.0f, 111.5f},
      {TEXT_VCENTER | TEXT_LEFT, 1.0f, 101.0f, 39.0f, 112.0f},
  };
  const Font font = makeFont();
  for (const Case& c : cases) {
    const auto quads = font.layoutText(100.0f, 50.0f, "AV", c.size, c.flags);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].x0, c.x0) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(quads[0].y0, c.y0) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(quads[0].x1, c.x0 + 12.0f * c.size) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(quads[0].y1, c.y0 + 16.0f * c.size) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(quads[1].x0, c.secondX0) << "flags " << c.flags;
  }
}

TEST(FontLayout, QuadsCarryTheGlyphTextureRectangle) {
  const auto quads = makeFont().layoutText(0, 0, "V", 1.0f, 0);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].u0, 30.0f / 128.0f);
  EXPECT_FLOAT_EQ(quads[0].u1, 42.0f / 128.0f);
  EXPECT_FLOAT_EQ(quads[0].v0, 0.0f);
  EXPECT_FLOAT_EQ(quads[0].v1, 16.0f / 64.0f);
  EXPECT_TRUE(makeFont().layoutText(0, 0, "", 1.0f, 0).empty());
}

TEST(FontManagerFiles, AddFontReadsTheFileLowerCasedAndGetFontFindsIt) {
  TempFolder folder;
  folder.write("fonts/Mixed.fnt",
               "Common lineHeight=32 Base=20 scaleW=256 scaleH=256\n"
               "Char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=0\n");
  CapturedLog log;
  FontManager& fonts = FontManager::instance();
  fonts.clearFonts();
  const std::string path = (folder.path() / "fonts" / "mixed.fnt").string();
  fonts.addFont("gui", path, "gui.png");
  EXPECT_TRUE(log.contains("adding font = gui description file = " + path + " texture name = gui.png\n"));
  Font* font = fonts.getFont("gui");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->base(), 20);
  EXPECT_EQ(font->textureName(), "gui.png");
  EXPECT_FLOAT_EQ(font->textWidth("A"), 9.0f);

  // Adding under the same name replaces the font.
  fonts.addFont("gui", path, "other.png");
  EXPECT_EQ(fonts.getFont("gui")->textureName(), "other.png");
  fonts.clearFonts();
}

TEST(FontManagerFiles, AMissingDescriptionStoresNothing) {
  CapturedLog log;
  FontManager& fonts = FontManager::instance();
  fonts.clearFonts();
  fonts.addFont("din", "/nonexistent/din.fnt", "din.png");
  EXPECT_TRUE(log.contains("Could not open file /nonexistent/din.fnt for reading"));
  EXPECT_TRUE(log.contains("cannot open font description /nonexistent/din.fnt\n"));
  EXPECT_EQ(fonts.getFont("din"), nullptr);
  EXPECT_EQ(fonts.getFont("din"), nullptr);
  // A failed lookup creates no entry, so it is reported each time.
  EXPECT_EQ(log.occurrences("Cannot find font din!\n"), 2);
}
