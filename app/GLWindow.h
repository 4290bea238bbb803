#pragma once
// The output window with its OpenGL context, and the keyboard, mouse and
// size state that its window procedure keeps from the messages of the queue.
// It reports its drawable size to the render module whenever it changes, and
// is the keyboard (KeyState) the frame loop hands down to the production.

#include <array>
#include <string>

#include "platform/Platform.h"
#include "render/Viewport.h"
#include "sync/KeyState.h"

class GLWindow : public democore::KeyState {
 public:
  explicit GLWindow(Projection* projection = nullptr) : projection_(projection) {}

  bool createWindow(int width, int height, int colorBits, bool fullscreen, bool alwaysOnTop,
                    int samples, int refreshRate);
  bool kill();

  // Step 5 of the frame loop: the key-down edges of the previous frame end,
  // then at most one message is taken from the queue and, unless it is the
  // quit message, handled. True when a message was taken (it is in
  // `message`, so the loop can end on a quit).
  bool dispatchFrameMessage(platform::Message& message);
  // Ends the key-down edges; dispatchFrameMessage does this first every frame.
  void clearKeyEdges() {
    pressed_.fill(0);
    pressedAnew_.fill(0);
    pressedWithControl_.fill(0);
    pressedWithAlt_.fill(0);
    pressedWithAltAnew_.fill(0);
  }

  // The window procedure: turns one message into key, mouse and size state.
  // A key-down sets its edge, which lasts until the next frame begins; the
  // keyboard's auto-repeat sends further key-downs, each a new edge; only a
  // key-down of a key that was up (and not marked a repeat) presses it anew.
  void handleMessage(const platform::Message& message);

  bool keyHeld(int vk) const { return vk >= 0 && vk < 256 && held_[vk] != 0; }
  bool keyPressed(int vk) const { return vk >= 0 && vk < 256 && pressed_[vk] != 0; }
  // A key-down edge made while Ctrl was held.
  bool keyPressedWithControl(int vk) const { return keyPressed(vk) && pressedWithControl_[vk] != 0; }
  // A key-down edge made with Alt held, which the keys above leave out.
  bool keyPressedWithAlt(int vk) const { return vk >= 0 && vk < 256 && pressedWithAlt_[vk] != 0; }
  // The same, only when the key was not down already (not a key repeat).
  bool keyPressedWithAltAnew(int vk) const { return vk >= 0 && vk < 256 && pressedWithAltAnew_[vk] != 0; }
  bool held(int vk) const override { return keyHeld(vk); }
  bool pressed(int vk) const override { return keyPressed(vk); }
  bool pressedAnew(int vk) const override { return vk >= 0 && vk < 256 && pressedAnew_[vk] != 0; }
  bool leftButton() const { return leftButton_; }
  bool rightButton() const { return rightButton_; }
  float mouseX() const { return mouseX_; }
  float mouseY() const { return mouseY_; }
  float wheel() const { return wheel_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool fullscreen() const { return fullscreen_; }
  bool alwaysOnTop() const { return alwaysOnTop_; }
  int colorBits() const { return colorBits_; }
  int depthBits() const { return depthBits_; }
  int samples() const { return samples_; }
  bool isOpen() const { return open_; }
  const std::string& className() const { return className_; }

 private:
  Projection* projection_;
  bool leftButton_ = false;
  bool rightButton_ = false;
  float mouseX_ = 0.0f;
  float mouseY_ = 0.0f;
  float wheel_ = 0.0f;
  int colorBits_ = 32;
  int depthBits_ = 16;
  int width_ = 640;
  int height_ = 480;
  bool fullscreen_ = false;
  std::string className_ = "DemoGL";
  bool alwaysOnTop_ = false;
  std::array<unsigned char, 256> pressed_{};
  std::array<unsigned char, 256> pressedAnew_{};
  std::array<unsigned char, 256> held_{};
  std::array<unsigned char, 256> pressedWithControl_{};
  std::array<unsigned char, 256> pressedWithAlt_{};
  std::array<unsigned char, 256> pressedWithAltAnew_{};
  int samples_ = 0;
  bool open_ = false;
};

// Shows a failure text to the user; when no one can answer, the text goes to
// the log (and standard error) instead.
void showErrorMessage(const std::string& text);
