#pragma once
// SplineManager: the registry of splines by name, and the reader and writer
// of spline files ("data\splines\" + name + ".txt").
//
// The manager only refers to splines: addSpline stores a pointer under the
// spline's current name, and nothing is copied or deleted. Loading appends
// a file's points to the spline it is given; saving replaces the file.
//
// A spline file is plain text, one entry per line:
//   name = curve
//   points = 2
//   type = 4
//   stiffness = 0.5
//   tension = 0
//   bias = 0
//   controlpoint 0 = 0 0 false -1
//   controlpoint 1 = 1500 0.25 false -1
// Keys are read case-insensitively (the whole file is lower-cased, so the
// name comes back in lower case), unknown keys and unparsable numbers are
// not errors (the line is ignored or the field becomes 0), a name line
// without a value leaves the spline's name as it was, and the point count
// line is not trusted: every controlpoint line adds one point.
//
// Names become file names, so only plain names are read or written: a name
// with a path separator, "..", NUL or a control character is refused.

#include <map>
#include <string>
#include <vector>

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
  // valueAt of that spline at the current demo time; 0 (and the same log
  // line) for a name that is not registered.
  float valueOf(const std::string& name) const;

  // Reads the file of that name into the spline, appending to its points.
  // Logs "loadspline file <path>" (also when the file is missing). False
  // when the file could not be read or the name is refused.
  bool loadSpline(const std::string& name, Spline* spline);
  // Writes the spline to the file of its current name. The file is written
  // under a temporary name in the same folder and then renamed over the old
  // one, so an interrupted save leaves the previous file whole. The folder
  // is created when it is missing. False when the name is refused or the
  // file could not be written (nothing is logged; the caller reports it).
  bool saveSpline(const Spline& spline);

  // "data\splines\" + name + ".txt"
  static std::string splinePath(const std::string& name);
  // A name that stays a plain file name inside the spline folder: no '/'
  // or '\', no "..", no NUL and no control characters.
  static bool isSafeName(const std::string& name);
  // The file's lines (already lower-cased) applied to a spline.
  static void readSplineLines(const std::vector<std::string>& lines, Spline& spline);
  // The lines of a spline's file, in file order.
  static std::vector<std::string> splineFileLines(const Spline& spline);

 private:
  SplineManager() = default;

  std::map<std::string, Spline*> splines_;
};

}  // namespace demomath
