#include "app/Startup.h"

#include <string>

#include "app/Demo.h"
#include "app/DemoSystem.h"
#include "app/Sound.h"
#include "app/StartupSettings.h"
#include "base/Log.h"
#include "render/LoadingBar.h"
#include "poemdisk/PoetryDisk.h"

Startup::Startup() = default;
Startup::~Startup() = default;

bool Startup::openWindowAndMusic(bool loadEmptySongName) {
  settings_ = std::make_unique<StartupSettings>();
  if (!settings_->runDialog()) return false;
  DemoSystem& system = DemoSystem::instance();
  if (!system.createWindowAndGL(*settings_)) return false;
  logEntry("loading sound ", system.songName());
  opened_ = true;
  render::LoadingBar& loading = render::LoadingBar::instance();
  loading.addSteps(30);
  loading.advance(2);
  loading.draw();
  if (loadEmptySongName || !system.songName().empty()) {
    system.loadMusic("data\\audio\\" + system.songName());
    // A machine without a sound card is a normal case: the demo runs silent
    // on the system timer, and the log says so once.
    if (!Sound::isOpen()) logEntry("no sound device could be opened: the music stays silent and the demo runs on the system timer");
  }
  loading.advance(28);
  return true;
}

bool Startup::open(democore::Demo& demo) {
  demo.readScript();
  // The demo opens the sound system and asks for its song even when the
  // script named none.
  const bool opened = openWindowAndMusic(true);
  demo.setInitialised(opened);
  return opened;
}

bool Startup::open(poemdisk::PoetryDisk& disk) {
  disk.readScript();
  // The poem disk's script has no song of its own for the demo's music (its
  // music is the jukebox's); an empty name would open the folder.
  const bool opened = openWindowAndMusic(false);
  disk.setInitialised(opened);
  disk.startJukebox();
  return opened;
}

void Startup::close() {
  DemoSystem& system = DemoSystem::instance();
  if (opened_) system.releaseSound();
  system.window().kill();
  opened_ = false;
}
