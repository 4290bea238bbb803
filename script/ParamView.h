#pragma once
// ParamView: the parameter store seen from one namespace. A scene is handed
// a view bound to its own namespace, so it reads its values by name without
// selecting a namespace first, and two scenes drawn in one frame cannot read
// each other's values by accident. Reads go to the store each time: a
// reload that changes a value is seen at the next read.
//
// The namespace is lower-cased (only A to Z change), as the store's names
// are, so a scene may pass its class name.

#include <string>

#include "script/Params.h"

namespace script {

class ParamView {
 public:
  ParamView(Params& store, const std::string& space) : store_(&store), space_(lowerCase(space)) {}

  const std::string& space() const { return space_; }
  Params& store() const { return *store_; }

  float getFloat(const std::string& name) const { return store_->getFloat(space_, name); }
  int getInt(const std::string& name) const { return store_->getInt(space_, name); }
  bool getBool(const std::string& name) const { return store_->getBool(space_, name); }
  int getBlendMode(const std::string& name) const { return store_->getBlendMode(space_, name); }
  demomath::Vector3 getVector3(const std::string& name) const { return store_->getVector3(space_, name); }
  demomath::Color3 getColor3(const std::string& name) const { return store_->getColor3(space_, name); }
  demomath::Color4 getColor4(const std::string& name) const { return store_->getColor4(space_, name); }
  demomath::Range getRange(const std::string& name) const { return store_->getRange(space_, name); }
  std::string getString(const std::string& name) const { return store_->getString(space_, name); }

  static std::string lowerCase(std::string name) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  }

 private:
  Params* store_;
  std::string space_;
};

}  // namespace script
