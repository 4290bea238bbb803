// The baked fonts as the engine reads them: every registered description
// parses, names the glyph page the engine binds, covers printable ASCII
// within its page, and carries kerning.

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "render/FontManager.h"
#include "scenes/Verses.h"
#include "base/Log.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

struct Registration {
  const char* font;
  const char* description;
  const char* texture;
};

// The fonts the program registers at start-up.
const std::vector<Registration> kFonts = {
    {"debugfont", "data/fonts/testi.fnt", "testi_0.png"},
    {"guifont", "data/fonts/testi.fnt", "testi_0.png"},
    {"tailue", "data/fonts/tailue.fnt", "tailue.png"},
    {"din", "data/fonts/din.fnt", "din.png"},
};

// The value after "=" of a named token of the first line starting with `key`.
int headerValue(const std::string& description, const std::string& key, const std::string& name) {
  std::istringstream lines(description);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line);
    std::string token;
    tokens >> token;
    if (token != key) continue;
    while (tokens >> token) {
      if (token.compare(0, name.size() + 1, name + "=") == 0) return std::stoi(token.substr(name.size() + 1));
    }
  }
  return -1;
}

class FontData : public ::testing::Test {
 protected:
  void SetUp() override {
    logging::redirect(&log);
    FontManager::instance().clearFonts();
    WorkingDirectory here(datatest::sourceDir());
    for (const Registration& r : kFonts) FontManager::instance().addFont(r.font, r.description, r.texture);
  }
  void TearDown() override {
    FontManager::instance().clearFonts();
    logging::redirect(nullptr);
  }
  std::ostringstream log;
};

TEST_F(FontData, EveryRegisteredFontParsesWithoutComplaint) {
  EXPECT_EQ(log.str().find("cannot parse"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("Could not open"), std::string::npos) << log.str();
  for (const Registration& r : kFonts) EXPECT_NE(FontManager::instance().getFont(r.font), nullptr) << r.font;
}

TEST_F(FontData, GlyphsCoverPrintableAsciiInsideTheirPage) {
  for (const Registration& r : kFonts) {
    SCOPED_TRACE(r.font);
    const std::string description = readFile(datatest::sourceDir() / r.description);
    // The page line names the picture the engine binds for this font, and
    // that picture is where the engine looks for pictures.
    EXPECT_NE(description.find("page id=0 file=\"" + std::string(r.texture) + "\""), std::string::npos);
    int width = 0, height = 0;
    ASSERT_TRUE(datatest::pngSize(datatest::dataDir() / "graphics" / r.texture, width, height));
    EXPECT_EQ(headerValue(description, "common", "scaleW"), width);
    EXPECT_EQ(headerValue(description, "common", "scaleH"), height);

    const Font* font = FontManager::instance().getFont(r.font);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->base(), 0);
    for (int id = 32; id <= 126; ++id) {
      const auto it = font->glyphs().find(id);
      ASSERT_NE(it, font->glyphs().end()) << "no glyph for character " << id;
      const Glyph& g = it->second;
      EXPECT_GT(g.xadvance, 0) << id;
      EXPECT_GE(g.x, 0) << id;
      EXPECT_GE(g.y, 0) << id;
      EXPECT_LE(g.x + g.width, width) << id;
      EXPECT_LE(g.y + g.height, height) << id;
      if (id != ' ') {
        EXPECT_GT(g.width * g.height, 0) << id;
      }
    }
  }
}

TEST_F(FontData, KerningPairsTightenTheirLetters) {
  for (const char* name : {"debugfont", "din"}) {
    const Font* font = FontManager::instance().getFont(name);
    ASSERT_NE(font, nullptr);
    const float apart = font->textWidth("A") + font->textWidth("V");
    EXPECT_LT(font->textWidth("AV"), apart) << name;
  }
}

TEST_F(FontData, VerseLinesFitA1024PixelWindowAtHalfSize) {
  // The verses are drawn upper-cased with "din" at size factor 0.5, in
  // window pixels from their x; a letter without a glyph would silently
  // vanish from the line.
  const Font* din = FontManager::instance().getFont("din");
  ASSERT_NE(din, nullptr);
  ASSERT_FALSE(scenes::verseLines().empty());
  for (const scenes::VerseLine& line : scenes::verseLines()) {
    std::string upper = line.text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char c : upper) {
      EXPECT_NE(din->glyphs().find(static_cast<signed char>(c)), din->glyphs().end())
          << "no glyph for '" << c << "' in: " << upper;
    }
    EXPECT_LE(line.x + din->textWidth(upper) * 0.5f, 1024.0f) << upper;
  }
}

}  // namespace
