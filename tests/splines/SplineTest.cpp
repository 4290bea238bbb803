// Spline values of every interpolation type and the editing operations that
// keep points sorted and split pairs linked.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "math/Spline.h"

using demomath::ControlPoint;
using demomath::Spline;

namespace {

Spline makeSpline(unsigned type, std::initializer_list<std::pair<int, float>> points) {
  Spline s;
  s.setType(type);
  for (const auto& p : points) s.addPoint(p.first, p.second);
  return s;
}

// Times and values of the points, for comparing whole lists at once.
std::vector<std::pair<int, float>> timesAndValues(const Spline& s) {
  std::vector<std::pair<int, float>> out;
  for (const ControlPoint& p : s.points()) out.emplace_back(p.time, p.value);
  return out;
}

}  // namespace

struct ValueCase {
  unsigned type;
  int t;
  float expected;
};

TEST(SplineValue, TwoPointTypesAtTheirTimes) {
  const ValueCase cases[] = {
      {Spline::Linear, 500, 0.5f},     {Spline::Linear, -100, 0.0f},   {Spline::Linear, 2000, 1.0f},
      {Spline::Linear, 250, 0.25f},    {Spline::Linear, 1000, 1.0f},   {Spline::Piecewise, 1, 1.0f},
      {Spline::Piecewise, 0, 0.0f},    {Spline::Piecewise, 999, 1.0f}, {Spline::Piecewise, -5, 0.0f},
      {Spline::Cosine, 500, 0.5f},     {Spline::Cosine, 0, 0.0f},      {Spline::Cosine, 1000, 1.0f},
      {Spline::Cosine, 250, (1.0f - std::cos(0.25f * 3.141592f)) * 0.5f},
  };
  for (const ValueCase& c : cases) {
    const Spline s = makeSpline(c.type, {{0, 0.0f}, {1000, 1.0f}});
    EXPECT_NEAR(s.valueAt(c.t), c.expected, 1e-6f) << "type " << c.type << " at " << c.t;
  }
}

TEST(SplineValue, FewPointsAndClamping) {
  Spline empty;
  EXPECT_EQ(empty.valueAt(100), 0.0f);

  // One point is returned as it is, outside the value range too.
  Spline single = makeSpline(Spline::Linear, {{500, 7.0f}});
  for (int t : {-1000, 0, 500, 100000}) EXPECT_EQ(single.valueAt(t), 7.0f) << t;

  // Two or more points are clamped into the range.
  Spline two = makeSpline(Spline::Linear, {{0, 7.0f}, {10, 7.0f}});
  EXPECT_EQ(two.valueAt(5), 1.0f);
  two.setValueRange(-100, 100);
  EXPECT_EQ(two.valueAt(5), 7.0f);
  Spline low = makeSpline(Spline::Linear, {{0, -3.0f}, {10, -3.0f}});
  EXPECT_EQ(low.valueAt(5), 0.0f);

  // An unknown type gives 0, which the range then clamps.
  Spline unknown = makeSpline(9, {{0, 0.7f}, {10, 0.7f}});
  unknown.setValueRange(-1, 1);
  EXPECT_EQ(unknown.valueAt(5), 0.0f);
  unknown.setValueRange(0.5f, 1);
  EXPECT_EQ(unknown.valueAt(5), 0.5f);
}

TEST(SplineValue, FourPointTypesNeedFourPoints) {
  for (unsigned type : {Spline::Cubic, Spline::Cardinal, Spline::Hermite}) {
    Spline s = makeSpline(type, {{0, 0.3f}, {100, 0.9f}, {200, 0.1f}});
    s.setStiffness(0.5f);
    for (int t : {-50, 0, 50, 150, 200, 500}) EXPECT_EQ(s.valueAt(t), 0.3f) << "type " << type << " at " << t;
  }
}

TEST(SplineValue, FourPointTypesOnARamp) {
  // Values 0..4 at 0..40: a straight ramp that every type must follow in the
  // middle, while Cubic and Hermite hold the end values in the end segments.
  struct Case {
    unsigned type;
    int t;
    float expected;
  } cases[] = {
      {Spline::Cubic, 25, 2.5f},    {Spline::Hermite, 25, 2.5f},  {Spline::Cardinal, 25, 2.5f},
      {Spline::Cubic, 5, 0.0f},     {Spline::Hermite, 5, 0.0f},   {Spline::Cubic, 35, 4.0f},
      {Spline::Hermite, 35, 4.0f},  {Spline::Cubic, -1, 0.0f},    {Spline::Cubic, 40, 4.0f},
      {Spline::Hermite, 100, 4.0f}, {Spline::Cardinal, 0, 0.0f},  {Spline::Cardinal, 40, 4.0f},
      // Cardinal interpolates the end segments too, with a zero tangent at
      // the outer end: h01 + 0.5 * h11 * 2 at mu 0.5 in the first segment.
      {Spline::Cardinal, 5, 0.375f}, {Spline::Cardinal, 35, 3.625f},
  };
  for (const Case& c : cases) {
    Spline s = makeSpline(c.type, {{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}});
    s.setValueRange(-100, 100);
    s.setStiffness(0.5f);
    EXPECT_NEAR(s.valueAt(c.t), c.expected, 1e-5f) << "type " << c.type << " at " << c.t;
  }
}

TEST(SplineValue, FourPointTypesShapeParameters) {
  // Values 0, 0, 1, 3, 3 at 0..40, evaluated at 25 (mu 0.5 in the segment
  // from 1 to 3, with 0 before and 3 after). Asymmetric neighbours make the
  // sign of the bias and the weight of each tangent visible.
  struct Case {
    unsigned type;
    float stiffness, tension, bias;
    float expected;
  } cases[] = {
      {Spline::Cubic, 0, 0, 0, 2.125f},
      {Spline::Cardinal, 1, 0, 0, 2.125f},
      {Spline::Cardinal, 0, 0, 0, 2.0f},
      {Spline::Hermite, 0, 0, 0.5f, 1.96875f},
      {Spline::Hermite, 0, 0, -0.5f, 2.15625f},
      {Spline::Hermite, 0, 1, 0, 2.0f},
  };
  for (const Case& c : cases) {
    Spline s = makeSpline(c.type, {{0, 0}, {10, 0}, {20, 1}, {30, 3}, {40, 3}});
    s.setValueRange(-100, 100);
    s.setStiffness(c.stiffness);
    s.setTension(c.tension);
    s.setBias(c.bias);
    EXPECT_NEAR(s.valueAt(25), c.expected, 1e-5f)
        << "type " << c.type << " stiffness " << c.stiffness << " tension " << c.tension << " bias " << c.bias;
  }
}

TEST(SplineValue, PositionInSegmentUsesIntegerTimeDifferences) {
  // Above 2^24 ms a float cannot hold every millisecond: subtracting the
  // times as floats would put 16777217 on the segment start.
  Spline late = makeSpline(Spline::Linear, {{16777216, 0.0f}, {16777218, 1.0f}});
  EXPECT_FLOAT_EQ(late.valueAt(16777217), 0.5f);
  // Times far apart must not wrap around when subtracted.
  Spline wide = makeSpline(Spline::Linear, {{-2000000000, 0.0f}, {2000000000, 1.0f}});
  EXPECT_NEAR(wide.valueAt(0), 0.5f, 1e-6f);
}

TEST(SplineQuery, SegmentsStartEndAndClampedPointAccess) {
  Spline empty;
  EXPECT_EQ(empty.startTime(), 0);
  EXPECT_EQ(empty.endTime(), 0);
  EXPECT_EQ(empty.segmentAt(0), -1);
  EXPECT_FALSE(empty.isValidIndex(0));

  const Spline s = makeSpline(Spline::Linear, {{100, 0.1f}, {200, 0.2f}, {400, 0.4f}});
  EXPECT_EQ(s.startTime(), 100);
  EXPECT_EQ(s.endTime(), 400);
  const std::pair<int, int> segments[] = {{99, -1}, {100, 0}, {199, 0}, {200, 1}, {399, 1}, {400, -1}, {500, -1}};
  for (const auto& c : segments) EXPECT_EQ(s.segmentAt(c.first), c.second) << c.first;
  EXPECT_EQ(s.point(-4).time, 100);
  EXPECT_EQ(s.point(3).time, 400);
  EXPECT_EQ(s.point(1).time, 200);
  EXPECT_TRUE(s.isValidIndex(2));
  EXPECT_FALSE(s.isValidIndex(3));
  EXPECT_FALSE(s.isValidIndex(-1));
}

TEST(SplineEdit, AddedPointsAreSortedStably) {
  Spline s;
  s.addPoint(300, 0.3f);
  s.addPoint(100, 0.1f);
  s.addPoint(300, 0.35f);  // same time as an earlier point: goes after it
  s.addPoint(200, 0.2f);
  const std::vector<std::pair<int, float>> expected = {{100, 0.1f}, {200, 0.2f}, {300, 0.3f}, {300, 0.35f}};
  EXPECT_EQ(timesAndValues(s), expected);
  for (const ControlPoint& p : s.points()) {
    EXPECT_FALSE(p.split);
    EXPECT_EQ(p.partner, -1);
  }
}

TEST(SplineEdit, SplitMakesALinkedPairWithAJump) {
  Spline s = makeSpline(Spline::Linear, {{0, 0.0f}, {100, 0.5f}, {200, 1.0f}});
  s.splitPoint(2);
  ASSERT_EQ(s.pointCount(), 4);
  EXPECT_EQ(s.point(2), ControlPoint(200, 1.2f, true, 3));
  EXPECT_EQ(s.point(3), ControlPoint(200, 1.0f, true, 2));

  EXPECT_EQ(s.valueAt(199), 1.0f) << "approaches 1.2, clamped by the default range";
  EXPECT_EQ(s.valueAt(201), 1.0f);
  s.setValueRange(-100, 100);
  EXPECT_NEAR(s.valueAt(199), 0.5f + 0.7f * 0.99f, 1e-5f);
  EXPECT_FLOAT_EQ(s.valueAt(200), 1.2f);
  EXPECT_FLOAT_EQ(s.valueAt(201), 1.0f);
}

TEST(SplineEdit, SplitIgnoresFirstAndInvalidIndices) {
  const Spline original = makeSpline(Spline::Linear, {{0, 0.0f}, {100, 0.5f}});
  for (int i : {0, -1, 2, 50}) {
    Spline s = original;
    s.splitPoint(i);
    EXPECT_EQ(s.points(), original.points()) << i;
  }
}

TEST(SplineEdit, RemovingEitherHalfRemovesThePair) {
  for (int half : {2, 3}) {
    Spline s = makeSpline(Spline::Linear, {{0, 0.0f}, {100, 0.5f}, {200, 1.0f}, {300, 0.2f}});
    s.splitPoint(2);
    s.removePoint(half);
    const std::vector<std::pair<int, float>> expected = {{0, 0.0f}, {100, 0.5f}, {300, 0.2f}};
    EXPECT_EQ(timesAndValues(s), expected) << "removed index " << half;
  }
}

TEST(SplineEdit, RemoveTakesOneOrdinaryPointAndIgnoresBadIndices) {
  Spline s = makeSpline(Spline::Linear, {{0, 0.0f}, {100, 0.5f}, {200, 1.0f}});
  s.removePoint(-1);
  s.removePoint(3);
  EXPECT_EQ(s.pointCount(), 3);
  s.removePoint(1);
  const std::vector<std::pair<int, float>> expected = {{0, 0.0f}, {200, 1.0f}};
  EXPECT_EQ(timesAndValues(s), expected);
}

TEST(SplineEdit, LoneSplitPointDoesNotTakeANeighbourWithIt) {
  // A split point without another half (as a hand-edited file can hold):
  // its partner index points before it, but the point there is no half.
  Spline s;
  s.addPoint(ControlPoint(0, 0.1f));
  s.addPoint(ControlPoint(100, 0.5f, true, -1));
  s.addPoint(ControlPoint(200, 0.9f));
  s.removePoint(1);
  const std::vector<std::pair<int, float>> expected = {{0, 0.1f}, {200, 0.9f}};
  EXPECT_EQ(timesAndValues(s), expected);

  s.addPoint(ControlPoint(100, 0.5f, true, 0));
  s.unsplitPoint(1);
  const std::vector<std::pair<int, float>> kept = {{0, 0.1f}, {100, 0.5f}, {200, 0.9f}};
  EXPECT_EQ(timesAndValues(s), kept);
  EXPECT_EQ(s.point(1), ControlPoint(100, 0.5f, false, -1));
}

TEST(SplineEdit, UnsplitRemovesTheOtherHalfAndKeepsLaterPairsLinked) {
  Spline s = makeSpline(Spline::Linear, {{0, 0.0f}, {100, 0.2f}, {200, 0.4f}, {300, 0.6f}});
  s.splitPoint(1);  // pair at 100: indices 1 (0.4) and 2 (0.2)
  s.splitPoint(4);  // pair at 300: indices 4 (0.8) and 5 (0.6)
  ASSERT_EQ(s.pointCount(), 6);

  s.unsplitPoint(1);
  ASSERT_EQ(s.pointCount(), 5);
  EXPECT_EQ(s.point(1), ControlPoint(100, 0.4f, false, -1));
  // The later pair moved down one place; its links must follow.
  EXPECT_EQ(s.point(3).partner, 4);
  EXPECT_EQ(s.point(4).partner, 3);

  // Dragging one half moves the other with it.
  s.setPointTime(3, 350);
  EXPECT_EQ(s.point(3).time, 350);
  EXPECT_EQ(s.point(4).time, 350);
}

TEST(SplineEdit, SetPointTimeMovesPairAndResorts) {
  Spline s = makeSpline(Spline::Linear, {{0, 0.0f}, {100, 0.5f}, {200, 1.0f}});
  s.splitPoint(1);  // pair at 100: (100, 0.7) and (100, 0.5)
  s.setPointTime(2, 300);
  const std::vector<std::pair<int, float>> expected = {{0, 0.0f}, {200, 1.0f}, {300, 0.7f}, {300, 0.5f}};
  EXPECT_EQ(timesAndValues(s), expected);
  EXPECT_EQ(s.point(2).partner, 3);
  EXPECT_EQ(s.point(3).partner, 2);

  EXPECT_EQ(s.setPointTime(9, 50), -1);
  s.setPointValue(-1, 0.3f);
  EXPECT_EQ(timesAndValues(s), expected) << "invalid indices change nothing";
  s.setPointValue(1, 0.25f);
  EXPECT_EQ(s.point(1).value, 0.25f);
}

TEST(SplineEdit, SetPointTimeTellsWhereTheMovedPointWent) {
  struct Case {
    int index;
    int time;
    int newIndex;
  } cases[] = {{0, 250, 1}, {0, 350, 2}, {2, 50, 0}, {1, 150, 1},
               // Equal times keep the earlier index first.
               {0, 200, 0}, {0, 300, 1}, {2, 200, 2}};
  for (const Case& c : cases) {
    Spline s = makeSpline(Spline::Linear, {{100, 0.1f}, {200, 0.2f}, {300, 0.3f}});
    const float value = s.point(c.index).value;
    const int at = s.setPointTime(c.index, c.time);
    EXPECT_EQ(at, c.newIndex) << c.index << " to " << c.time;
    EXPECT_EQ(s.point(at), ControlPoint(c.time, value)) << c.index << " to " << c.time;
  }
}

TEST(SplineEdit, ShiftTimeNeverMovesTheStartBeforeZero) {
  struct Case {
    int start;
    int shift;
    int expectedStart;
  } cases[] = {{300, -500, 0}, {300, -300, 0}, {300, -100, 200}, {300, 250, 550}, {0, -10, 0}};
  for (const Case& c : cases) {
    Spline s = makeSpline(Spline::Linear, {{c.start, 0.0f}, {c.start + 1000, 1.0f}});
    s.shiftTime(c.shift);
    EXPECT_EQ(s.startTime(), c.expectedStart) << c.start << " shifted by " << c.shift;
    EXPECT_EQ(s.endTime(), c.expectedStart + 1000) << "the whole curve moves";
  }
  Spline empty;
  empty.shiftTime(-100);
  EXPECT_EQ(empty.pointCount(), 0);
}

TEST(SplineEdit, SetStartTime) {
  Spline s = makeSpline(Spline::Linear, {{300, 0.0f}, {700, 1.0f}});
  s.setStartTime(1000);
  EXPECT_EQ(s.startTime(), 1000);
  EXPECT_EQ(s.endTime(), 1400);
  s.setStartTime(-50);
  EXPECT_EQ(s.startTime(), 0);
  EXPECT_EQ(s.endTime(), 400);
}

TEST(SplineEdit, NewSplineDefaults) {
  const Spline s;
  EXPECT_EQ(s.type(), Spline::Linear);
  EXPECT_EQ(s.name(), "");
  EXPECT_EQ(s.minValue(), 0.0f);
  EXPECT_EQ(s.maxValue(), 1.0f);
  EXPECT_EQ(s.pointCount(), 0);
}
