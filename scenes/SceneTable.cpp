/*
 * Builds the scene-type table once. Each row pairs a timeline name and a parameter namespace with
 * make<T>, which returns a new default-constructed scene each time it is called.
 */
#include "scenes/SceneTable.h"

#include "scenes/Beacon.h"
#include "scenes/Mordvale.h"
#include "scenes/Title.h"

namespace scenes {

namespace {

template <typename T>
std::unique_ptr<render::Scene> make() {
  return std::make_unique<T>();
}

}  // namespace

const std::vector<SceneType>& sceneTypes() {
  static const std::vector<SceneType> types = {
      {"title", "Title", make<Title>},
      {"mordvale", "Mordvale", make<Mordvale>},
      {"beacon", "beacon", make<Beacon>},
  };
  return types;
}

}  // namespace scenes
