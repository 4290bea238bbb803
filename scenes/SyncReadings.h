#pragma once
// The three sync readings the scenes use, by name, at the current demo time:
// the progress of an event (0 before, rising to 1 across it, 1 after), whether
// it has started, the value of a trigger list (sum of its decaying active
// triggers) and its count (triggers whose start has passed). A missing name
// is logged by the sync manager and reads as an event that never starts or
// an empty list.

#include <string>

namespace scenes {

float eventProgress(const std::string& name);
bool eventStarted(const std::string& name);
float triggerValue(const std::string& name);
int triggerCount(const std::string& name);

}  // namespace scenes
