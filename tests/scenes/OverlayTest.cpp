// Verse windows, star fields and the logo quad.

#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "math/Random.h"
#include "scenes/LogoQuad.h"
#include "scenes/Star.h"
#include "scenes/VertexBatch.h"
#include "scenes/Verses.h"

using demomath::Vector3;

namespace {

// Each of the 16 lines starts at x 120. The table gives its y and the first and last times of its
// window, and the lines fall into three blocks: 18000–37000, 100000–118000 and 173000–202000.
TEST(Verses, BlocksHaveTheirLinesPlacesAndWindows) {
  const std::vector<scenes::VerseLine>& lines = scenes::verseLines();
  ASSERT_EQ(lines.size(), 16u);
  struct Expected {
    int y, from, until;
  };
  const Expected table[] = {
      {120, 18000, 31000},  {140, 21000, 33000},  {160, 22000, 35000},  {200, 24000, 37000},
      {120, 100000, 110000}, {140, 102000, 112000}, {160, 104000, 114000}, {180, 106000, 116000},
      {220, 108000, 118000}, {120, 173000, 190000}, {140, 175000, 192000}, {160, 177000, 194000},
      {180, 179000, 196000}, {200, 181000, 198000}, {220, 183000, 200000}, {260, 185000, 202000},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].x, 120) << i;
    EXPECT_EQ(lines[i].y, table[i].y) << i;
    EXPECT_EQ(lines[i].shownFrom, table[i].from) << i;
    EXPECT_EQ(lines[i].shownUntil, table[i].until) << i;
    EXPECT_FALSE(lines[i].text.empty()) << i;
  }
}

TEST(Verses, LineFadesOnAHalfSineOverItsWindow) {
  const scenes::VerseLine& first = scenes::verseLines()[0];
  struct Case {
    int time;
    bool breakup;
    float alpha;  // -1: not drawn
  };
  // The first line's window runs from 18000 to 31000, so its midpoint is 24500. Alpha goes from 0
  // at either end to 1 at the midpoint, and a time outside the window, or any time after the
  // break-up, gives -1.
  const Case cases[] = {
      {17999, false, -1.0f}, {18000, false, 0.0f},  {24500, false, 1.0f},
      {31000, false, 0.0f},  {31001, false, -1.0f}, {24500, true, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(scenes::verseAlpha(first, c.time, c.breakup), c.alpha, 1e-5f)
        << c.time << (c.breakup ? " after the break-up" : "");
  }
}

TEST(Stars, AreOnTheUpperHalfOfTheSkySphereAndFadeTowardsTheHorizon) {
  demomath::seedRandom(12);
  for (int i = 0; i < 500; ++i) {
    // 500 stars are drawn with seed 12. Each must lie at radius 500 on the upper half of the sky.
    // Alpha is y × 0.003 up to 1, so a star at y 200 gets 0.6 and any star above about y 333 is
    // fully bright. The range 1..1 makes red exactly 1.
    const scenes::Star star = scenes::makeStar(0.003f, demomath::Range(1, 1));
    EXPECT_NEAR(star.position.length(), 500.0f, 0.01f);
    EXPECT_GE(star.position.y, 0.0f);
    EXPECT_NEAR(star.color.a, std::min(star.position.y * 0.003f, 1.0f), 1e-6f);
    EXPECT_EQ(star.color.r, 1.0f);
  }
}

TEST(LogoQuad, MirrorsUBecauseTheCameraLooksAlongPlusZ) {
  scenes::VertexBatch quad(scenes::VertexBatch::Primitive::Quads, true);
  // The quad is centred on (1,2,3), 4 wide and 2 high, so x runs from -1 to 3 and y from 1 to 3,
  // all at z 3.
  scenes::appendLogoQuad(quad, Vector3(1, 2, 3), 4, 2);
  ASSERT_EQ(quad.size(), 4u);
  EXPECT_EQ(quad.positionAt(0), Vector3(-1, 1, 3));
  EXPECT_EQ(quad.positionAt(1), Vector3(3, 1, 3));
  EXPECT_EQ(quad.positionAt(2), Vector3(3, 3, 3));
  EXPECT_EQ(quad.positionAt(3), Vector3(-1, 3, 3));
  // u runs from 1 down to 0 as x grows, which mirrors the texture sideways; v goes from 1 at the
  // bottom to 0 at the top.
  EXPECT_EQ(quad.texCoords(), (std::vector<float>{1, 1, 0, 1, 0, 0, 1, 0}));
  // The result is the first point plus the second times 0.5: (1,1,1) + (1,0,-2) = (2,1,-1).
  EXPECT_EQ(scenes::logoCenter(Vector3(1, 1, 1), Vector3(2, 0, -4), 0.5f), Vector3(2, 1, -1));
}

}  // namespace
