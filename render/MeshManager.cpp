/*
 * Holds meshes, materials and mesh settings in three name-keyed maps behind one shared instance.
 * loadMeshes fills the mesh map from the OBJ files of the mesh folder; the setters replace any
 * entry of the same name; the getters look up the exact name and return pointers to objects the
 * manager owns, all of which clear destroys.
 */
#include "render/MeshManager.h"

#include <vector>

#include "render/ObjReader.h"
#include "base/Files.h"
#include "base/Log.h"

namespace {
const char* const kMeshFolder = "data\\meshes\\";
}

MeshManager& MeshManager::instance() {
  static MeshManager manager;
  return manager;
}

void MeshManager::loadMeshes() {
  std::vector<std::string> names;
  listDirectory(kMeshFolder, names, true);
  for (const std::string& name : names) {
    // Names shorter than three characters get an empty extension and are reported as non-mesh
    // files.
    const std::string extension = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
    if (extension == "obj") {
      std::unique_ptr<Mesh> mesh = readObj(kMeshFolder + name);
      // A file readObj cannot read yields null and stores nothing.
      if (mesh) setMesh(name, std::move(mesh));
    } else if (extension == "msh") {
      // A format of its own that has no reader: accepted and passed over.
    } else {
      logEntry("non-mesh or material file ", name, " found in graphics directory!");
    }
  }
}

void MeshManager::setMeshSettings(const std::string& name, const MeshSettings& settings) {
  meshSettings_[name] = settings;
}

void MeshManager::setMaterial(const std::string& name, const Material& material) { materials_[name] = material; }

void MeshManager::setMesh(const std::string& name, std::unique_ptr<Mesh> mesh) { meshes_[name] = std::move(mesh); }

Mesh* MeshManager::getMesh(const std::string& name) {
  const auto it = meshes_.find(name);
  if (it == meshes_.end()) {
    logEntry("Cannot find mesh ", name, "!");
    return nullptr;
  }
  return it->second.get();
}

Material* MeshManager::getMaterial(const std::string& name) {
  const auto it = materials_.find(name);
  if (it == materials_.end()) {
    logEntry("Cannot find material ", name, "!");
    return nullptr;
  }
  return &it->second;
}

const MeshSettings* MeshManager::getMeshSettings(const std::string& name) const {
  const auto it = meshSettings_.find(name);
  return it == meshSettings_.end() ? nullptr : &it->second;
}

void MeshManager::clear() {
  meshSettings_.clear();
  meshes_.clear();
  materials_.clear();
}
