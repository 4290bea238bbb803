#include "math/Random.h"

#include <cmath>
#include <random>

namespace demomath {
namespace {
// std::mt19937 is specified to be exactly the reference MT19937: seed() is
// init_genrand and operator() the tempered genrand_int32 (the tests check the
// reference outputs).
std::mt19937& generator() {
  static std::mt19937 mt;
  return mt;
}

// The float pi the scenes were tuned with, not the exact value.
constexpr float kPi = 3.141592f;
}  // namespace

void seedRandom(uint32_t seed) { generator().seed(seed); }

uint32_t randomUInt() { return static_cast<uint32_t>(generator()()); }

float randomFloat(float scale) {
  const double u = randomUInt() * (1.0 / 4294967296.0);
  return static_cast<float>(u) * scale;
}

uint32_t randomInt(uint32_t n) {
  const uint32_t r = randomUInt();
  return n == 0 ? 0 : r % n;
}

bool randomChance(float p) { return randomFloat(1.0f) < p; }

float randomBetween(float a, float b) { return a + randomFloat(1.0f) * (b - a); }

int randomIntBetween(int a, int b) {
  if (a == b) return a;
  const uint32_t r = randomUInt() >> 1;
  // Unsigned arithmetic: the distance between any two ints fits in 32 bits,
  // and the result always lies between the two ends.
  const int low = a < b ? a : b;
  const int high = a < b ? b : a;
  const uint32_t distance = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
  return static_cast<int>(static_cast<uint32_t>(low) + (r & distance));
}

Vector3 randomOnSphere(float radius) {
  const float u1 = randomFloat(1.0f);
  const float u2 = randomFloat(1.0f);
  const float theta = 2.0f * kPi * u2;
  const float phi = kPi * u1;
  const float st = std::sin(theta);
  return Vector3(radius * (st * std::cos(phi)), radius * (st * std::sin(phi)),
                 radius * std::cos(theta));
}

}  // namespace demomath
