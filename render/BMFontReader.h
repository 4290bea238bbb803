#pragma once
// Reader of BMFont text descriptions (.fnt): turns the lines of a file into
// glyph records with texture coordinates and kerning pairs.
//
// What it does NOT do: open files, look at the glyph texture or draw. The
// font manager reads the lines and hands them over; the result is plain
// data that can be tested on bytes.
//
// Values are taken by position, not by the names before "=": "common" gives
// base, scaleW and scaleH in tokens 2 to 4, "char" gives id, x, y, width,
// height, xoffset, yoffset, xadvance, page and chnl in tokens 1 to 10, and
// "kerning" gives first, second and amount in tokens 1 to 3.

#include <map>
#include <string>
#include <vector>

struct Glyph {
  int id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int xoffset = 0;
  int yoffset = 0;
  int xadvance = 0;
  int page = 0;
  int chnl = 0;
  // Id of the following character -> extra advance in pixels.
  std::map<int, int> kerning;
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 0.0f;
  float vMax = 0.0f;

  // Kerning with the character that follows, 0 when none is stored.
  int kerningWith(int nextId) const {
    const auto it = kerning.find(nextId);
    return it == kerning.end() ? 0 : it->second;
  }
};

struct BMFontData {
  int base = 0;
  std::map<int, Glyph> glyphs;
};

// The integer after the first "=" of a token (the whole token when it has
// none), read as a stream reads an int: leading white space skipped, trailing
// characters ignored. Logs "FontManager::parseNumberToken() - cannot parse
// token <token>" and returns -1 when no integer can be read.
int parseNumberToken(const std::string& token);

// Interprets the (already lower-cased) lines of a description file into
// `font`, logging the "chars", "common" and "kernings" lines as it goes.
void parseBMFont(const std::vector<std::string>& lines, BMFontData& font);
