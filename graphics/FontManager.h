#pragma once
// FontManager and Font: bitmap fonts described by BMFont text files whose
// glyph page is a texture of the texture manager.

#include <map>
#include <memory>
#include <string>

constexpr int TEXT_LEFT = 0x02;
constexpr int TEXT_RIGHT = 0x04;
constexpr int TEXT_TOP = 0x08;
constexpr int TEXT_BOTTOM = 0x10;
constexpr int TEXT_HCENTER = 0x20;
constexpr int TEXT_VCENTER = 0x40;

class Font {
 public:
  void drawText(float x, float y, const std::string& text, float size, int flags, bool pixelSpace);
  float textWidth(const std::string& text) const;
  float textHeight() const;
  void setScale(float scale) { scale_ = scale; }
  float getScale() const { return scale_; }

 private:
  int base_ = 0;
  float scale_ = 1.0f;
};

class FontManager {
 public:
  static FontManager& instance();
  void clearFonts();
  void addFont(const std::string& name, const std::string& descriptionPath, const std::string& textureName);
  Font* getFont(const std::string& name);

 private:
  std::map<std::string, std::unique_ptr<Font>> fonts_;
};
