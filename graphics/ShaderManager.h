#pragma once
// ShaderManager: GLSL programs built from the .vs/.fs pairs of data\shaders\.

class ShaderManager {
 public:
  static ShaderManager& instance();
  void loadShaders();
  void deleteAllShaders();
  void dumpUnusedShaders();
};
