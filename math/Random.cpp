#include "math/Random.h"

#include <random>

namespace demomath {
namespace {
std::mt19937& generator() {
  static std::mt19937 mt;
  return mt;
}
}  // namespace

void seedRandom(uint32_t seed) { generator().seed(seed); }
}  // namespace demomath
