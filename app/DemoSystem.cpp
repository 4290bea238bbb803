#include "app/DemoSystem.h"

#include <climits>
#include <cstdint>

#include "sync/DemoContext.h"
#include "sync/KeyState.h"
#include "app/Sound.h"
#include "render/DrawUtil.h"
#include "render/GL.h"
#include "render/LoadingBar.h"
#include "gui/GUIManager.h"
#include "base/Keys.h"
#include "base/Log.h"
#include "app/StartupSettings.h"

DemoSystem& DemoSystem::instance() {
  static DemoSystem system;
  return system;
}

DemoSystem::DemoSystem()
    : projection_(std::make_unique<Projection>()),
      timer_(std::make_unique<DemoTimer>()) {
  window_ = std::make_unique<GLWindow>(projection_.get());
  render::setProjection(projection_.get());
}

void DemoSystem::init() {
  projection_ = std::make_unique<Projection>();
  window_ = std::make_unique<GLWindow>(projection_.get());
  timer_ = std::make_unique<DemoTimer>();
  fps_.reset();
  render::LoadingBar::instance().reset();
  render::setProjection(projection_.get());
  render::setFrameSize(window_->width(), window_->height());
  unmuted_ = true;
  demoEnd_ = 1000;
}

void DemoSystem::reset() {
  releaseSound();
  if (window_) window_->kill();
  devMode_ = true;
  guiShown_ = false;
  soundOn_ = true;
  soundAllowed_ = true;
  alternative_ = false;
  jumpTime_ = 0;
  songName_.clear();
  init();
}

// ---- window and OpenGL ------------------------------------------------------

bool DemoSystem::createWindowAndGL(const StartupSettings& settings) {
  logEntry("sound loaded, creating window");
  if (!window_->createWindow(settings.width(), settings.height(), 32, settings.fullscreen,
                             settings.alwaysOnTop, settings.samples(), settings.refreshRate())) {
    logEntry("ERROR! could not create window!\n");
    logEntry("ERROR! could not create window!\n");
    return false;
  }
  logEntry("window created, starting up openGL");
  projection_->init(settings.width(), settings.height());
  soundAllowed_ = settings.sound;
  alternative_ = settings.alternative;
  logEntry("openGL started, starting up GLEW");
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) logEntry("cannot initialize GLEW!");
  // GLEW may leave an error behind on some drivers; it is not ours to report.
  glGetError();
  setBaseLineWidth(1.4f);
  setBasePointSize(1.6f);
  return true;
}

// ---- clock and music -------------------------------------------------------

bool DemoSystem::updateClock() {
  const bool pulled = timer_->update(musicPosition(), musicLength());
  fps_.update(timer_->time());
  return pulled;
}

void DemoSystem::loadMusic(const std::string& path) {
  unmuted_ = true;
  sound_ = Sound::create();
  sound_->init();
  music_ = new SoundStream();
  music_->load(path);
  Sound::setAudible(soundOn_ && soundAllowed_);
  music_->setVolume(1.0f);
}

void DemoSystem::startMusic() {
  if (music_) music_->play();
  timer_->start();
}

void DemoSystem::stopMusic() {
  if (music_) music_->pause();
}

void DemoSystem::setPaused(bool paused) {
  if (music_) music_->setPaused(paused);
  timer_->setPaused(paused);
}

void DemoSystem::seekRelative(int ms) {
  // The stream adds the step to its position in 32 bits and ignores a
  // target past the music's end; a step that far is left out here, before
  // the sum could overflow.
  if (music_ && static_cast<int64_t>(music_->position()) + ms <= INT_MAX) music_->seekRelative(ms);
  timer_->seekRelative(ms);
}

void DemoSystem::jumpToJumpTime() {
  if (music_) music_->setPosition(jumpTime_);
  timer_->seek(jumpTime_);
}

int DemoSystem::musicPosition() { return music_ ? music_->position() : 0; }

int DemoSystem::musicLength() const { return music_ ? music_->length() : 0; }

void DemoSystem::toggleMute() {
  unmuted_ = !unmuted_;
  if (music_) music_->setVolume(unmuted_ ? 1.0f : 0.0f);
}

void DemoSystem::setSoundOn(bool on) {
  soundOn_ = on && soundAllowed_;
  if (sound_ && music_) music_->setVolume(1.0f);
}

void DemoSystem::releaseSound() {
  if (music_) {
    music_->pause();
    music_->release();
    delete music_;
    music_ = nullptr;
  }
  if (sound_) {
    sound_->close();
    sound_ = nullptr;
  }
}

// ---- the frame handed down -------------------------------------------------

democore::Frame DemoSystem::frame() const {
  democore::Frame frame;
  frame.time = timer_->time();
  frame.alternative = alternative_;
  frame.devMode = devMode_;
  frame.width = render::frameWidth();
  frame.height = render::frameHeight();
  return frame;
}

// ---- developer keys --------------------------------------------------------

void DemoSystem::handleKeys(const democore::KeyState& keys, demogui::GUIManager& gui,
                            democore::DemoContext* production) {
  if (!devMode_) return;
  const bool overDemo = production && production->prodType == democore::kDemoProduction;
  if (guiShown_ && overDemo) {
    if (gui.update()) return;
  }
  const int step = (keys.held(vk::LShift) || keys.held(vk::RShift) || keys.held(vk::Shift)) ? 2 : 1000;
  // A tap shorter than a frame arrives as a press whose key is up again.
  if (keys.held(vk::Left) || keys.pressed(vk::Left)) seekRelative(-step);
  if (keys.held(vk::Right) || keys.pressed(vk::Right)) seekRelative(step);
  if (keys.pressedAnew('J')) jumpToJumpTime();
  if (keys.pressed('S')) toggleMute();
  if (keys.pressed(vk::Tab)) {
    guiShown_ = !guiShown_;
    // The GUI's own update ran before Tab showed it; Ctrl+number typed right
    // after Tab can arrive in the same frame when frames are slow, and still
    // chooses the view the GUI opens in.
    if (guiShown_ && overDemo) gui.switchViewOnKeys();
  }
  if (production) production->handleKeys(keys);
}
