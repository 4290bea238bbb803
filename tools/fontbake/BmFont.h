#pragma once
// Baking a BMFont: render every glyph of a character range, pack them onto
// one square page, and describe them in BMFont's text format ("info",
// "common", "page", "chars", "char", "kernings", "kerning" lines in the
// order and token layout BMFont itself writes).

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "FontFace.h"

namespace fontbake {

struct BakeOptions {
  int firstChar = 32;
  int lastChar = 126;
  int spacing = 2;          // empty pixels between glyphs on the page
  int haloMargin = 0;       // extra pixels around each glyph for the halo
  float haloSigma = 0.0f;   // blur radius of the halo (0: no halo)
  float haloStrength = 0.0f;
  int maxPage = 1024;       // largest page side tried
  std::string pageFile;     // file name written into the "page" line
  std::string faceName;     // the name written into the "info" line
  float xScale = 1.0f;      // horizontal squeeze the face was opened with
};

struct BakedGlyph {
  int id = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int xoffset = 0;
  int yoffset = 0;
  int xadvance = 0;
  imagekit::Mask alpha;
};

struct KerningPair {
  int first = 0;
  int second = 0;
  int amount = 0;
};

struct BakedFont {
  int size = 0;
  int lineHeight = 0;
  int base = 0;
  int pageSize = 0;  // the page is pageSize x pageSize pixels
  std::vector<BakedGlyph> glyphs;  // in id order
  std::vector<KerningPair> kernings;
};

// Renders and packs the glyphs. Returns false and fills `error` when the
// glyphs do not fit on a page of at most maxPage pixels.
bool bake(const imagekit::FontFace& face, const BakeOptions& options, BakedFont& out,
          std::string* error);

// Places glyph rectangles on a square page of the given side, tallest
// first, in shelves. Returns false when they do not fit.
bool packGlyphs(std::vector<BakedGlyph>& glyphs, int pageSize, int spacing);

// The BMFont text description.
std::string describe(const BakedFont& font, const BakeOptions& options);

// The page: white everywhere, glyph coverage in alpha.
std::vector<uint8_t> pagePixels(const BakedFont& font);

}  // namespace fontbake
