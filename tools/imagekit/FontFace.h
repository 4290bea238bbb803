#pragma once
// One outline font at one pixel size, rendered through FreeType with light
// hinting. An optional horizontal scale narrows the face (a condensed cut of
// a regular font); advances, bitmaps and kerning are all scaled by it.
//
// What it does NOT do: shaping, ligatures or right-to-left text. Text is a
// byte string of single-byte characters, one glyph per byte.

#include <cstdint>
#include <string>

#include "Canvas.h"

namespace imagekit {

struct GlyphImage {
  int left = 0;     // from the pen position to the bitmap's left edge
  int top = 0;      // from the baseline up to the bitmap's top edge
  int advance = 0;  // pen movement, whole pixels
  Mask coverage;    // width x height coverage, 0..1
};

class FontFace {
 public:
  FontFace() = default;
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Opens the font file at the pixel size (the em height). Returns false and
  // fills `error` when FreeType cannot read it.
  bool open(const std::string& path, int pixelSize, float xScale, std::string* error);

  bool hasGlyph(uint32_t code) const;
  GlyphImage render(uint32_t code) const;
  // The kerning adjustment between two characters in whole pixels (negative
  // pulls them together), 0 when the font has none for the pair.
  int kerning(uint32_t left, uint32_t right) const;

  int ascender() const { return ascender_; }
  int descender() const { return descender_; }  // negative below the baseline
  int lineHeight() const { return lineHeight_; }
  int pixelSize() const { return pixelSize_; }
  std::string familyName() const;
  bool bold() const;

  // Width of a line in pixels with kerning and `tracking` extra pixels
  // between letters.
  int textWidth(const std::string& text, int tracking = 0) const;
  // Renders a line into a mask just wide enough for it, `ascender` pixels
  // above the baseline and `-descender` below.
  Mask renderText(const std::string& text, int tracking = 0) const;

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  float xScale_ = 1.0f;
  int pixelSize_ = 0;
  int ascender_ = 0;
  int descender_ = 0;
  int lineHeight_ = 0;
};

}  // namespace imagekit
