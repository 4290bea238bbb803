#pragma once
// Vector3: three 32-bit floats with value semantics. Every operation stores
// its results as floats; nothing here touches OpenGL.

namespace demomath {

class Matrix3;

class Vector3 {
 public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vector3() = default;
  Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const Vector3& o) const { return !(*this == o); }

  Vector3 add(const Vector3& o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
  Vector3 subtract(const Vector3& o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
  Vector3 scale(float k) const { return Vector3(x * k, y * k, z * k); }

  Vector3 operator+(const Vector3& o) const { return add(o); }
  Vector3 operator-(const Vector3& o) const { return subtract(o); }
  Vector3 operator*(float k) const { return scale(k); }
  Vector3 operator-() const { return Vector3(-x, -y, -z); }
  Vector3& operator+=(const Vector3& o);
  Vector3& operator-=(const Vector3& o);
  Vector3& operator*=(float k);

  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const;

  // A vector shorter than 0.00001 has no direction: normalized gives
  // (0, 0, 0), normalize leaves the vector as it is and returns (0, 0, 0).
  Vector3 normalized() const;
  Vector3 normalize();

  float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vector3 cross(const Vector3& b) const;
  Vector3 min(const Vector3& o) const;
  Vector3 max(const Vector3& o) const;

  // M applied to the vector as a column: x' = m0 x + m1 y + m2 z, ...
  Vector3 transformed(const Matrix3& m) const;
  Vector3& transform(const Matrix3& m);
  Vector3 operator*(const Matrix3& m) const { return transformed(m); }
  Vector3& operator*=(const Matrix3& m) { return transform(m); }
};

inline Vector3 operator*(float k, const Vector3& v) { return v.scale(k); }

}  // namespace demomath
