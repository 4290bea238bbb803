#pragma once
// MeshManager: the OBJ meshes of data\meshes\ (read once at start-up), the
// per-mesh settings of the script's mesh blocks and the named materials of
// its material blocks, looked up by exact name.
//
// What it does NOT do: apply the mesh settings while loading (every OBJ mesh
// gets a vertex buffer and is normalised and centred the same way; the
// settings stay available for drawing code), or release meshes.

#include <map>
#include <memory>
#include <string>

#include "render/Material.h"
#include "render/Mesh.h"

struct MeshSettings {
  bool usevbo = true;
  bool autotexture = false;
  bool usefacenormals = false;
  bool calculatenormals = false;
  bool retain = false;
  std::string texture;
};

class MeshManager {
 public:
  static MeshManager& instance();

  // Reads every .obj file of data\meshes\ and stores it under its lower-cased
  // file name. ".msh" files are accepted but have no reader; other files
  // are reported.
  void loadMeshes();

  // Each stores the record under the name, replacing an earlier one.
  void setMeshSettings(const std::string& name, const MeshSettings& settings);
  void setMaterial(const std::string& name, const Material& material);
  void setMesh(const std::string& name, std::unique_ptr<Mesh> mesh);

  // Null after logging "Cannot find mesh <name>!"; nothing is created.
  Mesh* getMesh(const std::string& name);
  // Null after logging "Cannot find material <name>!"; nothing is created.
  Material* getMaterial(const std::string& name);
  // The settings of a script mesh block, or null (no log).
  const MeshSettings* getMeshSettings(const std::string& name) const;

  const std::map<std::string, std::unique_ptr<Mesh>>& meshes() const { return meshes_; }

  // Forgets everything without GL calls (tests start from a clean manager).
  void clear();

 private:
  std::map<std::string, MeshSettings> meshSettings_;
  std::map<std::string, std::unique_ptr<Mesh>> meshes_;
  std::map<std::string, Material> materials_;
};
