/*
 * Keeps one poem's camera, scroll and fade state and lays out its words as textured quads. tick
 * eases the scroll towards its target and moves the camera back along z during a fade. layOut
 * turns lines into glyph quads using a font's metrics and the word styles. wordQuads keeps the
 * result, keyed on the glyph map and line storage addresses, the text height, the line count and
 * the style count, and draw multiplies the view's alpha into a copy.
 */
#include "poemdisk/PoemView.h"

#include <algorithm>
#include <cmath>

#include "render/BMFontReader.h"

namespace poemdisk {

namespace {

const demomath::Vector3 kEyeBase(0.0f, -2.0f, 10.0f);
const demomath::Vector3 kTargetBase(0.0f, -1.5f, 0.0f);
const demomath::Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kPi = 3.141592f;
// How far the camera stands back at the start of a fade-in and at the end of
// a fade-out.
constexpr float kFlyDistance = 4.0f;
// A fade ends once the parameter passes 1, a little over 100 ticks; at the disk's 10 ms tick that
// is about one second.
constexpr float kFadeStep = 0.01f;
constexpr float kLineSpacing = 1.1f;

// Words without a style get this object by reference, so it must outlive every view.
const WordStyle kDefaultStyle;

// Splits on the six ASCII whitespace characters. Runs of them yield no empty words, and the vector
// is cleared first so it can be reused line after line.
void splitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
}

}  // namespace

// The view works on its own copy of the styles; a null poem leaves them empty.
PoemView::PoemView(const Poem* poem) : poem_(poem), eye_(kEyeBase), target_(kTargetBase), up_(kUp) {
  if (poem_) wordStyles = poem_->wordStyles;
}

// A call while already fading in does nothing. Otherwise it cancels a fade-out and starts the
// parameter from 0.
void PoemView::startFadeIn() {
  if (fadingIn_) return;
  fadingIn_ = true;
  fadeParameter_ = 0.0f;
  fadingOut_ = false;
}

// Mirror of startFadeIn: it cancels a fade-in and restarts the parameter.
void PoemView::startFadeOut() {
  if (fadingOut_) return;
  fadingIn_ = false;
  fadeParameter_ = 0.0f;
  fadingOut_ = true;
}

// The target is taken from the eased position, not the old target, and clamped to the poem's
// range. Example: 20 lines gives a bottom of -5; at -4.8 a delta of -0.5 gives -5.3, which is
// clamped to -5 with a fraction of 1.
void PoemView::scroll(float delta) {
  const size_t lines = poem_ ? poem_->lines.size() : 0;
  const float bottom = -(static_cast<float>(lines) * kScrollPerLine);
  scrollTarget_ = std::clamp(scroll_ + delta, bottom, 0.0f);
  // A poem without lines cannot scroll; its bar stays at the top.
  scrollFraction_ = bottom < 0.0f ? std::fabs(scrollTarget_ / bottom) : 0.0f;
}

void PoemView::tick(int screenTime, float alpha) {
  alpha_ = alpha;
  screenTime_ = screenTime;
  // Each tick covers 5% of the remaining distance. Example: target -5 from 0 moves to -0.25, then
  // to about -0.49.
  scroll_ = scrollTarget_ * 0.05f + scroll_ * 0.95f;

  float distance = 0.0f;
  if (fadingIn_) {
    fadeParameter_ += kFadeStep;
    // The distance falls from 4 to 0 along a quarter sine. At parameter 0.5 it is 4 - 0.707 × 4 ≈
    // 1.17.
    distance = kFlyDistance - std::sin(fadeParameter_ * kPi / 2.0f) * kFlyDistance;
    if (fadeParameter_ > 1.0f) fadingIn_ = false;
  } else if (fadingOut_) {
    fadeParameter_ += kFadeStep;
    distance = std::sin(fadeParameter_ * kPi / 2.0f) * kFlyDistance;
    if (fadeParameter_ > 1.0f) fadingOut_ = false;
  }
  // Eye and target move together, so scrolling and flying never change the view direction.
  const demomath::Vector3 offset(0.0f, scroll_, distance);
  eye_ = kEyeBase + offset;
  target_ = kTargetBase + offset;
  up_ = kUp;
}

// The lookup uses the exact word text, so "rose," and "rose" can have different styles.
const WordStyle& PoemView::styleOf(const std::string& word) const {
  const auto it = wordStyles.find(word);
  return it == wordStyles.end() ? kDefaultStyle : it->second;
}

// Lays out afresh at the current alpha every call, bypassing the kept layout.
std::vector<PoemVertex> PoemView::layoutWords(const PoemFontMetrics& font) const { return layOut(font, alpha_); }

// The key holds addresses and counts only, so an edit that keeps them all the same is not noticed
// here.
const std::vector<PoemVertex>& PoemView::wordQuads(const PoemFontMetrics& font) {
  const void* text = poem_ ? static_cast<const void*>(poem_->lines.data()) : nullptr;
  const size_t lineCount = poem_ ? poem_->lines.size() : 0;
  const bool same = layoutValid_ && laidOutGlyphs_ == font.glyphs && laidOutTextHeight_ == font.textHeight &&
                    laidOutText_ == text && laidOutLineCount_ == lineCount &&
                    laidOutStyleCount_ == wordStyles.size();
  if (!same) {
    // Laid out at alpha 1, so the quads carry only the style alpha. The count bump tells draw its
    // alpha-multiplied copy is stale.
    quads_ = layOut(font, 1.0f);
    layoutValid_ = true;
    ++layoutCount_;
    laidOutGlyphs_ = font.glyphs;
    laidOutTextHeight_ = font.textHeight;
    laidOutText_ = text;
    laidOutLineCount_ = lineCount;
    laidOutStyleCount_ = wordStyles.size();
  }
  return quads_;
}

std::vector<PoemVertex> PoemView::layOut(const PoemFontMetrics& font, float alpha) const {
  std::vector<PoemVertex> out;
  if (!poem_ || !font.glyphs) return out;
  const std::map<int, Glyph>& glyphs = *font.glyphs;
  const auto glyphOf = [&glyphs](char c) -> const Glyph* {
    // Glyph ids are looked up through signed char, so bytes above 127 look up negative ids.
    const auto it = glyphs.find(static_cast<signed char>(c));
    return it == glyphs.end() ? nullptr : &it->second;
  };
  const Glyph* space = glyphOf(' ');
  // Without a space glyph the words of a line run together.
  const float spaceAdvance = space ? static_cast<float>(space->xadvance) * kUnitsPerPixel : 0.0f;
  const float k = kUnitsPerPixel;

  std::vector<std::string> words;
  float y = 0.0f;
  for (const std::string& line : poem_->lines) {
    splitWords(line, words);
    float x = kLeftEdge;
    for (const std::string& word : words) {
      const WordStyle& style = styleOf(word);
      const float z = style.z;
      const float r = style.color[0], g = style.color[1], b = style.color[2];
      const float a = alpha * style.alpha;
      for (char c : word) {
        const Glyph* glyph = glyphOf(c);
        if (!glyph) continue;
        const float left = glyph->xoffset * k;
        const float right = (glyph->xoffset + glyph->width) * k;
        // Font offsets count pixels downwards while world y rises, hence the negation.
        const float top = -glyph->yoffset * k;
        const float bottom = -(glyph->yoffset + glyph->height) * k;
        // Corners go top-left, top-right, bottom-right, bottom-left, matching the u/v minimum and
        // maximum.
        out.push_back({x + left, y + top, z, glyph->uMin, glyph->vMin, r, g, b, a});
        out.push_back({x + right, y + top, z, glyph->uMax, glyph->vMin, r, g, b, a});
        out.push_back({x + right, y + bottom, z, glyph->uMax, glyph->vMax, r, g, b, a});
        out.push_back({x + left, y + bottom, z, glyph->uMin, glyph->vMax, r, g, b, a});
        x += glyph->xadvance * k;
      }
      x += spaceAdvance;
    }
    // Each line, even an empty one, moves down textHeight × 0.01 × 1.1. Example: 32 pixels gives
    // 0.352 units.
    y -= font.textHeight * k * kLineSpacing;
  }
  return out;
}

}  // namespace poemdisk
