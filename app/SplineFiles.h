#pragma once
// SplineFiles: the reader and writer of spline files ("data\splines\" +
// name + ".txt"), one spline per file. The spline editor loads the spline
// it edits from its file and saves it back; the registry of splines is
// demomath::SplineManager.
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
// line is not trusted: every controlpoint line adds one point. Loading
// appends a file's points to the spline it is given; saving replaces the
// file.
//
// Names become file names, so only names SplineManager::isSafeName accepts
// are read or written.

#include <string>
#include <vector>

#include "math/Spline.h"

namespace splinefiles {

// Reads the file of that name into the spline, appending to its points.
// Logs "loadspline file <path>" (also when the file is missing). False
// when the file could not be read or the name is refused.
bool loadSpline(const std::string& name, demomath::Spline* spline);
// Writes the spline to the file of its current name. The file is written
// under a temporary name in the same folder and then renamed over the old
// one, so an interrupted save leaves the previous file whole. The folder
// is created when it is missing. False when the name is refused or the
// file could not be written (nothing is logged; the caller reports it).
bool saveSpline(const demomath::Spline& spline);

// "data\splines\" + name + ".txt"
std::string splinePath(const std::string& name);
// The file's lines (already lower-cased) applied to a spline.
void readSplineLines(const std::vector<std::string>& lines, demomath::Spline& spline);
// The lines of a spline's file, in file order.
std::vector<std::string> splineFileLines(const demomath::Spline& spline);

}  // namespace splinefiles
