#pragma once
// Color4: an RGBA colour plus alphaScale, a multiplier applied to the alpha
// only when the colour is sent to OpenGL (a fade can dim a colour read from
// the script without changing the colour itself).

namespace demomath {

class Color4 {
 public:
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  float alphaScale = 1.0f;

  Color4() = default;
  Color4(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

  bool operator==(const Color4& o) const {
    return r == o.r && g == o.g && b == o.b && a == o.a && alphaScale == o.alphaScale;
  }
  bool operator!=(const Color4& o) const { return !(*this == o); }

  // The alpha to draw with: alphaScale * a.
  float appliedAlpha() const { return alphaScale * a; }
};

}  // namespace demomath
