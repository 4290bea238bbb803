// Feeds arbitrary bytes to the spline file reader as the text of a spline
// file (split into lines and lower-cased as loading does), then evaluates the
// curve with every interpolation type, edits it, and writes and reads it
// back. Any crash, sanitizer report or hang is a fault; so is a spline whose
// points are left unsorted or whose split pairs are left unlinked.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/Spline.h"
#include "app/SplineFiles.h"
#include "base/Files.h"

using demomath::Spline;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(files::toLower(line));
    start = end + 1;
  }
  return lines;
}

void checkInvariants(const Spline& s) {
  const auto& p = s.points();
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (p[i].time > p[i + 1].time) std::abort();
    if (p[i].time == p[i + 1].time && p[i].split && p[i + 1].split &&
        (p[i].partner != static_cast<int>(i) + 1 || p[i + 1].partner != static_cast<int>(i))) {
      // Runs of three or more split points link each to the next; the last
      // link written must still hold for the final pair of the run.
      const bool runContinues = i + 2 < p.size() && p[i + 2].time == p[i].time && p[i + 2].split;
      if (!runContinues) std::abort();
    }
  }
}

void evaluate(Spline& s) {
  float sink = 0.0f;
  for (unsigned type = 0; type <= 6; ++type) {
    s.setType(type);
    for (const auto& p : s.points()) {
      sink += s.valueAt(p.time - 1) + s.valueAt(p.time) + s.valueAt(p.time + (p.time < 2147483647 ? 1 : 0));
    }
    sink += s.valueAt(0) + s.valueAt(-2147483647 - 1) + s.valueAt(2147483647);
  }
  volatile float keep = sink;
  (void)keep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Spline s;
  s.setValueRange(-1e30f, 1e30f);
  splinefiles::readSplineLines(linesOf(text), s);
  checkInvariants(s);
  evaluate(s);

  // What the editor does to a curve, at indices taken from the input.
  const int n = s.pointCount();
  const int a = n ? static_cast<int>(size % static_cast<size_t>(n + 2)) - 1 : 0;
  const int b = n ? static_cast<int>((size / 7) % static_cast<size_t>(n + 2)) - 1 : 0;
  Spline edited = s;
  edited.splitPoint(a);
  checkInvariants(edited);
  edited.setPointTime(b, static_cast<int>(size * 37));
  checkInvariants(edited);
  edited.unsplitPoint(b);
  checkInvariants(edited);
  edited.removePoint(a);
  checkInvariants(edited);
  edited.shiftTime(-static_cast<int>(size * 1000));
  checkInvariants(edited);
  if (edited.pointCount() && edited.startTime() < 0 && s.startTime() >= 0) std::abort();
  evaluate(edited);

  // Written and read back, the points keep their times and flags.
  Spline back;
  splinefiles::readSplineLines(splinefiles::splineFileLines(s), back);
  if (back.pointCount() != s.pointCount()) std::abort();
  for (int i = 0; i < s.pointCount(); ++i) {
    if (back.point(i).time != s.point(i).time || back.point(i).split != s.point(i).split) std::abort();
  }
  return 0;
}
