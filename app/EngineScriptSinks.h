#pragma once
// The engine's side of the script reader's sinks: resource blocks become
// texture settings, render targets, mesh settings and materials in the
// texture and mesh managers; production blocks become settings of the
// DemoSystem handed in and the end time and timeline entries of a Demo.
//
// Use: `EngineScriptSinks sinks(system, production); ScriptLoader
// loader(sinks);` then load as usual. The poem disk, which reads only resource blocks
// besides its own, is handed engineResourceSink().
//
// What it does NOT do: decide anything about the script's text; every check
// and every parse error stays with the reader.

#include "script/ScriptSinks.h"

class DemoSystem;
namespace democore {
class Demo;
class DemoContext;
}  // namespace democore

// Forwards to TextureManager and MeshManager. Holds no state of its own.
class ManagerResourceSink final : public ResourceSink {
 public:
  void setTextureSettings(const std::string& name, const TextureBlock& settings) override;
  // A new size gets a blank image (its old contents are discarded); the same
  // size keeps the pixels; no size keeps an existing image and stores a new
  // one as 0 x 0.
  void declareRenderTarget(const std::string& name, int width, int height) override;
  void setMeshSettings(const std::string& name, const MeshBlock& settings) override;
  void setMaterial(const std::string& name, const MaterialBlock& material) override;
};

// The system switches, song and jump time go to the DemoSystem whatever the
// production; the end time and the timeline only to a production that is a
// Demo (for any other they are dropped).
class DemoSettingsSink final : public ProductionSink {
 public:
  DemoSettingsSink(DemoSystem& system, democore::DemoContext* production);

  void setSoundOn(bool on) override;
  void setDevMode(bool on) override;
  void setSongName(const std::string& name) override;
  void setEndTime(int ms) override;
  void setJumpTime(int ms) override;
  void addTimelineEntry(const std::string& sceneName, int start, int end, int priority) override;

 private:
  DemoSystem& system_;
  democore::Demo* demo_;
};

// Both sinks for one production, as the loader takes them.
class EngineScriptSinks : public ScriptSinks {
 public:
  EngineScriptSinks(DemoSystem& system, democore::DemoContext* production);
  // The pointers above point into this object.
  EngineScriptSinks(const EngineScriptSinks&) = delete;
  EngineScriptSinks& operator=(const EngineScriptSinks&) = delete;

 private:
  ManagerResourceSink resources_;
  DemoSettingsSink settings_;
};

// The resource sink over the managers, for productions below the app that
// read a script of their own.
ResourceSink& engineResourceSink();
