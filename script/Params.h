#pragma once
// Params: every tunable value of the production, as typed named parameters
// grouped in namespaces. The script reader empties the store at each load
// and adds what the namespace blocks declare. A scene reads through a
// ParamView bound to its own namespace (ParamView.h); the two-argument
// getters name the namespace, and the one-argument ones read the namespace
// last selected with setNamespace (tests; the program reads by view).
//
// Each type has its own map, so a float "size" and an int "size" in one
// namespace do not collide. A missing parameter is logged and reads as the
// type's neutral value (a missing bool reads as true). The first definition
// of a name wins; a second add is logged and ignored. Names are stored as
// given: the reader lower-cases them, and callers ask in lower case.

#include <map>
#include <string>

#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Range.h"
#include "math/Vector3.h"

struct ParamNamespace {
  std::map<std::string, float> floats;
  std::map<std::string, int> ints;
  std::map<std::string, demomath::Vector3> vector3s;
  std::map<std::string, demomath::Color3> color3s;
  std::map<std::string, demomath::Color4> color4s;
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;
  std::map<std::string, int> blendModes;
  std::map<std::string, demomath::Range> ranges;
};

class Params {
 public:
  static Params& instance();

  // Selects the namespace the one-argument getters read, lower-cased
  // (only A to Z change), so a scene may pass its class name.
  void setNamespace(const std::string& name);
  const std::string& currentNamespace() const { return currentNamespace_; }

  // A get names its namespace into existence (empty) when it is missing.
  float getFloat(const std::string& name);
  float getFloat(const std::string& space, const std::string& name);
  int getInt(const std::string& name);
  int getInt(const std::string& space, const std::string& name);
  bool getBool(const std::string& name);
  bool getBool(const std::string& space, const std::string& name);
  int getBlendMode(const std::string& name);
  int getBlendMode(const std::string& space, const std::string& name);
  demomath::Vector3 getVector3(const std::string& name);
  demomath::Vector3 getVector3(const std::string& space, const std::string& name);
  demomath::Color3 getColor3(const std::string& name);
  demomath::Color3 getColor3(const std::string& space, const std::string& name);
  demomath::Color4 getColor4(const std::string& name);
  demomath::Color4 getColor4(const std::string& space, const std::string& name);
  demomath::Range getRange(const std::string& name);
  demomath::Range getRange(const std::string& space, const std::string& name);
  std::string getString(const std::string& name);
  std::string getString(const std::string& space, const std::string& name);

  void addFloat(const std::string& space, const std::string& name, float value);
  void addInt(const std::string& space, const std::string& name, int value);
  void addBool(const std::string& space, const std::string& name, bool value);
  void addBlendMode(const std::string& space, const std::string& name, int value);
  void addVector3(const std::string& space, const std::string& name, const demomath::Vector3& value);
  void addColor3(const std::string& space, const std::string& name, const demomath::Color3& value);
  void addColor4(const std::string& space, const std::string& name, const demomath::Color4& value);
  void addRange(const std::string& space, const std::string& name, const demomath::Range& value);
  void addString(const std::string& space, const std::string& name, const std::string& value);

  // Empties every parameter map; the namespaces stay (empty) and the
  // current namespace is kept.
  void clear();
  // Forgets the namespaces and the current namespace too (tests).
  void reset();

  const std::map<std::string, ParamNamespace>& namespaces() const { return namespaces_; }
  bool hasNamespace(const std::string& space) const { return namespaces_.count(space) != 0; }

 private:
  Params() = default;
  ParamNamespace& space(const std::string& name) { return namespaces_[name]; }

  std::string currentNamespace_;
  std::map<std::string, ParamNamespace> namespaces_;
};
