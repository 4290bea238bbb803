#pragma once
// ShaderManager: the GLSL programs of the production. Every vertex file of
// data\shaders\ is paired with the fragment file at the same position of the
// sorted listing, compiled and linked into a program named after the vertex
// file (glow.vs -> "glow"). Scenes bind a program by name and set uniforms by
// variable name; the manager counts binds, warns about uniforms set on an
// unbound shader, and at shutdown lists the shaders nobody bound.
//
// Steps of use: loadShaders once the GL context is up; getShader(name),
// bind, set uniforms, draw, unbindShader; reloadShaders (or deleteAllShaders
// + loadShaders) to read the files again while the production runs;
// dumpUnusedShaders at shutdown.
//
// A reload keeps the last working program of a name whose new sources do
// not build, so one typo does not turn a scene into the fixed pipeline; the
// compiler's first error line stays in buildErrors() until the sources build.
//
// What it does NOT do: cache uniform locations (they are looked up on every
// call, so callers keep working across a reload).

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
  // Why it did not build, in one line for the screen ("data/shaders/glow.fs:3:
  // error: ..."); empty when it built.
  std::string problem;
  // Both sources as read, to tell a changed pair from one read again.
  std::string source;
  // Built, but refused at a reload: a trial draw took far too long.
  bool tooSlow = false;

  bool works() const { return compiled && linked && !tooSlow; }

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

// The first error of a GLSL info log as one line: "<file>:<line>: <text>"
// for the line formats compilers write ("0:3(5): error: ...",
// "0(3) : error C0000: ...", "ERROR: 0:3: ..."), "<file>: <text>" for a line
// without a number. The first line mentioning an error is taken, else the
// first line that is not empty; an empty log gives "<file>: did not compile".
std::string firstShaderError(const std::string& infoLog, const std::string& file);

class ShaderManager {
 public:
  static ShaderManager& instance();

  // The folder the pairs are read from, as the engine writes paths.
  static const char* const kFolder;  // "data\shaders\"

  // Loads and builds every pair of data\shaders\.
  void loadShaders();
  // Loads every pair again, replacing the programs that build. A name
  // whose new pair does not build (or cannot be read) keeps its previous
  // working program; when the vertex and fragment counts differ, every
  // program stays as it was. Names no longer listed are deleted.
  //
  // A pair whose sources changed is tried before it replaces a program:
  // drawn into a kTrialSize square target in turn with a reference program
  // (a fixed loop of 500 sines per pixel, heavier than any pass the main
  // production ships, so its time is shading, not overhead), at the
  // same moment and in the same way. A pair that takes more than
  // kTrialRatioLimit times as long as the reference is refused like one
  // that does not build (its last working program stays, the debug text
  // says why): a full-window pass of it would take seconds on a software
  // renderer, and every frame with it would freeze the program. The
  // comparison is a ratio, not a time, so a machine busy with other work
  // slows both draws alike and refuses no good shader.
  void reloadShaders();
  static constexpr int kTrialSize = 16;
  static constexpr double kTrialRatioLimit = 100.0;
  static constexpr int kTrialTurns = 3;
  // The quickest draw of a new program and of the reference, in ms.
  struct Trial {
    double programMs = -1.0;
    double referenceMs = -1.0;
    bool measured() const { return programMs >= 0.0 && referenceMs >= 0.0; }
    // How many times as long as the reference the program takes; the
    // reference's time is held to at least a microsecond.
    double ratio() const { return programMs / std::max(referenceMs, 0.001); }
  };
  // Draws this program and the reference in turn (after a first draw of
  // one pixel each, which the driver's compilation may slow); nothing is
  // measured when there is no framebuffer to draw into.
  static Trial trialDraw(unsigned int program);
  // Deletes every program and forgets every shader.
  void deleteAllShaders();
  // The shader of that name, or null after logging "Cannot find shader <name>!".
  Shader* getShader(const std::string& name);
  // The shader of that name, or null without a word: for a pass that has a
  // way round a shader the production does not ship.
  Shader* findShader(const std::string& name);
  // Back to the fixed-function pipeline.
  void unbindShader();
  // Logs the shaders that were never bound.
  void dumpUnusedShaders();

  Shader* currentShader() const { return current_; }
  const std::map<std::string, std::unique_ptr<Shader>>& shaders() const { return shaders_; }
  // One line per name whose sources did not build at the last load, by
  // name (a mismatch of the file counts is listed under ""). Kept until a
  // load builds that name or no longer lists it.
  const std::map<std::string, std::string>& buildErrors() const { return errors_; }

  // Forgets every shader without GL calls (tests start from a clean manager).
  void clear();

 private:
  friend class Shader;
  ShaderManager() = default;

  // Lists, reads and builds every pair into shaders_, recording why a
  // listed name did not build in errors_; `listed` gets every name of the
  // listing. False (nothing loaded) when the counts differ.
  bool loadPairs(std::vector<std::string>& listed);
  // Compiles and links one pair; the record is returned even when the
  // sources do not compile (the log says why, `problem` in one line).
  std::unique_ptr<Shader> build(const std::string& name, const std::string& vertexSource,
                                const std::string& fragmentSource, const std::string& vertexPath,
                                const std::string& fragmentPath);

  Shader* current_ = nullptr;
  std::map<std::string, std::unique_ptr<Shader>> shaders_;
  std::map<std::string, std::string> errors_;
};
