// The OpenGL half of the colour types: sending a colour as the current one.
// Kept here so math/ compiles without GL.

#include "render/GL.h"
#include "math/Color3.h"
#include "math/Color4.h"

namespace demomath {

void Color3::apply() const { glColor3f(r, g, b); }

void Color3::apply(float alpha) const { glColor4f(r, g, b, alpha); }

void Color3::applyBrightness(float k) const { glColor3f(k * r, k * g, k * b); }

void Color4::apply() const { glColor4f(r, g, b, appliedAlpha()); }

}  // namespace demomath
