#pragma once
// ShaderManager: the GLSL programs of the production. Every vertex file of
// data\shaders\ is paired with the fragment file at the same position of the
// sorted listing, compiled and linked into a program named after the vertex
// file (glow.vs -> "glow"). Scenes bind a program by name and set uniforms by
// variable name; the manager counts binds, warns about uniforms set on an
// unbound shader, and at shutdown lists the shaders nobody bound.
//
// Steps of use: loadShaders once the GL context is up; getShader(name),
// bind, set uniforms, draw, unbindShader; deleteAllShaders + loadShaders to
// reload the files while the production runs; dumpUnusedShaders at shutdown.
//
// What it does NOT do: cache uniform locations (they are looked up on every
// call, so callers keep working across a reload).

#include <map>
#include <memory>
#include <string>

class Shader {
 public:
  bool bound = false;  // between bind and the next unbindShader of it
  bool used = false;   // set by the first bind, never cleared
  std::string name;
  unsigned int vertexShader = 0;
  unsigned int fragmentShader = 0;
  unsigned int program = 0;
  // Whether both stages compiled and the program linked.
  bool compiled = false;
  bool linked = false;

  // Makes this the active program (and the manager's current shader).
  void bind();

  // Each setter returns true when the variable was found and set.
  bool setUniform1f(const std::string& variable, float v0);
  bool setUniform2f(const std::string& variable, float v0, float v1);
  bool setUniform3f(const std::string& variable, float v0, float v1, float v2);
  bool setUniform4f(const std::string& variable, float v0, float v1, float v2, float v3);
  bool setUniform1i(const std::string& variable, int v0);
  bool setUniform2i(const std::string& variable, int v0, int v1);
  bool setUniform3i(const std::string& variable, int v0, int v1, int v2);
  bool setUniform4i(const std::string& variable, int v0, int v1, int v2, int v3);
  bool setUniform1fv(const std::string& variable, int count, const float* values);
  bool setUniform2fv(const std::string& variable, int count, const float* values);
  bool setUniform3fv(const std::string& variable, int count, const float* values);
  bool setUniform4fv(const std::string& variable, int count, const float* values);
  bool setUniform1iv(const std::string& variable, int count, const int* values);
  bool setUniform2iv(const std::string& variable, int count, const int* values);
  bool setUniform3iv(const std::string& variable, int count, const int* values);
  bool setUniform4iv(const std::string& variable, int count, const int* values);
  bool setUniformMatrix2fv(const std::string& variable, int count, bool transpose, const float* values);
  bool setUniformMatrix3fv(const std::string& variable, int count, bool transpose, const float* values);
  bool setUniformMatrix4fv(const std::string& variable, int count, bool transpose, const float* values);
  bool setVertexAttrib1f(const std::string& variable, float v0);
  bool setVertexAttrib2f(const std::string& variable, float v0, float v1);
  bool setVertexAttrib3f(const std::string& variable, float v0, float v1, float v2);
  bool setVertexAttrib4f(const std::string& variable, float v0, float v1, float v2, float v3);

 private:
  // Warns when not bound, then the location, or -1 after logging.
  int uniformLocation(const std::string& variable);
  int attribLocation(const std::string& variable);
};

class ShaderManager {
 public:
  static ShaderManager& instance();

  // Loads and builds every pair of data\shaders\.
  void loadShaders();
  // Deletes every program and forgets every shader.
  void deleteAllShaders();
  // The shader of that name, or null after logging "Cannot find shader <name>!".
  Shader* getShader(const std::string& name);
  // Back to the fixed-function pipeline.
  void unbindShader();
  // Logs the shaders that were never bound.
  void dumpUnusedShaders();

  Shader* currentShader() const { return current_; }
  const std::map<std::string, std::unique_ptr<Shader>>& shaders() const { return shaders_; }

  // Forgets every shader without GL calls (tests start from a clean manager).
  void clear();

 private:
  friend class Shader;
  ShaderManager() = default;

  // Compiles and links one pair; the record is returned even when the
  // sources do not compile (the log says why).
  std::unique_ptr<Shader> build(const std::string& name, const std::string& vertexSource,
                                const std::string& fragmentSource);

  Shader* current_ = nullptr;
  std::map<std::string, std::unique_ptr<Shader>> shaders_;
};
