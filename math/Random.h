#pragma once
// The one process-wide random generator (MT19937) and its helpers.

#include <cstdint>

namespace demomath {
void seedRandom(uint32_t seed);
}
