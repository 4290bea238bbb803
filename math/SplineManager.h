#pragma once
// SplineManager: the registry of splines by name.
//
// The manager only refers to splines: addSpline stores a pointer under the
// spline's current name, and nothing is copied or deleted.
//
// What it does NOT do: read or write spline files (app/SplineFiles.h does)
// or know the time: valueOf is told the time it evaluates at.
//
// Spline names become file names, so isSafeName tells the plain ones: a
// name with a path separator, "..", NUL or a control character is refused
// by everything that names a file after a spline.

#include <map>
#include <string>

#include "math/Spline.h"

namespace demomath {

class SplineManager {
 public:
  static SplineManager& instance();

  // Forgets every registered spline (tests start from a clean manager).
  void reset() { splines_.clear(); }

  // Stores the spline under its current name, replacing any spline stored
  // under that name. The spline must outlive its registration.
  void addSpline(Spline* spline);
  // Forgets every name under which this spline is stored (its owner is
  // going away).
  void removeSpline(const Spline* spline);
  // The spline stored under `name`; otherwise logs "cannot find spline
  // <name>" and returns null.
  Spline* getSpline(const std::string& name) const;
  // valueAt of that spline at demo time t (ms); 0 (and the same log line)
  // for a name that is not registered.
  float valueOf(const std::string& name, int t) const;

  // A name that stays a plain file name inside the spline folder: no '/'
  // or '\', no "..", no NUL and no control characters.
  static bool isSafeName(const std::string& name);

 private:
  SplineManager() = default;

  std::map<std::string, Spline*> splines_;
};

}  // namespace demomath
