#pragma once
// Star: one point of Mordvale's sky, a position on the upper half of a
// sphere of radius 500 and a colour whose alpha fades towards the horizon.

#include <vector>

#include "math/Color4.h"
#include "math/Range.h"
#include "math/Vector3.h"

namespace scenes {

class VertexBatch;

struct Star {
  demomath::Vector3 position;
  demomath::Color4 color;
};

// Draws one star from the global generator: a point of randomOnSphere(1)
// x 500 lifted to the upper hemisphere, then the alpha
// min(y x ramp, 1) x (a random value of fade). Two draws per star, in
// that order.
Star makeStar(float ramp, const demomath::Range& fade);

// One point per star, in its colour (alpha times its alpha multiplier).
void appendStars(VertexBatch& points, const std::vector<Star>& stars);

}  // namespace scenes
