/*
 * Draws shapes into coverage masks by distance. Each routine visits the shape's bounding box grown
 * by two pixels and measures each pixel centre's distance to the shape. That distance becomes
 * coverage through a one-pixel ramp. All writes go through keep, which skips pixels outside the
 * mask and keeps the larger value, so the order of layering does not change the result.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {

// Coverage is 1 up to halfWidth - 0.5 from the centre line and 0 from halfWidth + 0.5. With half
// width 1, distance 1.2 gives 0.3.
float coverage(float distance, float halfWidth) {
  return std::min(1.0f, std::max(0.0f, halfWidth + 0.5f - distance));
}

void keep(imagekit::Mask& mask, int x, int y, float value) {
  // Off-mask pixels and values of 0 or less are ignored. Taking the maximum means a later shape
  // never lowers coverage.
  if (x < 0 || y < 0 || x >= mask.width || y >= mask.height || value <= 0.0f) return;
  float& v = mask.at(x, y);
  v = std::max(v, value);
}

}  // namespace

void strokeSegment(imagekit::Mask& mask, float x0, float y0, float x1, float y1, float halfWidth) {
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float lengthSquared = dx * dx + dy * dy;
  const int minX = static_cast<int>(std::floor(std::min(x0, x1) - halfWidth - 2));
  const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + halfWidth + 2));
  const int minY = static_cast<int>(std::floor(std::min(y0, y1) - halfWidth - 2));
  const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + halfWidth + 2));
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const float px = x + 0.5f - x0;
      const float py = y + 0.5f - y0;
      // t projects the pixel centre onto the segment and is clamped to 0..1. Past either end, the
      // distance is to the nearer end point, which gives round caps. A zero-length segment draws a
      // dot.
      float t = lengthSquared > 0.0f ? (px * dx + py * dy) / lengthSquared : 0.0f;
      t = std::min(1.0f, std::max(0.0f, t));
      const float ex = px - dx * t;
      const float ey = py - dy * t;
      keep(mask, x, y, coverage(std::sqrt(ex * ex + ey * ey), halfWidth));
    }
  }
}

void fillDisc(imagekit::Mask& mask, float cx, float cy, float radius) {
  const int minX = static_cast<int>(std::floor(cx - radius - 2));
  const int maxX = static_cast<int>(std::ceil(cx + radius + 2));
  const int minY = static_cast<int>(std::floor(cy - radius - 2));
  const int maxY = static_cast<int>(std::ceil(cy + radius + 2));
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const float dx = x + 0.5f - cx;
      const float dy = y + 0.5f - cy;
      // The same one-pixel ramp with no half width: coverage is 1 up to radius - 0.5 and 0 beyond
      // radius + 0.5.
      keep(mask, x, y, std::min(1.0f, std::max(0.0f, radius + 0.5f - std::sqrt(dx * dx + dy * dy))));
    }
  }
}

void strokeDiamond(imagekit::Mask& mask, float cx, float cy, float radius, float halfWidth) {
  // Four segments, corner to corner, from the top corner. Their round caps overlap at the corners
  // and merge through the maximum.
  strokeSegment(mask, cx, cy - radius, cx + radius, cy, halfWidth);
  strokeSegment(mask, cx + radius, cy, cx, cy + radius, halfWidth);
  strokeSegment(mask, cx, cy + radius, cx - radius, cy, halfWidth);
  strokeSegment(mask, cx - radius, cy, cx, cy - radius, halfWidth);
}

void strokeCircle(imagekit::Mask& mask, float cx, float cy, float radius, float halfWidth) {
  const int minX = static_cast<int>(std::floor(cx - radius - halfWidth - 2));
  const int maxX = static_cast<int>(std::ceil(cx + radius + halfWidth + 2));
  const int minY = static_cast<int>(std::floor(cy - radius - halfWidth - 2));
  const int maxY = static_cast<int>(std::ceil(cy + radius + halfWidth + 2));
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const float dx = x + 0.5f - cx;
      const float dy = y + 0.5f - cy;
      // The distance to the ring is the distance from the centre minus the radius, taken as a
      // magnitude.
      keep(mask, x, y, coverage(std::fabs(std::sqrt(dx * dx + dy * dy) - radius), halfWidth));
    }
  }
}

void stamp(imagekit::Mask& target, const imagekit::Mask& source, int x, int y, float gain) {
  for (int sy = 0; sy < source.height; ++sy) {
    // gain scales each source value before it is compared with the target.
    for (int sx = 0; sx < source.width; ++sx) keep(target, x + sx, y + sy, source.get(sx, sy) * gain);
  }
}

}  // namespace picgen
