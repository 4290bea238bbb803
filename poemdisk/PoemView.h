#pragma once
// PoemView: how one poem is shown on the poem screen. The words hang in
// space in front of a camera that flies in when the poem opens and back out
// when it closes; the reader scrolls the camera down the poem, and it eases
// towards the scroll target a little every tick.
//
// The state here (scroll, fades, camera) needs no GL and is ticked by the
// poem disk every 10 ms; draw() (PoemViewDraw.cpp) renders the words with
// the font "debugfont" and a scroll bar at the right edge.

#include <map>
#include <string>
#include <vector>

#include "math/Vector3.h"
#include "script/PoemRecords.h"

struct Glyph;

class FontManager;
class TextureManager;

namespace poemdisk {

// One corner of a glyph quad of the words, in world units.
struct PoemVertex {
  float x, y, z;
  float u, v;
  float r, g, b, a;
};

// Everything the word layout needs from a font: its glyphs by id, and the
// height of a line in pixels.
struct PoemFontMetrics {
  const std::map<int, Glyph>* glyphs = nullptr;
  float textHeight = 0.0f;
};

class PoemView {
 public:
  // One pixel of the font is this many world units.
  static constexpr float kUnitsPerPixel = 0.01f;
  // How far the words start left of the centre line.
  static constexpr float kLeftEdge = -3.5f;
  // The scroll range per line of text: a poem of n lines scrolls down to
  // -(n x kScrollPerLine).
  static constexpr float kScrollPerLine = 0.25f;

  explicit PoemView(const Poem* poem);

  void startFadeIn();
  void startFadeOut();
  void scroll(float delta);
  void tick(int screenTime, float alpha);
  void draw(FontManager& fonts, TextureManager& textures);

  // The glyph quads of the poem's words (four vertices each), lines from
  // y = 0 downwards, each word in its style. Characters without a glyph are
  // skipped and do not advance.
  std::vector<PoemVertex> layoutWords(const PoemFontMetrics& font) const;

  // The same quads with only the style alpha in them (draw multiplies the
  // view's alpha in), laid out once and kept until the font, the poem text
  // or the word styles change: a long poem took seconds per frame to lay
  // out again. After editing wordStyles call invalidateLayout.
  const std::vector<PoemVertex>& wordQuads(const PoemFontMetrics& font);
  void invalidateLayout() { layoutValid_ = false; }
  // How many times the words were laid out for wordQuads.
  int layoutCount() const { return layoutCount_; }

  // The style of a word: its own, or the defaults.
  const WordStyle& styleOf(const std::string& word) const;

  float scrollPosition() const { return scroll_; }
  float scrollTarget() const { return scrollTarget_; }
  float scrollFraction() const { return scrollFraction_; }
  bool fadingIn() const { return fadingIn_; }
  bool fadingOut() const { return fadingOut_; }
  float fadeParameter() const { return fadeParameter_; }
  float alpha() const { return alpha_; }
  int screenTime() const { return screenTime_; }
  const demomath::Vector3& eye() const { return eye_; }
  const demomath::Vector3& target() const { return target_; }
  const demomath::Vector3& up() const { return up_; }
  const Poem* poem() const { return poem_; }

  std::map<std::string, WordStyle> wordStyles;

 private:
  const Poem* poem_;
  float scroll_ = 0.0f;
  float scrollTarget_ = 0.0f;
  bool fadingIn_ = false;
  bool fadingOut_ = false;
  float fadeParameter_ = 0.0f;
  int screenTime_ = 0;
  float alpha_ = 0.0f;
  float scrollFraction_ = 0.0f;
  demomath::Vector3 eye_;
  demomath::Vector3 target_;
  demomath::Vector3 up_;

  std::vector<PoemVertex> layOut(const PoemFontMetrics& font, float alpha) const;

  // The kept layout and what it was made from.
  std::vector<PoemVertex> quads_;
  bool layoutValid_ = false;
  int layoutCount_ = 0;
  const void* laidOutGlyphs_ = nullptr;
  float laidOutTextHeight_ = 0.0f;
  const void* laidOutText_ = nullptr;
  size_t laidOutLineCount_ = 0;
  size_t laidOutStyleCount_ = 0;
  // The quads with the view's alpha multiplied in, for drawing; remade
  // when the alpha or the layout changes.
  std::vector<PoemVertex> drawn_;
  float drawnAlpha_ = -1.0f;
  int drawnLayout_ = -1;
};

}  // namespace poemdisk
