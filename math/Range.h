#pragma once
// Range: two floats as written in the script, the lower end first.

namespace demomath {

class Range {
 public:
  float first = 0.0f;
  float second = 0.0f;

  Range() = default;
  Range(float first, float second) : first(first), second(second) {}

  bool operator==(const Range& o) const { return first == o.first && second == o.second; }
  bool operator!=(const Range& o) const { return !(*this == o); }

  void zero() { first = second = 0.0f; }
  // first + u (second - first) with u = randomFloat(1): draws one number.
  float random() const;
  // 0 below first, 1 above second, the linear position in between. A range
  // whose ends are equal gives 0 or 1 on either side and 0 at the end itself.
  float normalize(float x) const;
};

}  // namespace demomath
