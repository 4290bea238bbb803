// The drawing functions: what reaches the painter for rectangles, lines and
// circles, and the row height.

#include <cmath>

#include "GuiTestSupport.h"
#include "gui/GUIDraw.h"

namespace {

using namespace demogui;

class GuiDraw : public GuiTest {};

// The screen here is 800 x 600, and an outline is dropped only when it lies wholly outside it; an
// outline touching the corner at (800, 600) still counts as on screen.
TEST_F(GuiDraw, OutlinesWhollyOffTheScreenAreSkipped) {
  struct Case {
    float x, y, w, h;
    bool drawn;
  } cases[] = {
      {801, 10, 5, 5, false},    // right of the screen
      {10, 601, 5, 5, false},    // below it
      {-20, 10, 10, 10, false},  // left of it
      {10, -20, 10, 10, false},  // above it
      {795, 595, 20, 20, true},  // partly on it
      {-5, -5, 10, 10, true},
      {800, 600, 5, 5, true},    // touching the corner
      {30, 30, -40, 10, true},   // drawn backwards, partly on it
  };
  for (const Case& c : cases) {
    // Shapes are cleared in every case, so after the loop only the last, backwards rectangle is
    // left.
    painter.clear();
    drawRect(c.x, c.y, c.w, c.h, colors().ink);
    EXPECT_EQ(painter.shapes.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
  }
  const auto loop = painter.shapesOf(GuiShape::LineLoop).at(0).vertices;
  ASSERT_EQ(loop.size(), 4u);
  // The third corner is (x + w, y + h) = (30 - 40, 30 + 10) = (-10, 40): a negative width is drawn
  // as given, not normalised.
  EXPECT_FLOAT_EQ(loop[2].x, -10.0f);
  EXPECT_FLOAT_EQ(loop[2].y, 40.0f);
}

TEST_F(GuiDraw, FilledRectanglesAreNeverSkippedAndColoursKeepTheirAlpha) {
  // This fill is far off screen yet still drawn: unlike outlines, fills are not tested against the
  // screen.
  fillRect(900, 900, 4, 4, demomath::Color3(0.5f, 0.5f, 0.5f), 0.3f);
  ASSERT_EQ(painter.shapes.size(), 1u);
  EXPECT_FLOAT_EQ(painter.shapes[0].vertices[0].color.a, 0.3f);
  EXPECT_FLOAT_EQ(painter.shapes[0].vertices[2].x, 904.0f);
}

TEST_F(GuiDraw, ACircleOutlineIsAnOpenStripAndADiscIsClosed) {
  drawCircle(100, 50, 10, colors().ink);
  fillCircle(100, 50, 10, colors().ink);
  const auto strip = painter.shapesOf(GuiShape::LineStrip).at(0).vertices;
  // The outline's 32 points start at (cx, cy + r); point 8 is a quarter of the 32 steps on, at (cx
  // + r, cy).
  ASSERT_EQ(strip.size(), 32u);
  EXPECT_FLOAT_EQ(strip[0].x, 100.0f);
  EXPECT_FLOAT_EQ(strip[0].y, 60.0f);
  EXPECT_NEAR(strip[8].x, 110.0f, 1e-4);  // a quarter turn on
  // The last point stops short of the first: one segment is missing.
  EXPECT_GT(std::hypot(strip[31].x - strip[0].x, strip[31].y - strip[0].y), 1.0f);

  const auto fan = painter.shapesOf(GuiShape::TriangleFan).at(0).vertices;
  // The fan holds 33 vertices: the centre, then rim points whose last lies where the first does,
  // which closes the disc.
  ASSERT_EQ(fan.size(), 33u);
  EXPECT_FLOAT_EQ(fan[0].x, 100.0f);
  EXPECT_FLOAT_EQ(fan[0].y, 50.0f);
  EXPECT_NEAR(fan[32].x, fan[1].x, 1e-4);
  EXPECT_NEAR(fan[32].y, fan[1].y, 1e-4);
}

TEST_F(GuiDraw, ABlendedLineCarriesBothColours) {
  drawLine(1, 2, colors().ink, 3, 4, colors().widgetHover);
  const auto line = painter.shapesOf(GuiShape::Lines).at(0).vertices;
  EXPECT_EQ(line[0].color, colors().ink);
  EXPECT_EQ(line[1].color, colors().widgetHover);
}

TEST_F(GuiDraw, RowsAreTheLineHeightPlusFourPixels) {
  EXPECT_EQ(lineHeight(), 11);
  // rowHeight(n) is n times (lineHeight + 4): 15 for one row of an 11-pixel line, 45 for three
  // rows, 0 for none.
  EXPECT_EQ(rowHeight(1), 15);
  EXPECT_EQ(rowHeight(3), 45);
  EXPECT_EQ(rowHeight(0), 0);
}

TEST_F(GuiDraw, AColourChangedDuringAFrameIsBackAtTheNextFrame) {
  colors().ink = demomath::Color4(1, 0, 0, 1);
  beginGUIDraw();
  // beginGUIDraw restores the default colours, undoing the change made before it.
  EXPECT_EQ(colors().ink, demomath::Color4(0, 0, 0, 1));
  endGUIDraw();
}

TEST_F(GuiDraw, WithoutAPainterNothingIsDrawnAndTextMeasuresZero) {
  setPainter(nullptr);
  drawRect(1, 1, 5, 5, colors().ink);
  fillCircle(1, 1, 5, colors().ink);
  drawText(1, 1, "x", 10);
  EXPECT_EQ(textWidth("abc"), 0.0f);
  // With no painter, two rows are 2 * 4 = 8, which fits a line height taken as 0.
  EXPECT_EQ(rowHeight(2), 8);
  EXPECT_TRUE(painter.shapes.empty());
  EXPECT_TRUE(painter.texts.empty());
}

}  // namespace
