#pragma once
// Pillar: one corner post of the lumenhaven site, from its foot on the
// ground to its top. The site's particle fountain climbs the pillars and a
// ley-line network grows from each foot.

#include "math/Vector3.h"

namespace scenes {

struct Pillar {
  demomath::Vector3 bottom;
  demomath::Vector3 top;
};

}  // namespace scenes
