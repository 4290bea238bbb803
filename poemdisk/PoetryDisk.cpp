#include "poemdisk/PoetryDisk.h"

#include <algorithm>

#include "base/Keys.h"
#include "platform/Platform.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"
#include "base/Log.h"
#include "app/StartupSettings.h"

namespace poemdisk {

PoetryDisk::PoetryDisk(int type, const std::string& scriptPath, ResourceSink* resources)
    : DemoContext(type), jukebox_(std::make_unique<Jukebox>()), scriptPath_(scriptPath), resources_(resources) {
  logEntry("initializing poem disk");
  readScript();

  settings_ = std::make_unique<StartupSettings>();
  if (settings_->runDialog()) {
    DemoSystem& system = DemoSystem::instance();
    if (system.createWindowAndGL(*settings_)) {
      logEntry("loading sound ", system.songName());
      initialised_ = true;
      system.addLoadingSteps(30);
      system.advanceLoading(2);
      system.drawLoadingBar();
      // The poem disk's script has no song of its own for the demo's music
      // (its music is the jukebox's); an empty name would open the folder.
      if (!system.songName().empty()) system.loadMusic("data\\audio\\" + system.songName());
      system.advanceLoading(28);
    }
  }
  startJukebox();
}

PoetryDisk::PoetryDisk(int type, const std::string& scriptPath, std::unique_ptr<Jukebox> jukebox,
                       ResourceSink* resources)
    : DemoContext(type), jukebox_(std::move(jukebox)), scriptPath_(scriptPath), resources_(resources) {
  logEntry("initializing poem disk");
  readScript();
  startJukebox();
}

PoetryDisk::~PoetryDisk() {
  // The jukebox stops before the window and the device it shares go.
  jukebox_.reset();
  if (settings_) {
    if (initialised_) DemoSystem::instance().releaseSound();
    DemoSystem::instance().killWindow();
  }
}

void PoetryDisk::startJukebox() {
  screen_ = targetScreen_ = kIntro;
  jukebox_->init();
  jukebox_->requestSong(0);
}

void PoetryDisk::readScript() {
  poems_.clear();
  currentPoem_ = nullptr;
  ScriptSinks sinks;
  sinks.resources = resources_;
  ScriptLoader loader(sinks);
  loader.load(scriptPath_, this);
}

void PoetryDisk::reload() {
  // The script declares its songs again; without forgetting the old list
  // every reload would append a second copy, and letters past the end would
  // play the copies instead of the last song.
  jukebox_->clearSongs();
  readScript();
  const bool known = currentIndex_ >= 0 && currentIndex_ < static_cast<int>(poems_.size());
  currentPoem_ = known ? poems_[static_cast<size_t>(currentIndex_)].get() : nullptr;
}

void PoetryDisk::addPoem(const Poem& poem) { poems_.push_back(std::make_unique<PoemPage>(poem)); }

void PoetryDisk::addSongInfo(const SongInfo& song) {
  logEntry("adding song info ", jukebox_->songs().size(), " ", song.title, " to poetry disk");
  jukebox_->addSong(song);
}

void PoetryDisk::requestScreen(int screen) {
  if (targetScreen_ != screen_) return;  // a change is under way
  targetScreen_ = screen;
  transitionTime_ = 0;
}

void PoetryDisk::switchToPoem(int index) {
  currentIndex_ = index;
  if (index < 0 || index >= static_cast<int>(poems_.size())) {
    currentPoem_ = nullptr;
    return;
  }
  currentPoem_ = poems_[static_cast<size_t>(index)].get();
  logEntry("switching to poem ", currentPoem_->poem.title);
  requestScreen(kPoem);
  currentPoem_->view.startFadeIn();
}

void PoetryDisk::update() {
  const unsigned now = platform::timeMs();
  if (firstUpdate_) {
    lastTime_ = now;
    firstUpdate_ = false;
  }
  // Unsigned difference: right across the wrap of the 32-bit clock.
  const int d = static_cast<int>(now - lastTime_);
  lastTime_ = now;
  screenTime_ += d;
  tickAccumulator_ += d;

  fadeIn_ = std::min(static_cast<float>(screenTime_) / kFadeMs, 1.0f);
  fadeOut_ = targetScreen_ != screen_ ? 1.0f - static_cast<float>(transitionTime_) / kFadeMs : 1.0f;

  if (targetScreen_ != screen_) {
    transitionTime_ += d;
    if (transitionTime_ > kFadeMs) {
      screenTime_ = 0;
      if (targetScreen_ == kList) currentPoem_ = nullptr;
      screen_ = targetScreen_;
    }
  }

  while (tickAccumulator_ > kTickMs) {
    if (screen_ == kIntro && screenTime_ >= kIntroMs) requestScreen(kList);
    if (screen_ == kPoem && currentPoem_) currentPoem_->view.tick(screenTime_, fadeIn_ * fadeOut_);
    tickAccumulator_ -= kTickMs;
  }
  jukebox_->update();
}

void PoetryDisk::handleKeys() {
  DemoSystem& system = DemoSystem::instance();
  if (system.keyPressed(vk::F1)) reload();

  switch (screen_) {
    case kList:
      if (system.keyPressed(vk::Escape)) running_ = false;
      if (system.keyPressed(vk::Key0)) switchToPoem(9);
      for (int digit = 1; digit <= 9; ++digit) {
        if (system.keyPressed(vk::Key0 + digit)) switchToPoem(digit - 1);
      }
      if (system.keyPressed('C')) requestScreen(kCredits);
      break;
    case kPoem: {
      PoemView* view = currentPoem_ ? &currentPoem_->view : nullptr;
      if (system.keyPressed(vk::Escape)) {
        if (view) view->startFadeOut();
        requestScreen(kList);
      }
      if (view) {
        if (system.keyHeld(vk::Down)) view->scroll(-0.5f);
        if (system.keyHeld(vk::Up)) view->scroll(0.5f);
        if (system.keyPressed(vk::PageDown) || system.keyPressed(vk::Space)) view->scroll(-6.0f);
        if (system.keyPressed(vk::PageUp)) {
          view->scroll(6.0f);
        } else if (system.keyPressed(vk::Backspace)) {
          view->scroll(6.0f);
        }
      }
      break;
    }
    case kIntro:
    case kCredits:
      if (system.keyPressed(vk::Escape)) requestScreen(kList);
      break;
    default:
      break;
  }

  for (int letter = 0; letter < 26; ++letter) {
    if (system.keyPressed(vk::KeyA + letter)) jukebox_->requestSong(letter);
  }
}

}  // namespace poemdisk
