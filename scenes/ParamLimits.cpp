/*
 * Reads count parameters through a parameter view and clamps them into their limits, logging each
 * clamped value. readCount and readCountRange clamp what was read and compare the result with it;
 * only a change calls reportOnce. reportOnce keeps the last reported text for each
 * "namespace.name" key in one static map. forgetReportedLimits empties that map by calling
 * reportOnce with an empty name.
 */
#include "scenes/ParamLimits.h"

#include <map>
#include <string>
#include <sstream>

#include "base/Log.h"

namespace scenes {

namespace {

// Keeps the log to one line per parameter and value: the value last
// reported for each namespace-qualified name, as text.
void reportOnce(const std::string& space, const std::string& name, const std::string& value, const std::string& range,
                const std::string& used) {
  // One map for the whole process, shared by every view and limit.
  static std::map<std::string, std::string> reported;
  // An empty name is the reset request used by forgetReportedLimits; nothing is logged for it.
  if (name.empty()) {
    reported.clear();
    return;
  }
  const std::string key = space + "." + name;
  auto found = reported.find(key);
  // A repeat of the stored value is silent. A new value replaces it, so two values that alternate
  // are logged on every change.
  if (found != reported.end() && found->second == value) return;
  reported[key] = value;
  logEntry("parameter ", name, " = ", value, " is outside ", range, "; using ", used);
}

template <typename T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// NaN is outside every range and reads as the lower end.
template <typename T>
T clamped(T value, T min, T max) {
  // Example: clamped(6400, 0, 256) gives 256, and clamped(-3, 0, 256) gives 0.
  if (value > max) return max;
  if (value >= min) return value;
  return min;
}

}  // namespace

int readCount(const script::ParamView& params, const IntLimit& limit) {
  const int given = params.getInt(limit.name);
  const int used = clamped(given, limit.min, limit.max);
  if (used != given) reportOnce(params.space(), limit.name, text(given), text(limit.min) + ".." + text(limit.max), text(used));
  return used;
}

demomath::Range readCountRange(const script::ParamView& params, const RangeLimit& limit) {
  const demomath::Range given = params.getRange(limit.name);
  const demomath::Range used(clamped(given.first, limit.min, limit.max),
                             clamped(given.second, limit.min, limit.max));
  // Reported when either end moved; the text gives both ends, separated by a space.
  if (!(used == given)) {
    reportOnce(params.space(), limit.name, text(given.first) + " " + text(given.second),
               text(limit.min) + ".." + text(limit.max), text(used.first) + " " + text(used.second));
  }
  return used;
}

void forgetReportedLimits() { reportOnce("", "", "", "", ""); }

}  // namespace scenes
