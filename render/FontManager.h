#pragma once
// FontManager and Font: bitmap fonts described by BMFont text files whose
// glyph page is a texture of the texture manager.
//
// A Font measures and draws one line of text as textured quads: per-pair
// kerning, a font-wide scale, a per-call size factor and alignment flags,
// optionally in the window's pixel space (origin top left, y down).
//
// What it does NOT do: wrap lines, use more than one texture page, or load
// the glyph texture itself (the texture manager does, like any picture).
//
// Bytes of the text are glyph ids as signed chars, so bytes 0x80..0xFF give
// negative ids and match no glyph of an ordinary font; characters without a
// glyph draw nothing and add no advance.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/BMFontReader.h"

constexpr int TEXT_LEFT = 0x02;
constexpr int TEXT_RIGHT = 0x04;
constexpr int TEXT_TOP = 0x08;
constexpr int TEXT_BOTTOM = 0x10;
constexpr int TEXT_HCENTER = 0x20;
constexpr int TEXT_VCENTER = 0x40;

// One glyph rectangle as drawText emits it: corners and texture coordinates.
struct GlyphQuad {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};

class Font {
 public:
  Font() = default;
  Font(std::string name, std::string textureName, BMFontData data);

  void drawText(float x, float y, const std::string& text, float size, int flags, bool pixelSpace);
  // Width at the font's scale: advances plus kerning with the next character.
  float textWidth(const std::string& text) const;
  // scale x base.
  float textHeight() const;
  void setScale(float scale) { scale_ = scale; }
  float getScale() const { return scale_; }

  // The quads drawText emits for a start point, after alignment. Alignment
  // uses the width and height at the font's scale; the size factor only
  // scales the glyphs and their advances.
  std::vector<GlyphQuad> layoutText(float x, float y, const std::string& text, float size,
                                    int flags) const;

  const std::string& name() const { return name_; }
  const std::string& textureName() const { return textureName_; }
  int base() const { return base_; }
  const std::map<int, Glyph>& glyphs() const { return glyphs_; }

 private:
  // The glyph of a text byte, taken as a signed char; null when there is none.
  const Glyph* glyphOf(char c) const;

  int base_ = 0;
  float scale_ = 1.0f;
  std::string name_;
  std::string textureName_;
  std::map<int, Glyph> glyphs_;
};

class FontManager {
 public:
  static FontManager& instance();
  void clearFonts();
  // Reads a description file and stores the font under the name, replacing
  // any font of that name. An unreadable file is logged and stores nothing.
  void addFont(const std::string& name, const std::string& descriptionPath, const std::string& textureName);
  // The font, or null after logging "Cannot find font <name>!".
  Font* getFont(const std::string& name);

  static int parseNumberToken(const std::string& token) { return ::parseNumberToken(token); }

 private:
  std::map<std::string, std::unique_ptr<Font>> fonts_;
};
