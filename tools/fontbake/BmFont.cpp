/*
 * Bakes a bitmap font from a face. bake renders each character in the option range that the face
 * has, pads it and optionally adds a blurred halo. It then tries square pages of 64, 128 and so on
 * up to maxPage until packGlyphs fits them all, and collects every nonzero kerning between baked
 * glyphs. describe turns the result into BMFont text and pagePixels paints the glyph alphas at the
 * packed positions, so both need a successful bake first, and describe needs the same options.
 */
#include "BmFont.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace fontbake {

using imagekit::Mask;

// Shelf packing: glyphs go left to right in rows, and a new shelf starts below the tallest glyph
// so far once the next glyph would cross the right edge. Positions are written straight into the
// glyphs, and a failed attempt leaves partial positions that the next page size overwrites.
bool packGlyphs(std::vector<BakedGlyph>& glyphs, int pageSize, int spacing) {
  std::vector<size_t> order(glyphs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Tallest first keeps the shelves tight; the id breaks ties so the layout
  // never depends on the sort's handling of equal keys.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (glyphs[a].height != glyphs[b].height) return glyphs[a].height > glyphs[b].height;
    return glyphs[a].id < glyphs[b].id;
  });
  int x = spacing;
  int y = spacing;
  int shelfHeight = 0;
  for (size_t index : order) {
    BakedGlyph& g = glyphs[index];
    // Glyphs with no pixels, such as the space, take no page room and sit at 0,0.
    if (g.width == 0 || g.height == 0) {
      g.x = 0;
      g.y = 0;
      continue;
    }
    // A glyph too wide for one shelf can never fit. Example: page 64, spacing 2 and width 61 give
    // 65 > 64.
    if (g.width + 2 * spacing > pageSize) return false;
    // Example: page 64, spacing 2, x 40 and width 30 give 72 > 64, so the glyph moves to x 2, one
    // shelf height plus spacing lower.
    if (x + g.width + spacing > pageSize) {
      x = spacing;
      y += shelfHeight + spacing;
      shelfHeight = 0;
    }
    if (y + g.height + spacing > pageSize) return false;
    g.x = x;
    g.y = y;
    x += g.width + spacing;
    shelfHeight = std::max(shelfHeight, g.height);
  }
  return true;
}

bool bake(const imagekit::FontFace& face, const BakeOptions& options, BakedFont& out,
          std::string* error) {
  // Resetting first keeps no glyphs or kernings from an earlier bake.
  out = BakedFont{};
  out.size = face.pixelSize();
  out.lineHeight = face.lineHeight();
  out.base = face.ascender();
  // The halo margin enlarges each glyph box; the offsets below subtract it so the ink still lands
  // where the face placed it.
  const int m = options.haloMargin;
  for (int code = options.firstChar; code <= options.lastChar; ++code) {
    // Codes the face lacks are left out, so glyph ids can have gaps.
    if (!face.hasGlyph(static_cast<uint32_t>(code))) continue;
    const imagekit::GlyphImage image = face.render(static_cast<uint32_t>(code));
    BakedGlyph g;
    g.id = code;
    g.xadvance = image.advance;
    if (image.coverage.width > 0 && image.coverage.height > 0) {
      // The blur spreads coverage into the padded margin, and maximum keeps the sharp glyph
      // wherever it outweighs the scaled halo.
      Mask alpha = m > 0 ? imagekit::pad(image.coverage, m) : image.coverage;
      if (options.haloSigma > 0.0f && options.haloStrength > 0.0f) {
        Mask halo = imagekit::blur(alpha, options.haloSigma);
        for (float& v : halo.values) v *= options.haloStrength;
        alpha = imagekit::maximum(alpha, halo);
      }
      g.width = alpha.width;
      g.height = alpha.height;
      g.xoffset = image.left - m;
      // yoffset counts down from the line top. Example: base 12, bitmap top 9 and margin 2 give 12
      // - 9 - 2 = 1.
      g.yoffset = out.base - image.top - m;
      g.alpha = std::move(alpha);
    }
    out.glyphs.push_back(std::move(g));
  }
  bool placed = false;
  // The first side that fits wins. A maxPage below 64 tries no side and ends in the error.
  for (int side = 64; side <= options.maxPage; side *= 2) {
    if (packGlyphs(out.glyphs, side, options.spacing)) {
      out.pageSize = side;
      placed = true;
      break;
    }
  }
  if (!placed) {
    if (error) *error = "the glyphs do not fit on a page of " + std::to_string(options.maxPage) + " pixels";
    return false;
  }
  // Every ordered pair is queried, including a glyph with itself, so n glyphs cost n*n calls; only
  // nonzero amounts are stored.
  for (const BakedGlyph& a : out.glyphs) {
    for (const BakedGlyph& b : out.glyphs) {
      const int amount = face.kerning(static_cast<uint32_t>(a.id), static_cast<uint32_t>(b.id));
      if (amount != 0) out.kernings.push_back({a.id, b.id, amount});
    }
  }
  return true;
}

namespace {

// The attribute lets the compiler check the arguments against the printf pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...) {
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  // vsnprintf cuts anything past 511 characters and still ends the buffer with a terminator.
  vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

}  // namespace

std::string describe(const BakedFont& font, const BakeOptions& options) {
  std::string text;
  // stretchH is a percentage: xScale 0.8 gives 100 / 0.8 = 125.
  const int stretch = static_cast<int>(std::lround(100.0 / options.xScale));
  const int pad = options.haloMargin;
  text += format("info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=%d smooth=1 "
                 "aa=1 padding=%d,%d,%d,%d spacing=%d,%d outline=0\n",
                 options.faceName.c_str(), font.size, stretch, pad, pad, pad, pad, options.spacing,
                 options.spacing);
  text += format("common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 "
                 "redChnl=4 greenChnl=4 blueChnl=4\n",
                 font.lineHeight, font.base, font.pageSize, font.pageSize);
  text += format("page id=0 file=\"%s\"\n", options.pageFile.c_str());
  text += format("chars count=%d\n", static_cast<int>(font.glyphs.size()));
  for (const BakedGlyph& g : font.glyphs) {
    text += format("char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d "
                   "xadvance=%-5d page=0  chnl=15\n",
                   g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
  }
  text += format("kernings count=%d\n", static_cast<int>(font.kernings.size()));
  for (const KerningPair& k : font.kernings) {
    text += format("kerning first=%-3d second=%-3d amount=%d\n", k.first, k.second, k.amount);
  }
  return text;
}

std::vector<uint8_t> pagePixels(const BakedFont& font) {
  // The page is white with zero alpha, so only alpha carries the glyph shapes.
  imagekit::Canvas page(font.pageSize, font.pageSize, imagekit::Pixel{1.0f, 1.0f, 1.0f, 0.0f});
  // Glyphs with no pixels have an empty mask and paint nothing.
  for (const BakedGlyph& g : font.glyphs) page.raiseAlpha(g.alpha, g.x, g.y);
  return page.toRgba8();
}

}  // namespace fontbake
