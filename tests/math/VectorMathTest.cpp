// Value types: the rules that callers rely on (normalising short vectors,
// the rotation layout, range normalising, the applied alpha).

#include <gtest/gtest.h>

#include <cmath>

#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Matrix3.h"
#include "math/Range.h"
#include "math/Vector3.h"

using namespace demomath;

TEST(Vector3, NormalizedScalesToUnitLength) {
  // A 3-4-5 vector has length 5, so dividing gives 0.6 and 0.8.
  const Vector3 n = Vector3(3, 0, 4).normalized();
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.y, 0.0f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
}

TEST(Vector3, NormalizeInPlaceReturnsNewValue) {
  Vector3 v(0, -2, 0);
  // normalize changes the vector and also returns the new value.
  const Vector3 returned = v.normalize();
  EXPECT_EQ(v, Vector3(0, -1, 0));
  EXPECT_EQ(returned, v);
}

TEST(Vector3, TooShortVectorHasNoDirection) {
  // The length 0.0000015 falls below the cutoff, so both forms give the zero vector and normalize
  // leaves the vector as it was.
  Vector3 tiny(0, 0, 0.0000015f);
  EXPECT_EQ(tiny.normalize(), Vector3(0, 0, 0));
  EXPECT_EQ(tiny, Vector3(0, 0, 0.0000015f)) << "normalize must leave a short vector alone";
  EXPECT_EQ(tiny.normalized(), Vector3(0, 0, 0));
  EXPECT_EQ(Vector3().normalized(), Vector3(0, 0, 0)) << "zero vector must not give NaN";
}

TEST(Vector3, CrossFollowsRightHandRule) {
  EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
  EXPECT_EQ(Vector3(0, 1, 0).cross(Vector3(0, 0, 1)), Vector3(1, 0, 0));
  // The components are 2*6 - 3*5, 3*4 - 1*6 and 1*5 - 2*4.
  EXPECT_EQ(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3));
}

TEST(Vector3, ArithmeticAndComponentwiseMinMax) {
  Vector3 v(1, 2, 3);
  v += Vector3(1, 1, 1);
  v -= Vector3(0, 0, 2);
  v *= 2;
  // (1,2,3) + (1,1,1) is (2,3,4); minus (0,0,2) gives (2,3,2); doubled gives (4,6,4).
  EXPECT_EQ(v, Vector3(4, 6, 4));
  EXPECT_FLOAT_EQ(Vector3(1, 2, 2).length(), 3.0f);
  // 4 - 10 + 18 gives 12.
  EXPECT_FLOAT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0f);
  // Each axis is chosen on its own, so the result mixes components of both vectors.
  EXPECT_EQ(Vector3(1, 5, -2).min(Vector3(3, 4, -1)), Vector3(1, 4, -2));
  EXPECT_EQ(Vector3(1, 5, -2).max(Vector3(3, 4, -1)), Vector3(3, 5, -1));
}

TEST(Matrix3, DefaultAndZeroRotationAreIdentity) {
  // The nine floats are taken in row-major order, as the transform test below shows.
  EXPECT_EQ(Matrix3(), Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
  EXPECT_EQ(Matrix3::rotation(0, 0, 0), Matrix3::identity());
  EXPECT_EQ(Matrix3::rotation(Vector3()), Matrix3::identity());
}

TEST(Matrix3, RotationAboutThirdAngleMapsXToMinusY) {
  const float half = static_cast<float>(M_PI / 2);
  const Matrix3 m = Matrix3::rotation(0, 0, half);
  // With the first two angles zero and the third a right angle, entry 3 (row 1, column 0) is 0 -
  // cos 0 * sin(pi/2), which is -1.
  EXPECT_NEAR(m.m[3], -1.0f, 1e-6f);
  // Matrix times vector takes the dot of each row with (1,0,0), so y is entry 3.
  const Vector3 v = m * Vector3(1, 0, 0);
  EXPECT_NEAR(v.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.y, -1.0f, 1e-6f);
  EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(Matrix3, RotationEntriesFollowTheAngleFormula) {
  // Each entry against the formula evaluated independently for angles that
  // make every sine and cosine distinct, so a swapped entry shows.
  const float a = 0.3f, b = -0.7f, c = 1.1f;
  const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  const float sc = std::sin(c), cc = std::cos(c);
  // The entries are listed row by row; the first row depends only on the second and third angles.
  const float expected[9] = {cb * cc, cb * sc, -sb,
                             sa * sb * cc - ca * sc, ca * cc + sa * sb * sc, sa * cb,
                             ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb};
  // The vector overload takes its x, y and z as the three angles in that order.
  const Matrix3 m = Matrix3::rotation(Vector3(a, b, c));
  // Compilers may fuse the products into one multiply-add, which moves the
  // last bits; a swapped or wrong entry is off by far more than this.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6f) << "m" << i;
}

TEST(Matrix3, TransformUsesRowMajorRows) {
  const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // A vector on the left picks out a column: (1,0,0) gives the first column, (1,4,7).
  EXPECT_EQ(Vector3(1, 0, 0) * m, Vector3(1, 4, 7));
  Vector3 v(1, 1, 1);
  // transform dots each row with (1,1,1): 1+2+3, 4+5+6 and 7+8+9.
  v.transform(m);
  EXPECT_EQ(v, Vector3(6, 15, 24));
  EXPECT_EQ(Matrix3::scale(2, 3, 4) * Vector3(1, 1, 1), Vector3(2, 3, 4));
}

TEST(Range, NormalizeClampsAndInterpolates) {
  const Range r(2, 4);
  // Values outside the range clamp to 0 or 1; the midpoint 3 gives (3 - 2) / (4 - 2), which is
  // 0.5.
  struct Case { float x, expected; } cases[] = {{1, 0}, {2, 0}, {3, 0.5f}, {4, 1}, {5, 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(r.normalize(c.x), c.expected) << c.x;
}

TEST(Range, EmptyRangeNormalizesWithoutNaN) {
  // With zero width there is nothing to divide by, so values at or below the end give 0 and values
  // above it give 1.
  const Range r(3, 3);
  EXPECT_EQ(r.normalize(3), 0.0f);
  EXPECT_EQ(r.normalize(2), 0.0f);
  EXPECT_EQ(r.normalize(4), 1.0f);
}

TEST(Range, ZeroClearsBothEnds) {
  Range r(1, 2);
  r.zero();
  EXPECT_EQ(r, Range());
}

TEST(Color, Color4AppliedAlphaIncludesScale) {
  Color4 c(1, 0, 0, 0.5f);
  EXPECT_FLOAT_EQ(c.appliedAlpha(), 0.5f);
  c.alphaScale = 0.5f;
  // The applied alpha is alpha times the scale: 0.5 * 0.5 gives 0.25.
  EXPECT_FLOAT_EQ(c.appliedAlpha(), 0.25f);
  EXPECT_EQ(Color4().a, 1.0f);
  // The four-value constructor leaves the scale at 1, so the applied alpha equals alpha.
  EXPECT_EQ(Color4(0, 0, 0, 0.2f).alphaScale, 1.0f);
}

TEST(Color, Color3LerpAndArithmetic) {
  const Color3 from(0, 1, 0.5f), to(1, 0, 0.5f);
  EXPECT_EQ(from.lerp(to, 0), from);
  EXPECT_EQ(from.lerp(to, 1), to);
  // Each channel moves a quarter of the way: green from 1 to 0.75, blue stays at 0.5.
  EXPECT_EQ(from.lerp(to, 0.25f), Color3(0.25f, 0.75f, 0.5f));
  EXPECT_EQ(from + to, Color3(1, 1, 1));
  // Scaling is not clamped, so the red channel goes to 2.
  EXPECT_EQ(to * 2, Color3(2, 0, 1));
  EXPECT_NE(from, to);
}
