#pragma once
// MeshManager: OBJ meshes of data\meshes\ and named materials.

class MeshManager {
 public:
  static MeshManager& instance();
  void loadMeshes();
};
