#pragma once
// ScriptSinks: where the script reader delivers what its blocks declare.
// The reader only reads and checks the script; whoever runs it hands it
// these two small interfaces and decides what the declarations become.
//
// Use: implement ResourceSink and ProductionSink, put pointers to them in a
// ScriptSinks and give it to the ScriptLoader constructor. A sink left null
// means the blocks it would receive are still read and reported, but
// applied nowhere.
//
// What it does NOT do: the parameter store, the sync manager and the poem
// records are not sinks: the reader fills the first two itself, and the
// poem blocks go to a production that is a PoemReceiver.

#include <string>

#include "math/Vector3.h"

// What a texture block declares: how the picture of that name is uploaded.
// A fresh record holds the defaults of a block without keys.
struct TextureBlock {
  bool upload = true;   // create an OpenGL texture for the picture
  bool retain = false;  // keep the pixels in memory after the upload
  bool filter = true;   // linear (true) or nearest (false)
  bool wrap = true;     // repeat (true) or clamp to edge (false)
  bool mipmap = false;  // force the mipmapped upload
};

// What a mesh block declares: loading options for the mesh of that name.
struct MeshBlock {
  bool usevbo = true;
  bool autotexture = false;
  bool usefacenormals = false;
  bool calculatenormals = false;
  bool retain = false;
  std::string texture;
};

// What a material block declares: three lighting colours (each opaque) and
// a shininess. The emission is not scriptable.
struct MaterialBlock {
  demomath::Vector3 diffuse{1.0f, 1.0f, 1.0f};
  demomath::Vector3 ambient{1.0f, 1.0f, 1.0f};
  demomath::Vector3 specular{0.0f, 0.0f, 0.0f};
  float shininess = 1.0f;
};

// Receives the texture, rendertarget, mesh and material blocks, each when
// its block ends (also when it ended early). Every call replaces what an
// earlier block of the same name declared.
class ResourceSink {
 public:
  virtual ~ResourceSink() = default;
  virtual void setTextureSettings(const std::string& name, const TextureBlock& settings) = 0;
  // A render target of that size. Width and height are 0 when the block gave
  // no usable size (incomplete, too large, or cut short): a target already
  // there is then left as it is, and a new one is kept empty.
  virtual void declareRenderTarget(const std::string& name, int width, int height) = 0;
  virtual void setMeshSettings(const std::string& name, const MeshBlock& settings) = 0;
  virtual void setMaterial(const std::string& name, const MaterialBlock& material) = 0;
};

// Receives the settings of the democonfig block and the timeline entries,
// each at the line that gives it.
class ProductionSink {
 public:
  virtual ~ProductionSink() = default;
  virtual void setSoundOn(bool on) = 0;
  virtual void setDevMode(bool on) = 0;
  virtual void setSongName(const std::string& name) = 0;
  virtual void setEndTime(int ms) = 0;
  virtual void setJumpTime(int ms) = 0;
  virtual void addTimelineEntry(const std::string& sceneName, int start, int end, int priority) = 0;
};

struct ScriptSinks {
  ResourceSink* resources = nullptr;
  ProductionSink* production = nullptr;
};
