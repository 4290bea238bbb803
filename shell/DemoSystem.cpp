/*
 * Owns the program's window, projection, demo clock and music, and ties them together for the
 * frame loop. Each clock update pulls the clock toward the music position, and seeks and pauses go
 * to both the stream and the clock. The loading bar and the developer keys draw and act through
 * the same objects. One instance lives for the whole run behind instance(); reset() tears down
 * sound and window, and init() rebuilds the owned objects. createWindowAndGL must then run before
 * any drawing.
 */
#include "shell/DemoSystem.h"

#include <climits>
#include <cstdint>

#include "core/DemoContext.h"
#include "core/Sound.h"
#include "graphics/DrawUtil.h"
#include "graphics/GL.h"
#include "gui/GUIManager.h"
#include "platform/Keys.h"
#include "shell/logic/Log.h"
#include "shell/logic/StartupSettings.h"

// Built on the first call and kept until exit, so every caller shares one window, clock and music
// state.
DemoSystem& DemoSystem::instance() {
  static DemoSystem system;
  return system;
}

DemoSystem::DemoSystem()
    : projection_(std::make_unique<Projection>()),
      timer_(std::make_unique<DemoTimer>()) {
  window_ = std::make_unique<GLWindow>(projection_.get());
}

// Rebuilds in the constructor's order, the projection before the window that points at it, and
// clears the loading counts and the frame counter.
void DemoSystem::init() {
  projection_ = std::make_unique<Projection>();
  window_ = std::make_unique<GLWindow>(projection_.get());
  timer_ = std::make_unique<DemoTimer>();
  fps_.reset();
  loadingTotal_ = 0;
  loadingDone_ = 0;
  unmuted = true;
  demoEnd_ = 1000;
}

// Sound goes first, while the stream still exists, then the window; the flags return to their
// starting values before init builds new objects.
void DemoSystem::reset() {
  releaseSound();
  if (window_) window_->kill();
  devMode = true;
  guiShown = false;
  soundOn = true;
  soundAllowed = true;
  alternative = false;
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
  soundAllowed = settings.sound;
  alternative = settings.alternative;
  logEntry("openGL started, starting up GLEW");
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) logEntry("cannot initialize GLEW!");
  // GLEW may leave an error behind on some drivers; it is not ours to report.
  glGetError();
  setBaseLineWidth(1.4f);
  setBasePointSize(1.6f);
  return true;
}

void DemoSystem::killWindow() { window_->kill(); }

void DemoSystem::setWindowTitle(const std::string& text) { platform::setWindowTitle(text); }

void DemoSystem::swapBuffers() { platform::swapBuffers(); }

void DemoSystem::perspective() {
  projection_->apply();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Origin at the bottom left, one unit per pixel of a width by height area, whatever the window's
// real size.
void DemoSystem::ortho2D(int width, int height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Window pixels with the origin at the top left: the height maps to the top edge's opposite, so y
// grows downward.
void DemoSystem::orthoWindow() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, window_->width(), window_->height(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// ---- clock and music -------------------------------------------------------

bool DemoSystem::updateClock() {
  // True when the clock was pulled onto the music this frame; the frame counter then measures the
  // corrected time.
  const bool pulled = timer_->update(musicPosition(), musicLength());
  fps_.update(timer_->time());
  return pulled;
}

void DemoSystem::loadMusic(const std::string& path) {
  unmuted = true;
  sound_ = Sound::create();
  sound_->init();
  music_ = new SoundStream();
  music_->load(path);
  // The stream plays, but it is heard only when the user wants sound and the settings allow it.
  Sound::setAudible(soundOn && soundAllowed);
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
  // The clock moves even when the stream step was left out; the next clock update then pulls it
  // back to the music, unless it is within 40 ms of the music's end.
  timer_->seekRelative(ms);
}

void DemoSystem::jumpToJumpTime() {
  if (music_) music_->setPosition(jumpTime_);
  timer_->seek(jumpTime_);
}

int DemoSystem::musicPosition() { return music_ ? music_->position() : 0; }

int DemoSystem::musicLength() const { return music_ ? music_->length() : 0; }

void DemoSystem::toggleMute() {
  unmuted = !unmuted;
  if (music_) music_->setVolume(unmuted ? 1.0f : 0.0f);
}

void DemoSystem::setSoundOn(bool on) {
  soundOn = on && soundAllowed;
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

// ---- loading bar -----------------------------------------------------------

void DemoSystem::drawLoadingBar() {
  // Nothing is shown before the total is known; this also keeps the division below from dividing
  // by zero.
  if (loadingTotal_ <= 0) return;
  const float r = static_cast<float>(loadingDone_) / static_cast<float>(loadingTotal_);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ortho2D(1024, 768);
  glDepthMask(GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Alpha is one minus the fraction to the ninth power: about 0.998 at half done, about 0.61 at
  // 0.9 and 0 at the end, so the bar stays nearly solid most of the way.
  float r9 = 1.0f;
  for (int i = 0; i < 9; ++i) r9 *= r;
  const float a = 1.0f - r9;  // the bar fades out as it fills
  glColor4f(1.0f, 0.3f, 0.9f, a);
  glBegin(GL_LINE_LOOP);
  glVertex2f(408, 378);
  glVertex2f(616, 378);
  glVertex2f(616, 390);
  glVertex2f(408, 390);
  glEnd();
  // The fill is 200 units at full, inside the outline's 4-unit margin: at r 0.5, w is 100 and the
  // fill ends at x 512.
  const int w = static_cast<int>(200.0f * r);
  const float x = 412.0f + static_cast<float>(w);
  glBegin(GL_QUADS);
  glVertex2f(412, 382);
  glVertex2f(x, 382);
  glVertex2f(x, 386);
  glVertex2f(412, 386);
  glEnd();
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  perspective();
  glFlush();
  swapBuffers();
}

// ---- developer keys --------------------------------------------------------

void DemoSystem::handleKeys(democore::DemoContext* production) {
  if (!devMode) return;
  // With the GUI shown and that production type, the GUI gets the keys first; when its update
  // returns true, the keys below are not handled this frame.
  if (guiShown && production && production->prodType == 1) {
    if (demogui::GUIManager::instance().update()) return;
  }
  // Holding Shift turns the arrow step from 1000 ms into 2 ms for fine seeking.
  const int step = (platform::asyncKeyDown(vk::LShift) || platform::asyncKeyDown(vk::RShift) ||
                    platform::asyncKeyDown(vk::Shift))
                       ? 2
                       : 1000;
  if (keyHeld(vk::Left)) seekRelative(-step);
  if (keyHeld(vk::Right)) seekRelative(step);
  if (keyPressed('J')) jumpToJumpTime();
  if (keyPressed('S')) toggleMute();
  if (keyPressed(vk::Tab)) toggleGui();
  if (production) production->handleKeys();
}

// ---- OpenGL errors ---------------------------------------------------------

bool DemoSystem::checkGLError(const std::string& label) {
  const GLenum error = glGetError();
  const char* text = nullptr;
  switch (error) {
    case GL_INVALID_ENUM: text = " : GL_INVALID_ENUM"; break;
    case GL_INVALID_VALUE: text = " : GL_INVALID_VALUE"; break;
    case GL_INVALID_OPERATION: text = " : GL_INVALID_OPERATION"; break;
    case GL_STACK_OVERFLOW: text = " : GL_STACK_OVERFLOW"; break;
    case GL_STACK_UNDERFLOW: text = " : GL_STACK_UNDERFLOW"; break;
    case GL_OUT_OF_MEMORY: text = " : GL_OUT_OF_MEMORY"; break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: text = " : GL_INVALID_FRAMEBUFFER_OPERATION"; break;
    // No error returns false without logging; any error returns true, named when the code is known
    // and logged by number otherwise.
    case GL_NO_ERROR: return false;
    default:
      logEntry("OpenGL error! ", label, " : error ", static_cast<unsigned>(error));
      return true;
  }
  logEntry("OpenGL error! ", label, text);
  return true;
}
