/*
 * Wraps FreeType to open a font at a pixel size with a horizontal squeeze, render single
 * characters into coverage masks, and measure or render byte strings. open must succeed first; the
 * query methods check for a loaded face and give empty or zero results without one. The library
 * and face are kept as opaque pointers and released in the destructor, face before library.
 * renderText uses textWidth, render and kerning, so measured width, glyph placement and kerning
 * agree.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace imagekit {

namespace {

// Turns the opaque stored pointer back into a FreeType face.
FT_Face asFace(void* face) { return static_cast<FT_Face>(face); }

// 26.6 fixed point to whole pixels, halves rounded away from zero.
int roundPixels(double value26dot6) { return static_cast<int>(std::lround(value26dot6 / 64.0)); }

// Light hinting, and no embedded bitmaps, so glyphs always come from the outlines.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

}  // namespace

FontFace::~FontFace() {
  if (face_) FT_Done_Face(asFace(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// On failure the handles already created stay in the members, so the destructor still releases
// them.
bool FontFace::open(const std::string& path, int pixelSize, float xScale, std::string* error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    if (error) *error = "FreeType could not start";
    return false;
  }
  library_ = library;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    if (error) *error = "cannot read font " + path;
    return false;
  }
  face_ = face;
  // A width of 0 tells FreeType to use the height for both.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
    if (error) *error = "font " + path + " cannot be scaled";
    return false;
  }
  xScale_ = xScale;
  pixelSize_ = pixelSize;
  FT_Matrix matrix;
  // Converts to 16.16 fixed point: 0.8 gives 52429. The matrix squeezes glyph shapes and advances
  // as they load.
  matrix.xx = static_cast<FT_Fixed>(std::lround(xScale * 65536.0));
  matrix.xy = 0;
  matrix.yx = 0;
  matrix.yy = 0x10000;
  FT_Set_Transform(face, &matrix, nullptr);
  // The metrics are 26.6 fixed point: 768 becomes 12 pixels.
  ascender_ = roundPixels(static_cast<double>(face->size->metrics.ascender));
  descender_ = roundPixels(static_cast<double>(face->size->metrics.descender));
  lineHeight_ = roundPixels(static_cast<double>(face->size->metrics.height));
  return true;
}

bool FontFace::hasGlyph(uint32_t code) const {
  return face_ && FT_Get_Char_Index(asFace(face_), code) != 0;
}

GlyphImage FontFace::render(uint32_t code) const {
  GlyphImage out;
  FT_Face face = asFace(face_);
  // A load failure returns an empty image with zero advance.
  if (!face || FT_Load_Char(face, code, kLoadFlags | FT_LOAD_RENDER) != 0) return out;
  const FT_GlyphSlot slot = face->glyph;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  // The advance is taken after the transform, so it already includes the squeeze.
  out.advance = roundPixels(static_cast<double>(slot->advance.x));
  const FT_Bitmap& bitmap = slot->bitmap;
  out.coverage = Mask(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    // pitch is the byte length of a row and may exceed the width.
    const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      out.coverage.at(static_cast<int>(x), static_cast<int>(y)) = row[x] / 255.0f;
    }
  }
  return out;
}

int FontFace::kerning(uint32_t left, uint32_t right) const {
  FT_Face face = asFace(face_);
  if (!face || !FT_HAS_KERNING(face)) return 0;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                     FT_KERNING_UNFITTED, &delta) != 0) {
    return 0;
  }
  // Kerning is not transformed by FreeType, so the squeeze is applied here before rounding.
  return roundPixels(static_cast<double>(delta.x) * xScale_);
}

std::string FontFace::familyName() const {
  FT_Face face = asFace(face_);
  return face && face->family_name ? face->family_name : "";
}

bool FontFace::bold() const {
  FT_Face face = asFace(face_);
  return face && (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

// Adds up the rounded advances, plus kerning and tracking between neighbours only. Each byte is
// one character code, and characters that fail to load add nothing.
int FontFace::textWidth(const std::string& text, int tracking) const {
  int pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t code = static_cast<unsigned char>(text[i]);
    FT_Face face = asFace(face_);
    if (!face || FT_Load_Char(face, code, kLoadFlags) != 0) continue;
    pen += roundPixels(static_cast<double>(face->glyph->advance.x));
    if (i + 1 < text.size()) {
      pen += kerning(code, static_cast<unsigned char>(text[i + 1])) + tracking;
    }
  }
  return pen;
}

Mask FontFace::renderText(const std::string& text, int tracking) const {
  // A glyph may reach past its advance on either side (italic overhangs, the
  // left bearing of the first letter): leave room for it.
  const int slack = pixelSize_ / 2 + 2;
  // Slack goes on both sides: pixel size 16 gives 10 pixels each.
  const int width = textWidth(text, tracking) + 2 * slack;
  // The descender is negative, so this spans from the ascender line to the descender line.
  const int height = ascender_ - descender_;
  Mask out(width, height);
  int pen = slack;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t code = static_cast<unsigned char>(text[i]);
    const GlyphImage glyph = render(code);
    const int ox = pen + glyph.left;
    // Places the bitmap so its top sits glyph.top rows below the ascender line, which puts every
    // glyph on the same baseline.
    const int oy = ascender_ - glyph.top;
    for (int y = 0; y < glyph.coverage.height; ++y) {
      for (int x = 0; x < glyph.coverage.width; ++x) {
        const int tx = ox + x;
        const int ty = oy + y;
        if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
        float& v = out.at(tx, ty);
        // Overlapping coverage adds up but stops at 1.
        v = std::min(1.0f, v + glyph.coverage.get(x, y));
      }
    }
    pen += glyph.advance;
    if (i + 1 < text.size()) pen += kerning(code, static_cast<unsigned char>(text[i + 1])) + tracking;
  }
  // Trim the slack back off where nothing was drawn.
  int first = width;
  // The scan finds the first and last columns that hold any ink.
  int last = -1;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (out.get(x, y) > 0.0f) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  // Text with no ink, such as spaces only, gives zero width with the height kept.
  if (last < first) return Mask(0, height);
  Mask trimmed(last - first + 1, height);
  for (int y = 0; y < height; ++y) {
    for (int x = first; x <= last; ++x) trimmed.at(x - first, y) = out.get(x, y);
  }
  return trimmed;
}

}  // namespace imagekit
