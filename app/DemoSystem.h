#pragma once
// DemoSystem: the process-wide services a production asks its host for —
// the demo clock and its control, the frame rate, the keyboard, the window
// and its projection, the music, the loading bar and a few switches.
//
// It owns the GLWindow, its Projection, the DemoTimer and the sound objects.
// Created on first instance(); init() is called once, first thing in main.

#include <memory>
#include <string>

#include "app/GLWindow.h"
#include "app/DemoTimer.h"
#include "render/GLErrors.h"
#include "render/LoadingBar.h"
#include "render/Viewport.h"
#include "sync/Frame.h"

class Sound;
class SoundStream;
class StartupSettings;
namespace democore {
class DemoContext;
}

class DemoSystem {
 public:
  static DemoSystem& instance();

  void init();
  // Forgets the window, music and counters (tests start from a clean system).
  void reset();

  // ---- window and OpenGL ----
  bool createWindowAndGL(const StartupSettings& settings);
  void killWindow();
  void setWindowTitle(const std::string& text);
  void swapBuffers();
  GLWindow& window() { return *window_; }
  Projection& projection() { return *projection_; }
  float aspect() const { return projection_->aspect(); }
  void perspective() { render::perspective(); }
  void ortho2D(int width, int height) { render::ortho2D(width, height); }
  void orthoWindow() { render::orthoWindow(); }

  // ---- keyboard ----
  bool keyHeld(int vk) const { return window_->keyHeld(vk); }
  bool keyPressed(int vk) const { return window_->keyPressed(vk); }
  bool keyPressedWithControl(int vk) const { return window_->keyPressedWithControl(vk); }
  bool keyPressedWithAlt(int vk) const { return window_->keyPressedWithAlt(vk); }

  // ---- clock and music ----
  int time() const { return timer_->time(); }
  float fps() const { return fps_.fps(); }
  // Advances the clock; returns true when it was pulled back to the music.
  bool updateClock();
  void loadMusic(const std::string& path);
  void startMusic();
  void stopMusic();
  void setPaused(bool paused);
  void seekRelative(int ms);
  void jumpToJumpTime();
  int musicPosition();
  int musicLength() const;
  void toggleMute();
  void setSoundOn(bool on);
  bool isSoundOn() const { return soundOn && soundAllowed; }
  void releaseSound();
  SoundStream* music() { return music_; }
  DemoTimer& timer() { return *timer_; }

  const std::string& songName() const { return songName_; }
  void setSongName(const std::string& name) { songName_ = name; }
  int jumpTime() const { return jumpTime_; }
  void setJumpTime(int ms) { jumpTime_ = ms; }
  int demoEnd() const { return demoEnd_; }
  void setDemoEnd(int ms) { demoEnd_ = ms; }

  // ---- switches ----
  bool devMode = true;
  bool guiShown = false;
  void toggleGui() { guiShown = !guiShown; }
  bool soundOn = true;
  bool soundAllowed = true;
  bool unmuted = true;
  bool alternative = false;

  // ---- loading bar ----
  void addLoadingSteps(int n) { render::LoadingBar::instance().addSteps(n); }
  void advanceLoading(int n) { render::LoadingBar::instance().advance(n); }
  void drawLoadingBar() { render::LoadingBar::instance().draw(); }
  int loadingTotal() const { return render::LoadingBar::instance().total(); }
  int loadingDone() const { return render::LoadingBar::instance().done(); }

  // ---- the frame handed down ----
  // The facts of the frame as they stand now: the demo time, the switches
  // and the drawable size.
  democore::Frame frame() const;

  // ---- developer keys ----
  // Then the production's own keys, handed the window's keyboard.
  void handleKeys(democore::DemoContext* production);

  // Writes the first pending OpenGL error under a label; true when there was one.
  bool checkGLError(const std::string& label) { return render::checkGLError(label); }

 private:
  DemoSystem();

  FpsCounter fps_;
  std::unique_ptr<GLWindow> window_;
  std::unique_ptr<Projection> projection_;
  int demoEnd_ = 1000;
  int jumpTime_ = 0;
  Sound* sound_ = nullptr;
  SoundStream* music_ = nullptr;
  std::string songName_;
  std::unique_ptr<DemoTimer> timer_;
};
