#pragma once
// Matrix3: a 3 x 3 rotation and scale matrix of nine floats in row-major
// order (row 0 is m[0] m[1] m[2]). Default constructed it is the identity.

#include "math/Vector3.h"

namespace demomath {

class Matrix3 {
 public:
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  Matrix3() = default;
  Matrix3(float m0, float m1, float m2, float m3, float m4, float m5, float m6,
          float m7, float m8)
      : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

  static Matrix3 identity() { return Matrix3(); }
  static Matrix3 scale(float sx, float sy, float sz);
  // Rotation from three angles in radians (a, b, c). Each sine and cosine is
  // rounded to float before the products, so scenes built on these matrices
  // come out the same everywhere.
  static Matrix3 rotation(float a, float b, float c);
  static Matrix3 rotation(const Vector3& angles) {
    return rotation(angles.x, angles.y, angles.z);
  }

  bool operator==(const Matrix3& o) const;
  bool operator!=(const Matrix3& o) const { return !(*this == o); }
  Vector3 operator*(const Vector3& v) const { return v.transformed(*this); }
};

}  // namespace demomath
