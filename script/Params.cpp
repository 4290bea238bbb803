/*
 * Holds the program's named parameters, one ParamNamespace of typed maps per namespace, behind a
 * single function-local instance. Each get and add first resolves its namespace through space(),
 * which inserts an empty namespace when the name is new, then works on the one map of that type.
 * The one-argument getters only forward the namespace stored by setNamespace, so it must be set
 * before they read anything. Misses and duplicate adds never throw: they write a log line and
 * either return a fallback or keep the stored value.
 */
#include "script/Params.h"

#include "base/Log.h"

using demomath::Color3;
using demomath::Color4;
using demomath::Range;
using demomath::Vector3;

namespace {

// On a hit this returns a copy of the stored value. On a miss it logs and returns `fallback`, and
// find leaves the map unchanged. Each getter picks its own fallback; for example, a missing Color4
// reads as (0, 0, 0, 0).
template <typename T>
T lookUp(const std::map<std::string, T>& map, const std::string& name, const char* typeWord,
         const T& fallback) {
  const auto it = map.find(name);
  if (it != map.end()) return it->second;
  logEntry("trying to get ", typeWord, " \"", name, "\" from params though it doesn't exist!");
  return fallback;
}

// Inserts unless the name is taken; returns false (the first value stays)
// when it is, so the caller can write its own duplicate line.
template <typename T>
bool insertNew(std::map<std::string, T>& map, const std::string& name, const T& value) {
  return map.emplace(name, value).second;
}

void logDuplicate(const char* typeWord, const std::string& name) {
  logEntry("trying to add ", typeWord, " \"", name, "\" into params though it already exists!");
}

}  // namespace

// The static is built on the first call. The constructor is private, so callers reach the store
// through this function.
Params& Params::instance() {
  static Params params;
  return params;
}

// For example, "TunnelScene" becomes "tunnelscene", while non-ASCII bytes pass through unchanged.
void Params::setNamespace(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  currentNamespace_ = lower;
}

float Params::getFloat(const std::string& name) { return getFloat(currentNamespace_, name); }
// Because space() goes through operator[], reading from a namespace that was never added creates
// it empty. After such a read, hasNamespace reports that namespace as present.
float Params::getFloat(const std::string& s, const std::string& name) {
  return lookUp(space(s).floats, name, "float", 0.0f);
}

int Params::getInt(const std::string& name) { return getInt(currentNamespace_, name); }
int Params::getInt(const std::string& s, const std::string& name) {
  return lookUp(space(s).ints, name, "int", 0);
}

bool Params::getBool(const std::string& name) { return getBool(currentNamespace_, name); }
bool Params::getBool(const std::string& s, const std::string& name) {
  return lookUp(space(s).bools, name, "bool", true);
}

int Params::getBlendMode(const std::string& name) { return getBlendMode(currentNamespace_, name); }
int Params::getBlendMode(const std::string& s, const std::string& name) {
  return lookUp(space(s).blendModes, name, "blendmode", 0);
}

Vector3 Params::getVector3(const std::string& name) { return getVector3(currentNamespace_, name); }
Vector3 Params::getVector3(const std::string& s, const std::string& name) {
  return lookUp(space(s).vector3s, name, "Vector3", Vector3());
}

Color3 Params::getColor3(const std::string& name) { return getColor3(currentNamespace_, name); }
Color3 Params::getColor3(const std::string& s, const std::string& name) {
  return lookUp(space(s).color3s, name, "Color3", Color3());
}

Color4 Params::getColor4(const std::string& name) { return getColor4(currentNamespace_, name); }
Color4 Params::getColor4(const std::string& s, const std::string& name) {
  // A missing colour is fully transparent black, alpha included.
  return lookUp(space(s).color4s, name, "Color4", Color4(0, 0, 0, 0));
}

Range Params::getRange(const std::string& name) { return getRange(currentNamespace_, name); }
Range Params::getRange(const std::string& s, const std::string& name) {
  return lookUp(space(s).ranges, name, "range", Range());
}

std::string Params::getString(const std::string& name) { return getString(currentNamespace_, name); }
std::string Params::getString(const std::string& s, const std::string& name) {
  return lookUp(space(s).strings, name, "string", std::string());
}

void Params::addFloat(const std::string& s, const std::string& name, float value) {
  // Duplicate example: addFloat("tunnel", "speed", 2) followed by addFloat("tunnel", "speed", 5)
  // logs the value 5, but "speed" keeps 2.
  if (!insertNew(space(s).floats, name, value)) {
    logEntry("trying to add float \"", name, "\" with value ", value,
             " into params though it already exists!");
  }
}

void Params::addInt(const std::string& s, const std::string& name, int value) {
  if (!insertNew(space(s).ints, name, value)) {
    logEntry("trying to add int \"", name, "\" with value ", value,
             " into params though it already exists!");
  }
}

void Params::addBlendMode(const std::string& s, const std::string& name, int value) {
  // Blend modes are stored integers and report their duplicates as ints.
  if (!insertNew(space(s).blendModes, name, value)) {
    logEntry("trying to add int \"", name, "\" with value ", value,
             " into params though it already exists!");
  }
}

void Params::addBool(const std::string& s, const std::string& name, bool value) {
  if (!insertNew(space(s).bools, name, value)) logDuplicate("bool", name);
}

void Params::addVector3(const std::string& s, const std::string& name, const Vector3& value) {
  if (!insertNew(space(s).vector3s, name, value)) logDuplicate("vector3", name);
}

void Params::addColor3(const std::string& s, const std::string& name, const Color3& value) {
  if (!insertNew(space(s).color3s, name, value)) logDuplicate("color3", name);
}

void Params::addColor4(const std::string& s, const std::string& name, const Color4& value) {
  if (!insertNew(space(s).color4s, name, value)) logDuplicate("color4", name);
}

void Params::addRange(const std::string& s, const std::string& name, const Range& value) {
  if (!insertNew(space(s).ranges, name, value)) logDuplicate("range", name);
}

void Params::addString(const std::string& s, const std::string& name, const std::string& value) {
  if (!insertNew(space(s).strings, name, value)) {
    logEntry("trying to add string  \"", name, "\" into params though it already exists!");
  }
}

void Params::clear() {
  // Assigning a fresh ParamNamespace empties all nine maps but keeps the key. As a result,
  // hasNamespace stays true across a reload.
  for (auto& entry : namespaces_) entry.second = ParamNamespace();
}

// Once currentNamespace_ is empty, the one-argument getters read the namespace named "", and
// space() creates it on their first call.
void Params::reset() {
  namespaces_.clear();
  currentNamespace_.clear();
}
