#pragma once
// DemoSystem: the host's process-wide services — the demo clock and its
// control, the frame rate, the window, the music, the settings the script
// and the dialog make, and the developer keys of the host.
//
// It owns the GLWindow, its Projection, the DemoTimer, the frame-rate
// counter and the sound objects. Created on first instance(); runProduction
// calls init() once, after a capture's preflight and before the production
// is created. What the window,
// the timer or the render module already answer (keys, drawing projections,
// the loading bar, GL errors) is asked of them, not of this object.
//
// Productions do not look it up: the frame loop hands them the frame
// (frame()) and the keyboard (the window's KeyState), and a Demo is handed
// the system it plays on.

#include <memory>
#include <string>

#include "app/GLWindow.h"
#include "app/DemoTimer.h"
#include "render/Viewport.h"
#include "sync/Frame.h"

class Sound;
class SoundStream;
class StartupSettings;
namespace democore {
class DemoContext;
class KeyState;
}  // namespace democore
namespace demogui {
class GUIManager;
}

class DemoSystem {
 public:
  static DemoSystem& instance();

  void init();
  // Forgets the window, music, settings and counters (tests start from a
  // clean system).
  void reset();

  // ---- window and OpenGL ----
  bool createWindowAndGL(const StartupSettings& settings);
  GLWindow& window() { return *window_; }

  // ---- clock and music ----
  DemoTimer& timer() { return *timer_; }
  const DemoTimer& timer() const { return *timer_; }
  const FpsCounter& fpsCounter() const { return fps_; }
  // Advances the clock; returns true when it was pulled back to the music.
  bool updateClock();
  void loadMusic(const std::string& path);
  void startMusic();
  void stopMusic();
  void setPaused(bool paused);
  void seekRelative(int ms);
  void jumpToJumpTime();
  // Position and length of the music in ms; 0 without music.
  int musicPosition();
  int musicLength() const;
  void toggleMute();
  // The script's sound switch: on only where the dialog allowed sound.
  void setSoundOn(bool on);
  bool isSoundOn() const { return soundOn_ && soundAllowed_; }
  void releaseSound();
  SoundStream* music() { return music_; }

  // ---- settings of the script and the dialog ----
  const std::string& songName() const { return songName_; }
  void setSongName(const std::string& name) { songName_ = name; }
  int jumpTime() const { return jumpTime_; }
  void setJumpTime(int ms) { jumpTime_ = ms; }
  int demoEnd() const { return demoEnd_; }
  bool devMode() const { return devMode_; }
  void setDevMode(bool on) { devMode_ = on; }
  bool guiShown() const { return guiShown_; }
  void setGuiShown(bool shown) { guiShown_ = shown; }
  // The script's switch as set, before the dialog's box is applied.
  bool soundOn() const { return soundOn_; }
  bool soundAllowed() const { return soundAllowed_; }
  void setSoundAllowed(bool allowed) { soundAllowed_ = allowed; }
  bool unmuted() const { return unmuted_; }
  bool alternative() const { return alternative_; }
  void setAlternative(bool on) { alternative_ = on; }

  // ---- the frame handed down ----
  // The facts of the frame as they stand now: the demo time, the switches
  // and the drawable size.
  democore::Frame frame() const;

  // ---- developer keys ----
  // In developer mode: the GUI first when it is shown over the demo (it may
  // keep the keys), then the host's keys (seek, jump, mute, Tab), then the
  // production's own, handed the same keyboard.
  void handleKeys(const democore::KeyState& keys, demogui::GUIManager& gui, democore::DemoContext* production);

 private:
  DemoSystem();

  bool devMode_ = true;
  bool guiShown_ = false;
  FpsCounter fps_;
  std::unique_ptr<GLWindow> window_;
  std::unique_ptr<Projection> projection_;
  int demoEnd_ = 1000;
  int jumpTime_ = 0;
  Sound* sound_ = nullptr;
  SoundStream* music_ = nullptr;
  std::string songName_;
  bool soundOn_ = true;
  bool soundAllowed_ = true;
  bool unmuted_ = true;
  bool alternative_ = false;
  std::unique_ptr<DemoTimer> timer_;
};
