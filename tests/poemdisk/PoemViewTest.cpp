// The poem view without GL: scroll limits and easing, the camera's flight in
// and out, and the glyph quads of the words with their styles.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render/BMFontReader.h"
#include "poemdisk/PoemView.h"

namespace {

using poemdisk::PoemFontMetrics;
using poemdisk::PoemVertex;
using poemdisk::PoemView;

Poem poemOfLines(int count) {
  Poem poem;
  poem.title = "lines";
  for (int i = 0; i < count; ++i) poem.lines.push_back("line " + std::to_string(i));
  return poem;
}

TEST(PoemViewScroll, StopsAtTheTopAndAtAQuarterUnitPerLine) {
  struct Case {
    const char* name;
    int lines;
    float delta;
    int steps;
    float target;
  };
  const Case cases[] = {
      {"up past the top", 12, 0.5f, 3, 0.0f},
      {"down past the end", 12, -6.0f, 3, -3.0f},
      {"down within the poem", 12, -0.5f, 1, -0.5f},
      {"a poem without lines", 0, -6.0f, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Poem poem = poemOfLines(c.lines);
    PoemView view(&poem);
    for (int i = 0; i < c.steps; ++i) {
      view.scroll(c.delta);
      // Let the eased position arrive, so the next step starts from it.
      for (int t = 0; t < 400; ++t) view.tick(0, 1.0f);
    }
    EXPECT_FLOAT_EQ(view.scrollTarget(), c.target);
    EXPECT_NEAR(view.scrollPosition(), c.target, 1e-3);
    EXPECT_FALSE(std::isnan(view.scrollFraction()));
  }
}

TEST(PoemViewScroll, FractionTellsHowFarDownTheTargetIs) {
  const Poem poem = poemOfLines(8);  // range 0 .. -2
  PoemView view(&poem);
  view.scroll(-0.5f);
  EXPECT_FLOAT_EQ(view.scrollFraction(), 0.25f);
  view.scroll(-6.0f);
  EXPECT_FLOAT_EQ(view.scrollFraction(), 1.0f);
}

TEST(PoemViewScroll, TheStepStartsFromTheEasedPositionNotTheTarget) {
  const Poem poem = poemOfLines(40);
  PoemView view(&poem);
  view.scroll(-6.0f);
  view.scroll(-6.0f);  // no tick between: the position is still 0
  EXPECT_FLOAT_EQ(view.scrollTarget(), -6.0f);
  view.tick(0, 1.0f);
  EXPECT_FLOAT_EQ(view.scrollPosition(), -6.0f * 0.05f);
  EXPECT_FLOAT_EQ(view.eye().y, -2.0f + view.scrollPosition());
  EXPECT_FLOAT_EQ(view.target().y, -1.5f + view.scrollPosition());
}

TEST(PoemViewCamera, FliesInOverAHundredTicksAndOutAgain) {
  const Poem poem = poemOfLines(3);
  PoemView view(&poem);
  view.tick(0, 1.0f);
  EXPECT_FLOAT_EQ(view.eye().z, 10.0f);  // at rest before any fade

  view.startFadeIn();
  view.tick(10, 0.5f);
  EXPECT_NEAR(view.eye().z, 10.0f + 4.0f - std::sin(0.01f * 3.141592f / 2.0f) * 4.0f, 1e-5);
  EXPECT_FLOAT_EQ(view.alpha(), 0.5f);
  EXPECT_EQ(view.screenTime(), 10);
  int ticks = 1;
  while (view.fadingIn() && ticks < 1000) {
    view.tick(0, 1.0f);
    ++ticks;
  }
  // The parameter passes 1 after a hundred steps of 0.01 (give or take the
  // rounding of the sum): a second of ticks.
  EXPECT_GE(ticks, 100);
  EXPECT_LE(ticks, 101);
  view.tick(0, 1.0f);
  EXPECT_FLOAT_EQ(view.eye().z, 10.0f);

  view.startFadeOut();
  EXPECT_FALSE(view.fadingIn());
  for (int i = 0; i < 50; ++i) view.tick(0, 1.0f);
  EXPECT_NEAR(view.eye().z, 10.0f + std::sin(0.5f * 3.141592f / 2.0f) * 4.0f, 1e-3);
  EXPECT_FLOAT_EQ(view.target().z, view.eye().z - 10.0f);
}

TEST(PoemViewCamera, AFadeAlreadyRunningIsNotRestarted) {
  const Poem poem = poemOfLines(3);
  PoemView view(&poem);
  view.startFadeIn();
  for (int i = 0; i < 30; ++i) view.tick(0, 1.0f);
  view.startFadeIn();
  EXPECT_NEAR(view.fadeParameter(), 0.30f, 1e-4);
}

// A font of two glyphs: 'a' and the space.
std::map<int, Glyph> smallFont() {
  std::map<int, Glyph> glyphs;
  Glyph a;
  a.id = 'a';
  a.xoffset = 1;
  a.yoffset = 2;
  a.width = 3;
  a.height = 4;
  a.xadvance = 5;
  a.uMin = 0.1f;
  a.vMin = 0.2f;
  a.uMax = 0.3f;
  a.vMax = 0.4f;
  glyphs['a'] = a;
  Glyph space;
  space.id = ' ';
  space.xadvance = 7;
  glyphs[' '] = space;
  return glyphs;
}

TEST(PoemViewLayout, GlyphQuadsAtAHundredthOfAUnitPerPixel) {
  Poem poem;
  poem.lines = {"a?a  a", "a"};  // '?' has no glyph: skipped, no advance
  poem.wordStyles["a"].z = 2.0f;
  poem.wordStyles["a"].color[1] = 0.5f;
  PoemView view(&poem);
  view.tick(0, 0.8f);
  const std::map<int, Glyph> glyphs = smallFont();
  const std::vector<PoemVertex> v = view.layoutWords({&glyphs, 20.0f});
  ASSERT_EQ(v.size(), 4u * 4u);

  // The first glyph: corners in the order top-left, top-right,
  // bottom-right, bottom-left, with their texture coordinates.
  const float x0 = -3.5f;
  EXPECT_FLOAT_EQ(v[0].x, x0 + 0.01f);
  EXPECT_FLOAT_EQ(v[0].y, -0.02f);
  EXPECT_FLOAT_EQ(v[1].x, x0 + 0.04f);
  EXPECT_FLOAT_EQ(v[2].y, -0.06f);
  EXPECT_FLOAT_EQ(v[3].x, x0 + 0.01f);
  EXPECT_FLOAT_EQ(v[0].u, 0.1f);
  EXPECT_FLOAT_EQ(v[0].v, 0.2f);
  EXPECT_FLOAT_EQ(v[2].u, 0.3f);
  EXPECT_FLOAT_EQ(v[2].v, 0.4f);

  // "a?a" is not the word "a": default style; the second glyph follows
  // the first by its advance only.
  EXPECT_FLOAT_EQ(v[0].z, 0.0f);
  EXPECT_FLOAT_EQ(v[0].g, 1.0f);
  EXPECT_FLOAT_EQ(v[4].x, x0 + 0.05f + 0.01f);

  // The word "a" after the space: styled, one space advance on (two spaces
  // in the text still make one gap), alpha = view alpha x style alpha.
  EXPECT_FLOAT_EQ(v[8].x, x0 + 0.10f + 0.07f + 0.01f);
  EXPECT_FLOAT_EQ(v[8].z, 2.0f);
  EXPECT_FLOAT_EQ(v[8].g, 0.5f);
  EXPECT_FLOAT_EQ(v[8].a, 0.8f);

  // The second line starts at the left edge, one line height (x 1.1) down.
  EXPECT_FLOAT_EQ(v[12].x, x0 + 0.01f);
  EXPECT_FLOAT_EQ(v[12].y, -20.0f * 0.01f * 1.1f - 0.02f);
}

TEST(PoemViewLayout, WordsAreLaidOutOncePerChangeNotEveryFrame) {
  Poem poem;
  poem.lines = {"a a", "a"};
  PoemView view(&poem);
  std::map<int, Glyph> glyphs = smallFont();
  const std::map<int, Glyph> otherGlyphs = smallFont();

  struct Step {
    const char* name;
    std::function<PoemFontMetrics()> change;  // run before asking for the quads
    int layouts;                              // layouts done so far
  };
  const Step steps[] = {
      {"first frame", [&] { return PoemFontMetrics{&glyphs, 20.0f}; }, 1},
      {"ticks and fades", [&] {
         view.startFadeIn();
         for (int i = 0; i < 50; ++i) view.tick(i * 10, i / 50.0f);
         view.scroll(-0.5f);
         return PoemFontMetrics{&glyphs, 20.0f};
       }, 1},
      {"same again", [&] { return PoemFontMetrics{&glyphs, 20.0f}; }, 1},
      {"another font", [&] { return PoemFontMetrics{&otherGlyphs, 20.0f}; }, 2},
      {"another line height", [&] { return PoemFontMetrics{&otherGlyphs, 30.0f}; }, 3},
      {"a new word style", [&] {
         view.wordStyles["a"].z = 1.0f;
         return PoemFontMetrics{&otherGlyphs, 30.0f};
       }, 4},
      {"a style edited in place", [&] {
         view.wordStyles["a"].z = 2.0f;
         view.invalidateLayout();
         return PoemFontMetrics{&otherGlyphs, 30.0f};
       }, 5},
  };
  for (const Step& step : steps) {
    const PoemFontMetrics font = step.change();
    const std::vector<PoemVertex>& quads = view.wordQuads(font);
    EXPECT_EQ(view.layoutCount(), step.layouts) << step.name;
    // The kept quads are the layout of the moment, without the view's alpha.
    const float alpha = view.alpha();
    view.tick(view.screenTime(), 1.0f);
    const std::vector<PoemVertex> fresh = view.layoutWords(font);
    view.tick(view.screenTime(), alpha);
    ASSERT_EQ(quads.size(), fresh.size()) << step.name;
    for (size_t i = 0; i < quads.size(); ++i) {
      EXPECT_FLOAT_EQ(quads[i].x, fresh[i].x) << step.name;
      EXPECT_FLOAT_EQ(quads[i].y, fresh[i].y) << step.name;
      EXPECT_FLOAT_EQ(quads[i].z, fresh[i].z) << step.name;
      EXPECT_FLOAT_EQ(quads[i].a, fresh[i].a) << step.name;
    }
  }
}

}  // namespace
