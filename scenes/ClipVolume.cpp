#include "scenes/ClipVolume.h"

#include <cmath>

namespace scenes {

namespace {

// How far beyond a plane a point must be, relative to its coordinates'
// size: far above float rounding, far below a pixel.
constexpr double kMargin = 1e-4;

}  // namespace

ClipVolume::ClipVolume(const float projection[16], const float modelView[16]) {
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += double(projection[k * 4 + row]) * double(modelView[column * 4 + k]);
      m_[column * 4 + row] = sum;
    }
  }
}

bool ClipVolume::outside(const demomath::Vector3* points, int count) const {
  if (count <= 0) return false;
  // One bit a plane: -x, +x, -y, +y, -z, +z; a plane is a separating one
  // while every point so far is beyond it.
  unsigned common = 0x3f;
  for (int i = 0; i < count && common; ++i) {
    const double p[4] = {points[i].x, points[i].y, points[i].z, 1.0};
    double c[4];
    for (int row = 0; row < 4; ++row) {
      c[row] = m_[row] * p[0] + m_[4 + row] * p[1] + m_[8 + row] * p[2] + m_[12 + row] * p[3];
    }
    const double w = c[3];
    unsigned beyond = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const double v = c[axis];
      const double slack = kMargin * (std::fabs(v) + std::fabs(w));
      if (v < -w - slack) beyond |= 1u << (axis * 2);
      if (v > w + slack) beyond |= 1u << (axis * 2 + 1);
    }
    common &= beyond;
  }
  return common != 0;
}

}  // namespace scenes
