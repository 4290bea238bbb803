/*
 * Builds scale and three-angle rotation matrices in row-major order, and compares matrices element
 * by element with exact float equality.
 */
#include "math/Matrix3.h"

#include <cmath>

namespace demomath {

Matrix3 Matrix3::scale(float sx, float sy, float sz) {
  return Matrix3(sx, 0, 0, 0, sy, 0, 0, 0, sz);
}

Matrix3 Matrix3::rotation(float a, float b, float c) {
  const float sa = static_cast<float>(std::sin(a));
  const float ca = static_cast<float>(std::cos(a));
  const float sb = static_cast<float>(std::sin(b));
  const float cb = static_cast<float>(std::cos(b));
  const float sc = static_cast<float>(std::sin(c));
  const float cc = static_cast<float>(std::cos(c));
  // With all three angles zero every sine is 0 and every cosine 1, so the products give the
  // identity; row 0 depends on b and c only.
  return Matrix3(cb * cc, cb * sc, -sb,
                 sa * sb * cc - ca * sc, ca * cc + sa * sb * sc, sa * cb,
                 ca * sb * cc + sa * sc, ca * sb * sc - sa * cc, ca * cb);
}

bool Matrix3::operator==(const Matrix3& o) const {
  for (int i = 0; i < 9; ++i) {
    // Exact comparison: 0 and -0 count as equal, and a NaN element makes a matrix unequal even to
    // itself.
    if (m[i] != o.m[i]) return false;
  }
  return true;
}

}  // namespace demomath
