#pragma once
// ControlPoint: one key of an animation spline, a value at a time.
//
// Two points at the same time that are both `split` form a pair across which
// the curve jumps; each names the other through `partner`, an index into the
// spline's point list (-1 for a point that is not split). The spline keeps
// these indices up to date whenever it reorders its points.

namespace demomath {

struct ControlPoint {
  int time = 0;        // milliseconds of demo time
  float value = 0.0f;
  bool split = false;  // one half of a split pair
  int partner = -1;    // index of the other half, -1 when not split

  ControlPoint() = default;
  ControlPoint(int time, float value, bool split = false, int partner = -1)
      : time(time), value(value), split(split), partner(partner) {}

  bool operator==(const ControlPoint& o) const {
    return time == o.time && value == o.value && split == o.split && partner == o.partner;
  }
  bool operator!=(const ControlPoint& o) const { return !(*this == o); }
};

}  // namespace demomath
