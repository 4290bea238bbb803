/*
 * Runs the poem disk's screens: the intro, the poem list, an open poem and the credits. update
 * measures real elapsed milliseconds, derives the fade-in and fade-out factors and completes a
 * screen change once its fade-out passes. It then runs the poem views on fixed 10 ms ticks.
 * handleKeys requests screen changes, scrolls the open view and picks songs. The script loader
 * fills the poems and the song list through addPoem and addSongInfo.
 */
#include "poemdisk/PoetryDisk.h"

#include <algorithm>

#include "base/Keys.h"
#include "platform/Platform.h"
#include "script/ScriptLoader.h"
#include "sync/KeyState.h"
#include "base/Log.h"

namespace poemdisk {

// Nothing is read or started here; the host calls readScript and startJukebox later.
PoetryDisk::PoetryDisk(democore::ProductionType type, const std::string& scriptPath, ResourceSink* resources)
    : DemoContext(type), jukebox_(std::make_unique<Jukebox>()), scriptPath_(scriptPath), resources_(resources) {
  logEntry("initializing poem disk");
}

// Unlike the public constructor, this one reads the script and starts the jukebox at once.
PoetryDisk::PoetryDisk(democore::ProductionType type, const std::string& scriptPath, std::unique_ptr<Jukebox> jukebox,
                       ResourceSink* resources)
    : DemoContext(type), jukebox_(std::move(jukebox)), scriptPath_(scriptPath), resources_(resources) {
  logEntry("initializing poem disk");
  readScript();
  startJukebox();
}

PoetryDisk::~PoetryDisk() {
  // The jukebox stops before the host closes the window and the device it
  // shares.
  jukebox_.reset();
}

// init's result is not checked. A failed open shows up as a logged load error when the first song
// is requested.
void PoetryDisk::startJukebox() {
  screen_ = targetScreen_ = kIntro;
  jukebox_->init();
  jukebox_->requestSong(0);
}

// The old pages and their views are destroyed, so currentPoem_ is cleared before the loader calls
// addPoem and addSongInfo on this disk.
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
  // The same index is kept across a reload and points at the new page, or at nothing if the script
  // now has fewer poems. The new page's view starts with fresh scroll and fade state.
  const bool known = currentIndex_ >= 0 && currentIndex_ < static_cast<int>(poems_.size());
  currentPoem_ = known ? poems_[static_cast<size_t>(currentIndex_)].get() : nullptr;
}

// Pages are held by pointer so each view's pointer to its poem stays valid as the vector grows.
void PoetryDisk::addPoem(const Poem& poem) { poems_.push_back(std::make_unique<PoemPage>(poem)); }

void PoetryDisk::addSongInfo(const SongInfo& song) {
  logEntry("adding song info ", jukebox_->songs().size(), " ", song.title, " to poetry disk");
  jukebox_->addSong(song);
}

// A request made while another change is fading is dropped.
void PoetryDisk::requestScreen(int screen) {
  if (targetScreen_ != screen_) return;  // a change is under way
  targetScreen_ = screen;
  transitionTime_ = 0;
}

// An index with no poem, for example key 5 with three poems, only clears the current poem; the
// screen stays.
void PoetryDisk::switchToPoem(int index) {
  currentIndex_ = index;
  if (index < 0 || index >= static_cast<int>(poems_.size())) {
    currentPoem_ = nullptr;
    return;
  }
  currentPoem_ = poems_[static_cast<size_t>(index)].get();
  logEntry("switching to poem ", currentPoem_->poem.title);
  // If a screen change is already under way this request is dropped, but the view still starts its
  // fade-in.
  requestScreen(kPoem);
  currentPoem_->view.startFadeIn();
}

void PoetryDisk::update(const democore::Frame&) {
  // On the first update lastTime_ is set to now, so the first step is 0 ms.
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

  // Ramps over the screen's first 500 ms. Example: 250 ms gives 0.5.
  fadeIn_ = std::min(static_cast<float>(screenTime_) / kFadeMs, 1.0f);
  // Example: 125 ms into a change gives 0.75.
  fadeOut_ = targetScreen_ != screen_ ? 1.0f - static_cast<float>(transitionTime_) / kFadeMs : 1.0f;

  if (targetScreen_ != screen_) {
    transitionTime_ += d;
    // The reset screen time makes the new screen fade in. Going to the list drops the open poem.
    if (transitionTime_ > kFadeMs) {
      screenTime_ = 0;
      if (targetScreen_ == kList) currentPoem_ = nullptr;
      screen_ = targetScreen_;
    }
  }

  // Strictly more than 10 ms is needed for a tick. Example: 25 ms runs two ticks and carries 5 ms
  // over.
  while (tickAccumulator_ > kTickMs) {
    if (screen_ == kIntro && screenTime_ >= kIntroMs) requestScreen(kList);
    // A view's alpha is the product of both fades, so it fades out while the screen changes.
    if (screen_ == kPoem && currentPoem_) currentPoem_->view.tick(screenTime_, fadeIn_ * fadeOut_);
    tickAccumulator_ -= kTickMs;
  }
  jukebox_->update();
}

void PoetryDisk::handleKeys(const democore::KeyState& keys) {
  if (keys.pressed(vk::F1)) reload();

  switch (screen_) {
    case kList:
      if (keys.pressed(vk::Escape)) running_ = false;
      // Key 0 opens the tenth poem.
      if (keys.pressed(vk::Key0)) switchToPoem(9);
      for (int digit = 1; digit <= 9; ++digit) {
        // The digit keys are taken as consecutive codes starting from Key0.
        if (keys.pressed(vk::Key0 + digit)) switchToPoem(digit - 1);
      }
      if (keys.pressed('C')) requestScreen(kCredits);
      break;
    case kPoem: {
      PoemView* view = currentPoem_ ? &currentPoem_->view : nullptr;
      if (keys.pressed(vk::Escape)) {
        if (view) view->startFadeOut();
        requestScreen(kList);
      }
      if (view) {
        // Held arrows scroll 0.5 every frame; the page keys scroll 6 once per press.
        if (keys.held(vk::Down)) view->scroll(-0.5f);
        if (keys.held(vk::Up)) view->scroll(0.5f);
        if (keys.pressed(vk::PageDown) || keys.pressed(vk::Space)) view->scroll(-6.0f);
        if (keys.pressed(vk::PageUp)) {
          view->scroll(6.0f);
        } else if (keys.pressed(vk::Backspace)) {
          view->scroll(6.0f);
        }
      }
      break;
    }
    case kIntro:
    case kCredits:
      if (keys.pressed(vk::Escape)) requestScreen(kList);
      break;
    default:
      break;
  }

  // Letters work on every screen: A is song 0 and Z is song 25, and Jukebox clamps indices past
  // its list to the last song. On the list screen 'C' both opens the credits and requests song 2.
  for (int letter = 0; letter < 26; ++letter) {
    if (keys.pressed(vk::KeyA + letter)) jukebox_->requestSong(letter);
  }
}

}  // namespace poemdisk
