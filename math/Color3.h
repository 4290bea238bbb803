#pragma once
// Color3: an RGB colour of three floats with value semantics. The drawing
// code hands its channels to OpenGL itself; this type is arithmetic only.

namespace demomath {

class Color3 {
 public:
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;

  Color3() = default;
  Color3(float r, float g, float b) : r(r), g(g), b(b) {}

  bool operator==(const Color3& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3& o) const { return !(*this == o); }

  Color3 operator+(const Color3& o) const { return Color3(r + o.r, g + o.g, b + o.b); }
  Color3 operator-(const Color3& o) const { return Color3(r - o.r, g - o.g, b - o.b); }
  Color3 operator*(float k) const { return Color3(r * k, g * k, b * k); }
  Color3& operator+=(const Color3& o) { return *this = *this + o; }
  Color3& operator-=(const Color3& o) { return *this = *this - o; }
  Color3& operator*=(float k) { return *this = *this * k; }

  // Each channel moved towards c by t: v + t (c.v - v).
  Color3 lerp(const Color3& c, float t) const {
    return Color3(r + t * (c.r - r), g + t * (c.g - g), b + t * (c.b - b));
  }
};

}  // namespace demomath
