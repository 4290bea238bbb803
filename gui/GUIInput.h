#pragma once
// The GUI's input snapshot: mouse, buttons, wheel and one typed key, taken
// from the window once per frame by pollInput. Everything in the GUI reads
// this snapshot, never the window directly, so a frame sees one consistent
// state and tests can fill it by hand.
//
// Where the values come from is an InputSource: the host the GUI manager
// was started on (the program's window) by default, a fake in tests.

#include "base/Keys.h"

namespace demogui {

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual float mouseX() = 0;
  virtual float mouseY() = 0;
  // Running sum of the signed wheel deltas (multiples of 120 a notch).
  virtual float wheel() = 0;
  virtual bool leftButton() = 0;
  virtual bool rightButton() = 0;
  virtual int windowHeight() = 0;
  // A key-down edge of this frame, and a key that is down, by virtual-key code.
  virtual bool keyPressed(int vk) = 0;
  virtual bool keyHeld(int vk) = 0;
  // A key-down edge of this frame that is not the keyboard's repeat of a
  // key held down; a source that does not know answers keyPressed.
  virtual bool keyPressedAnew(int vk) { return keyPressed(vk); }
  // A key-down edge of this frame made while Ctrl was down. A slow frame
  // can hold a Ctrl shortcut and a plain key, and Ctrl let go before its
  // key; a source that does not know answers with Ctrl as it is now.
  virtual bool keyPressedWithControl(int key) { return keyPressed(key) && keyHeld(vk::Control); }
};

struct InputState {
  int mouseX = 0;
  int mouseY = 0;
  int previousMouseX = 0;
  int previousMouseY = 0;
  float wheel = 0.0f;
  float previousWheel = 0.0f;
  bool leftDown = false;
  bool rightDown = false;
  bool leftPressed = false;   // down now, up at the previous poll
  bool rightPressed = false;
  bool leftReleased = false;  // up now, down at the previous poll
  bool rightReleased = false;
  bool keyTyped = false;
  int keyCode = 0;
  int windowHeight = 0;

  int mouseDeltaX() const { return mouseX - previousMouseX; }
  int mouseDeltaY() const { return mouseY - previousMouseY; }
  // Wheel notches since the previous poll: one notch is 1.
  float wheelMovement() const { return (wheel - previousWheel) / 120.0f; }
};

// The process-wide snapshot (tests may write it directly).
InputState& input();

// The source pollInput and keyHeld read; null means the host input (before
// a manager is started: no mouse, no buttons, no keys).
void setInputSource(InputSource* source);
InputSource& inputSource();
// The host input: set by the GUI manager when it starts on a host, cleared
// when it forgets it.
void setHostInput(InputSource* host);
InputSource* hostInput();

// A key held down now, read live from the input source.
bool keyHeld(int vk);

// The keys pressed now are left out of the next poll's typed key. A key
// that opens a dialog is read from the source as it is pressed, while the
// snapshot taken later in the same frame would type it into the dialog.
void ignoreKeysPressedNow();

// Rebuilds the snapshot from a source: previous mouse and wheel, then the
// new position and wheel, the button edges, the window height, and the key
// typed this frame. Keys are checked in a fixed order and the last one that
// the source reports pressed wins: 'A'..'Z', '0'..'9', then backspace,
// return, page up, page down, end, home, the arrows, insert, delete, space
// and five further codes.
void pollInputFrom(InputSource& source);

}  // namespace demogui
