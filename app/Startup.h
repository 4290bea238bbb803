#pragma once
// Startup: the host's part of a production's start and end, in one fixed
// order. The production reads its script, the display settings are asked
// for (the dialog), the window opens with OpenGL, the first loading bar is
// drawn and the demo's music loads; the poem disk then starts its jukebox.
// At the end, once the production is deleted, the music's sound system is
// released (only when the window had opened) and the window closed.
//
// Use: construct the production, open(demo) or open(disk), play it when it
// returns true, delete the production, then close() — also after a
// cancelled dialog or a window that would not open.
//
// What it does NOT do: load textures, meshes, fonts or scenes (the frame
// loop's start-up does that once the window is open).

#include <memory>

class StartupSettings;
namespace democore {
class Demo;
}
namespace poemdisk {
class PoetryDisk;
}

class Startup {
 public:
  Startup();
  ~Startup();
  Startup(const Startup&) = delete;
  Startup& operator=(const Startup&) = delete;

  // True when the window is open and the music loaded: the production is
  // marked initialised and can start.
  bool open(democore::Demo& demo);
  bool open(poemdisk::PoetryDisk& disk);
  // Releases the sound when the window had opened, and closes the window.
  void close();

  // What the dialog left; null before open.
  const StartupSettings* settings() const { return settings_.get(); }

 private:
  // The dialog, the window and the music; false when the dialog was
  // cancelled or the window would not open.
  bool openWindowAndMusic(bool loadEmptySongName);

  std::unique_ptr<StartupSettings> settings_;
  bool opened_ = false;
};
