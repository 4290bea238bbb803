#pragma once
// Set-up shared by the scene benchmarks: the production's data (the
// repository's data folder, or LH_DATA_DIR) as the working folder's "data",
// its script read into the parameter store and the sync manager, a window
// with the resources in the entry point's order, and sync data that holds
// every particle and beam source at its peak.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/NullProduction.h"
#include "sync/SyncManager.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"
#include "app/StartupSettings.h"
#include "base/Log.h"
#include "render/FontManager.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"

namespace scenebench {

// Makes a temporary working folder whose "data" is the production's data and
// enters it. The folder is made once per process (a benchmark's set-up runs
// several times) and removed with its link when the process ends.
inline std::filesystem::path enterDataFolder() {
  struct Folder {
    std::filesystem::path path;
    ~Folder() {
      if (path.empty()) return;
      std::error_code ignored;
      std::filesystem::current_path("/", ignored);
      std::filesystem::remove_all(path, ignored);  // removes the link, never what it points to
    }
  };
  static Folder folder;
  if (folder.path.empty()) {
    const char* override = std::getenv("LH_DATA_DIR");
    const std::filesystem::path data =
        override ? std::filesystem::path(override) : std::filesystem::path(LH_SOURCE_DIR) / "data";
    char pattern[] = "/tmp/lh-bench-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    folder.path = pattern;
    std::filesystem::create_directory_symlink(std::filesystem::absolute(data), folder.path / "data");
  }
  std::filesystem::current_path(folder.path);
  return folder.path;
}

// Reads data/script.txt; false when there is none.
inline bool loadScript() {
  if (!std::filesystem::exists("data/script.txt")) return false;
  NullProduction production(democore::kDemoProduction);  // a demo production that only receives the script's blocks
  EngineScriptSinks sinks(DemoSystem::instance(), &production);
  ScriptLoader loader(sinks);
  loader.load("data/script.txt", &production);
  return true;
}

// A window of that size with OpenGL, without sound or multisampling.
inline bool openWindow(int width, int height) {
  platform::DisplayMode desktop{32, 1920, 1080, 60};
  StartupSettings settings(desktop, {desktop});
  settings.overrideWidth = width;
  settings.overrideHeight = height;
  settings.multisampleIndex = 0;
  settings.fullscreen = false;
  settings.sound = false;
  return DemoSystem::instance().createWindowAndGL(settings);
}

// The resources in the entry point's order: script, FBOs, images, fonts,
// textures, shaders.
inline bool startResources() {
  if (!loadScript()) return false;
  TextureManager& textures = TextureManager::instance();
  textures.startFBOManager();
  textures.loadImages();
  FontManager& fonts = FontManager::instance();
  fonts.clearFonts();
  fonts.addFont("din", "data/fonts/din.fnt", "din.png");
  textures.uploadTextures();
  ShaderManager::instance().loadShaders();
  render::perspective();
  return true;
}

// Once per process: the data folder, a 1280x720 window and the resources,
// with the log kept quiet; false when there is no display or no script.
inline bool setUpWindow() {
  static bool ready = false;
  static bool tried = false;
  if (tried) return ready;
  tried = true;
  std::ostringstream quiet;
  logging::redirect(&quiet);
  enterDataFolder();
  DemoSystem::instance().init();
  ready = openWindow(1280, 720) && startResources();
  logging::redirect(nullptr);
  return ready;
}

inline void setEvent(const std::string& name, int time, int length) {
  democore::Event event;
  event.name = name;
  event.time = time;
  event.length = length;
  democore::SyncManager::instance().addEvent(name, event);
}

inline void setTriggers(const std::string& name, int time, int length, float power) {
  democore::TriggerList list;
  list.name = name;
  if (length > 0) list.add(democore::Trigger{time, length, power});
  democore::SyncManager::instance().addTriggerList(name, list);
}

// Sync that keeps, at demo time `at`, every emitter at its largest count:
// all air and site particles, ley networks grown and emitting, the beamadd
// trigger at full power (up to 500 beams) and bellow2 running. The ley
// particles rise and the globe has arrived.
inline void peakSync(int at) {
  const int forever = 100000000;
  setEvent("particles", 0, 1);
  setEvent("lumenhavenparticles", 0, 1);
  setEvent("lumenhavenparticles2", at - 1, forever);  // begun: networks run, fountain full
  setEvent("emitstart", 0, 1);
  setEvent("movestart", 0, 1);
  setEvent("arrival", 0, 1);
  setEvent("bellow2", 0, forever);
  setEvent("fadein", 0, 1);
  setEvent("fadeout", forever, 1);
  for (const char* never : {"newworld", "breakupstart", "particleblow", "apocalypse", "noise",
                            "demotitle", "credits1", "credits2", "credits3"}) {
    setEvent(never, forever, 1);
  }
  setTriggers("beamadd", 0, forever, 1.0f);
  for (const char* quiet : {"camtrigger", "beamtriggers", "psyko", "noisechill", "orange",
                            "heartbeat", "bloodred", "ripple", "glimmer"}) {
    setTriggers(quiet, 0, 0, 0.0f);
  }
  DemoSystem::instance().timer().seek(at);
  democore::SyncManager::instance().setTime(at);
}

}  // namespace scenebench
