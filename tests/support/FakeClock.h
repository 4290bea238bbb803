#pragma once
// A millisecond clock the test sets by hand, in place of the platform timer
// while the object lives.

#include <cstdint>

class FakeClock {
 public:
  explicit FakeClock(uint32_t start = 100000);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  uint32_t now;
};
