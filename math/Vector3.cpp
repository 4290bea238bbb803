/*
 * Out-of-line Vector3 arithmetic: compound operators, length, normalization guarded by a
 * small-length threshold, cross product, per-component min and max, and multiplication by a
 * Matrix3. The matrix's nine floats are read as row-major rows applied to the vector as a column.
 */
#include "math/Vector3.h"

#include <cmath>

#include "math/Matrix3.h"

namespace demomath {

namespace {
// Below this length a vector is treated as having no direction.
constexpr float kMinLength = 0.00001f;

// For example, (0.000003, 0.000004, 0) has length 0.000005, which falls inside the band, so it is
// treated as having no direction.
bool tooShort(float len) { return len > -kMinLength && len < kMinLength; }
}  // namespace

Vector3& Vector3::operator+=(const Vector3& o) {
  x += o.x;
  y += o.y;
  z += o.z;
  return *this;
}

Vector3& Vector3::operator-=(const Vector3& o) {
  x -= o.x;
  y -= o.y;
  z -= o.z;
  return *this;
}

Vector3& Vector3::operator*=(float k) {
  x *= k;
  y *= k;
  z *= k;
  return *this;
}

float Vector3::length() const { return std::sqrt(lengthSquared()); }

Vector3 Vector3::normalized() const {
  const float len = length();
  if (tooShort(len)) return Vector3();
  return Vector3(x / len, y / len, z / len);
}

Vector3 Vector3::normalize() {
  const float len = length();
  if (tooShort(len)) return Vector3();
  x /= len;
  y /= len;
  z /= len;
  // The result is returned by value, a copy of the normalized vector rather than a reference to
  // it.
  return *this;
}

Vector3 Vector3::cross(const Vector3& b) const {
  // For example, (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
  return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

Vector3 Vector3::min(const Vector3& o) const {
  // std::fmin returns the other operand when one is NaN, and std::fmax does the same.
  return Vector3(std::fmin(x, o.x), std::fmin(y, o.y), std::fmin(z, o.z));
}

Vector3 Vector3::max(const Vector3& o) const {
  return Vector3(std::fmax(x, o.x), std::fmax(y, o.y), std::fmax(z, o.z));
}

Vector3 Vector3::transformed(const Matrix3& mat) const {
  const float* m = mat.m;
  return Vector3(m[0] * x + m[1] * y + m[2] * z,
                 m[3] * x + m[4] * y + m[5] * z,
                 m[6] * x + m[7] * y + m[8] * z);
}

Vector3& Vector3::transform(const Matrix3& mat) {
  *this = transformed(mat);
  return *this;
}

}  // namespace demomath
