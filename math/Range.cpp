#include "math/Range.h"

#include "math/Random.h"

namespace demomath {

float Range::random() const { return first + randomFloat(1.0f) * (second - first); }

float Range::normalize(float x) const {
  if (x < first) return 0.0f;
  if (x > second) return 1.0f;
  const float span = second - first;
  // An empty range would divide 0 by 0; a value sitting on it has reached
  // neither side, so it counts as the start.
  if (span == 0.0f) return 0.0f;
  return (x - first) / span;
}

}  // namespace demomath
