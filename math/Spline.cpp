#include "math/Spline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace demomath {
namespace {

// Times come from files and from dragging; sums that leave the 32-bit range
// stop at its ends instead of wrapping.
int clampTime(int64_t t) {
  if (t < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (t > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(t);
}

// Position of t between t0 and t1 (t0 < t1): the difference is formed in
// integers and divided in floating point.
float mu(int t, int t0, int t1) {
  const float num = static_cast<float>(static_cast<int64_t>(t) - t0);
  const float den = static_cast<float>(static_cast<int64_t>(t1) - t0);
  return num / den;
}

}  // namespace

// ---- queries -------------------------------------------------------------

const ControlPoint& Spline::point(int i) const {
  static const ControlPoint kNone;
  if (points_.empty()) return kNone;
  if (i < 0) return points_.front();
  if (i >= pointCount()) return points_.back();
  return points_[i];
}

int Spline::startTime() const { return points_.empty() ? 0 : points_.front().time; }

int Spline::endTime() const { return points_.empty() ? 0 : points_.back().time; }

int Spline::segmentAt(int t) const {
  for (int i = 0; i + 1 < pointCount(); ++i) {
    if (points_[i].time <= t && t < points_[i + 1].time) return i;
  }
  return -1;
}

float Spline::valueAt(int t) const {
  if (points_.empty()) return 0.0f;
  if (points_.size() == 1) return points_.front().value;
  const float v = interpolate(t);
  if (v < minValue_) return minValue_;
  if (v > maxValue_) return maxValue_;
  return v;
}

float Spline::interpolate(int t) const {
  switch (type_) {
    case Piecewise:
    case Linear:
    case Cosine:
      return interpolateSimple(t);
    case Cubic:
    case Cardinal:
    case Hermite:
      return interpolateFourPoint(t);
    default:
      return 0.0f;
  }
}

float Spline::interpolateSimple(int t) const {
  // k: the first point at or after t.
  const auto at = std::find_if(points_.begin(), points_.end(),
                               [t](const ControlPoint& p) { return p.time >= t; });
  if (at == points_.end()) return points_.back().value;
  if (at == points_.begin()) return points_.front().value;
  const ControlPoint& a = *(at - 1);
  const ControlPoint& b = *at;
  const float m = mu(t, a.time, b.time);
  switch (type_) {
    case Piecewise:
      return b.value;
    case Linear:
      return a.value + (b.value - a.value) * m;
    default: {  // Cosine
      const float kPi = 3.141592f;
      const float c = (1.0f - std::cos(m * kPi)) * 0.5f;
      return (1.0f - c) * a.value + c * b.value;
    }
  }
}

float Spline::interpolateFourPoint(int t) const {
  const int n = pointCount();
  if (n < 4) return points_.front().value;
  if (t <= points_.front().time) return points_.front().value;
  if (t >= points_.back().time) return points_.back().value;
  const int i = segmentAt(t);
  if (i < 0) return points_.front().value;  // not reached: t lies inside the points

  const bool first = i == 0;
  const bool last = i == n - 2;
  if ((type_ == Cubic || type_ == Hermite) && (first || last)) {
    return first ? points_.front().value : points_.back().value;
  }

  const float y0 = first ? 0.0f : points_[i - 1].value;
  const float y1 = points_[i].value;
  const float y2 = points_[i + 1].value;
  const float y3 = last ? 0.0f : points_[i + 2].value;
  const float m = mu(t, points_[i].time, points_[i + 1].time);
  const float m2 = m * m;
  const float m3 = m2 * m;

  if (type_ == Cubic) {
    const float a0 = y3 - y2 - y0 + y1;
    const float a1 = y0 - y1 - a0;
    const float a2 = y2 - y0;
    const float a3 = y1;
    return a0 * m3 + a1 * m2 + a2 * m + a3;
  }

  const float h00 = 2 * m3 - 3 * m2 + 1;
  const float h01 = 3 * m2 - 2 * m3;
  const float h10 = m3 - 2 * m2 + m;
  const float h11 = m3 - m2;
  if (type_ == Cardinal) {
    const float t1 = first ? 0.0f : y2 - y0;
    const float t2 = last ? 0.0f : y3 - y1;
    return h00 * y1 + h01 * y2 + stiffness_ * (h10 * t1 + h11 * t2);
  }

  // Hermite
  const float g = 1.0f - tension_;
  const float b = bias_;
  const float m0 = (y1 - y0) * (1 + b) * g * 0.5f + (y2 - y1) * (1 - b) * g * 0.5f;
  const float m1 = (y2 - y1) * (1 + b) * g * 0.5f + (y3 - y2) * (1 - b) * g * 0.5f;
  return h00 * y1 + h10 * m0 + h11 * m1 + h01 * y2;
}

// ---- editing -------------------------------------------------------------

int Spline::sortPoints(int track) {
  // Sort positions rather than points, so the caller can follow one point.
  std::vector<int> order(points_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return points_[a].time < points_[b].time; });
  std::vector<ControlPoint> sorted;
  sorted.reserve(points_.size());
  int tracked = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(points_[order[i]]);
    if (order[i] == track) tracked = static_cast<int>(i);
  }
  points_.swap(sorted);

  for (int i = 0; i + 1 < pointCount(); ++i) {
    ControlPoint& a = points_[i];
    ControlPoint& b = points_[i + 1];
    if (a.time == b.time && a.split && b.split) {
      a.partner = i + 1;
      b.partner = i;
    }
  }
  return tracked;
}

int Spline::pairNeighbour(int i) const {
  const ControlPoint& p = points_[i];
  if (!p.split) return -1;
  const int j = p.partner > i ? i + 1 : i - 1;
  if (!isValidIndex(j)) return -1;
  const ControlPoint& q = points_[j];
  // A link that does not lead to a real other half (a hand-edited file, a
  // lone split point) must not take an unrelated point with it.
  if (!q.split || q.time != p.time) return -1;
  return j;
}

void Spline::addPoint(int time, float value) { addPoint(ControlPoint(time, value, false, -1)); }

void Spline::addPoint(const ControlPoint& point) { addPoints({point}); }

void Spline::addPoints(const std::vector<ControlPoint>& points) {
  // One stable sort of old points followed by the new ones gives what a
  // sort after every append gives: a new point goes after every point of
  // its time. Equal-time neighbours stay neighbours as points are added,
  // so the final re-linking reaches every pair the step-by-step one did.
  points_.insert(points_.end(), points.begin(), points.end());
  sortPoints();
}

int Spline::setPointTime(int i, int time) {
  if (!isValidIndex(i)) return -1;
  ControlPoint& p = points_[i];
  const int other = pairNeighbour(i);
  p.time = time;
  if (other >= 0) points_[other].time = time;
  return sortPoints(i);
}

void Spline::setPointValue(int i, float value) {
  if (!isValidIndex(i)) return;
  points_[i].value = value;
  sortPoints();
}

void Spline::removePoint(int i) {
  if (!isValidIndex(i)) return;
  const int other = pairNeighbour(i);
  if (other < 0) {
    points_.erase(points_.begin() + i);
  } else {
    const int lo = std::min(i, other);
    points_.erase(points_.begin() + lo, points_.begin() + lo + 2);
  }
  sortPoints();
}

void Spline::splitPoint(int i) {
  if (!isValidIndex(i) || i == 0) return;
  points_[i].split = true;
  const ControlPoint added(points_[i].time, points_[i].value + 0.2f, true, -1);
  points_.insert(points_.begin() + i, added);
  sortPoints();
}

void Spline::unsplitPoint(int i) {
  if (!isValidIndex(i)) return;
  const int other = pairNeighbour(i);
  points_[i].split = false;
  points_[i].partner = -1;
  if (other >= 0) points_.erase(points_.begin() + other);
  // The removal moves every later point down by one; re-linking keeps the
  // partner indices of the pairs after it pointing at their other halves.
  sortPoints();
}

void Spline::shiftTime(int d) {
  if (points_.empty()) return;
  int64_t delta = d;
  const int64_t first = points_.front().time;
  if (first + delta < 0) delta = -first;
  for (ControlPoint& p : points_) p.time = clampTime(p.time + delta);
  sortPoints();
}

void Spline::setStartTime(int t) {
  shiftTime(clampTime(static_cast<int64_t>(t) - startTime()));
}

}  // namespace demomath
