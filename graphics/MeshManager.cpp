/*
 * A single shared manager created on first use; loading meshes does nothing here.
 */
#include "graphics/MeshManager.h"

MeshManager& MeshManager::instance() {
  static MeshManager manager;
  return manager;
}

void MeshManager::loadMeshes() {}
