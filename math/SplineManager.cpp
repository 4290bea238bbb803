/*
 * A process-wide registry that maps names to spline pointers it does not own. getSpline and
 * valueOf look splines up by name, log a miss, and return null or 0. isSafeName screens names that
 * will become file names.
 */
#include "math/SplineManager.h"

#include "base/Log.h"

namespace demomath {

SplineManager& SplineManager::instance() {
  // Never destroyed: windows that own splines unregister them from their
  // destructors, which may run during static destruction.
  static SplineManager* manager = new SplineManager();
  return *manager;
}

void SplineManager::addSpline(Spline* spline) {
  if (!spline) return;
  // The key is the name at the time of this call. A second spline with the same name replaces the
  // first.
  splines_[spline->name()] = spline;
}

void SplineManager::removeSpline(const Spline* spline) {
  // Entries are matched by pointer, not by name, so every key holding this spline is erased. erase
  // returns the next iterator, which keeps the loop valid.
  for (auto it = splines_.begin(); it != splines_.end();) {
    if (it->second == spline) {
      it = splines_.erase(it);
    } else {
      ++it;
    }
  }
}

Spline* SplineManager::getSpline(const std::string& name) const {
  const auto it = splines_.find(name);
  if (it == splines_.end()) {
    logEntry("cannot find spline ", name);
    return nullptr;
  }
  return it->second;
}

float SplineManager::valueOf(const std::string& name, int t) const {
  const Spline* spline = getSpline(name);
  if (!spline) return 0.0f;
  return spline->valueAt(t);
}

bool SplineManager::isSafeName(const std::string& name) {
  // ".." anywhere is refused, so "a..b" fails as well.
  if (name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes are compared unsigned, so UTF-8 bytes above 0x7f pass, while NUL falls under the 0x20
    // test.
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace demomath
