#pragma once
// Spline: a named one-dimensional animation curve over demo time, made of
// control points kept in time order and one of six interpolation types.
//
// Use: add points (addPoint), pick a type, then ask valueAt(t) every frame.
// The editing operations are those the spline editor needs; each one leaves
// the points sorted by time with every split pair linked (see ControlPoint).
//
// What it does NOT do: read or write files (SplineManager does), or own any
// notion of the clock. It is plain data and arithmetic, testable alone.

#include <string>
#include <vector>

#include "math/ControlPoint.h"

namespace demomath {

class Spline {
 public:
  // Interpolation types, as stored in spline files.
  enum Type : unsigned {
    Piecewise = 0,  // each point's value over the interval that ends at it
    Linear = 1,
    Cosine = 2,
    Cubic = 3,     // needs four points
    Cardinal = 4,  // needs four points; tangents scaled by stiffness
    Hermite = 5,   // needs four points; shaped by tension and bias
  };

  // ---- queries ----
  // The curve at time t (ms). No points: 0; one point: its value; otherwise
  // the interpolated value clamped into the value range.
  float valueAt(int t) const;
  int pointCount() const { return static_cast<int>(points_.size()); }
  // The point at index i, clamped into the list (below 0 the first, past
  // the end the last). An empty spline gives a zero point.
  const ControlPoint& point(int i) const;
  bool isValidIndex(int i) const { return i >= 0 && i < pointCount(); }
  // Time of the first / last point, 0 without points.
  int startTime() const;
  int endTime() const;
  // The first index i below count - 1 with time(i) <= t < time(i + 1), or -1.
  int segmentAt(int t) const;
  const std::vector<ControlPoint>& points() const { return points_; }

  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  unsigned type() const { return type_; }
  void setType(unsigned type) { type_ = type; }
  float stiffness() const { return stiffness_; }
  void setStiffness(float v) { stiffness_ = v; }
  float tension() const { return tension_; }
  void setTension(float v) { tension_ = v; }
  float bias() const { return bias_; }
  void setBias(float v) { bias_ = v; }
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void setValueRange(float minimum, float maximum) {
    minValue_ = minimum;
    maxValue_ = maximum;
  }

  // ---- editing ----
  // Appends an unsplit point.
  void addPoint(int time, float value);
  // Appends a copy of a whole point, as read from a file.
  void addPoint(const ControlPoint& point);
  // Appends many points with one sort (loading a file): the same points,
  // order and pair links as adding them one by one, in n log n.
  void addPoints(const std::vector<ControlPoint>& points);
  // Moves point i, and the other half of its pair when it is split. The
  // points are sorted again, so the moved point may change places: returns
  // its new index (-1 for an invalid i).
  int setPointTime(int i, int time);
  void setPointValue(int i, float value);
  // Removes point i; a split point goes together with the other half of its
  // pair (the neighbour on the side its partner index points to).
  void removePoint(int i);
  // Turns point i (not the first) into a split pair: a new point with the
  // same time and value + 0.2 is inserted before it, so the new point is
  // index i and the old one i + 1.
  void splitPoint(int i);
  // Makes point i an ordinary point again and removes its other half.
  void unsplitPoint(int i);
  // Moves every point by d ms, but never the first point before time 0.
  void shiftTime(int d);
  // Shifts so that the first point lands on t (on 0 when t is negative).
  void setStartTime(int t);
  // Removes every point.
  void clearPoints() { points_.clear(); }

 private:
  // Stable sort by time, then re-links adjacent split points of equal time.
  // Returns the new index of the point that was at `track` (-1 for none).
  int sortPoints(int track = -1);
  // The other half of split point i on the side its partner index names,
  // when that neighbour really is one (split, same time); else -1.
  int pairNeighbour(int i) const;
  float interpolate(int t) const;
  float interpolateSimple(int t) const;
  float interpolateFourPoint(int t) const;

  std::vector<ControlPoint> points_;
  std::string name_;
  unsigned type_ = Linear;
  float stiffness_ = 0.0f;
  float tension_ = 0.0f;
  float bias_ = 0.0f;
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
};

}  // namespace demomath
