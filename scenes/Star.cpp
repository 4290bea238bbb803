/*
 * Creates random sky stars and appends them to a point batch.
 */
#include "scenes/Star.h"

#include <algorithm>
#include <cmath>

#include "math/Random.h"
#include "scenes/VertexBatch.h"

namespace scenes {

Star makeStar(float ramp, const demomath::Range& fade) {
  Star star;
  star.position = demomath::randomOnSphere(1.0f) * 500.0f;
  // Folds the lower half onto the upper. A star on the horizon (y 0) gets alpha 0; with ramp 0.01,
  // y 50 gives 0.5 before the fade factor.
  star.position.y = std::fabs(star.position.y);
  const float alpha = std::min(star.position.y * ramp, 1.0f) * fade.random();
  star.color = demomath::Color4(1.0f, 1.0f, 1.0f, alpha);
  return star;
}

void appendStars(VertexBatch& points, const std::vector<Star>& stars) {
  // One vertex per star.
  points.reserve(points.size() + stars.size());
  for (const Star& star : stars) {
    points.color(star.color);
    points.vertex(star.position);
  }
}

}  // namespace scenes
