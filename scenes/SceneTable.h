#pragma once
// The one place a scene type is named. A row gives the name the script's
// timeline uses, the parameter namespace the scene reads (its script
// block), and a factory. The production makes one scene of every row at
// start-up and hands each its own context, bound to that namespace.
//
// Adding a scene type: write the class (a render::Scene), then add its row
// to the table in SceneTable.cpp. Nothing else names it.

#include <memory>
#include <vector>

#include "render/Scene.h"

namespace scenes {

struct SceneType {
  const char* name;           // as the timeline names it ("mordvale")
  const char* paramNamespace; // the namespace block it reads ("Mordvale")
  std::unique_ptr<render::Scene> (*make)();
};

// Every scene type, in the order the production registers them.
const std::vector<SceneType>& sceneTypes();

}  // namespace scenes
