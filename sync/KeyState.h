#pragma once
// KeyState: the keyboard as a production reads it while it handles its keys.
// The host keeps the state and hands it down each frame, so the productions
// never ask the host for it.
//
// Codes are Windows virtual-key codes (base/Keys.h). "Held" is true while
// the key is down; "pressed" only in the frame its key-down arrived, whether
// the key went down anew or the keyboard repeated a key held down;
// "pressedAnew" only when it went down anew (keys that act once per press).

namespace democore {

class KeyState {
 public:
  virtual ~KeyState() = default;
  virtual bool held(int vk) const = 0;
  virtual bool pressed(int vk) const = 0;
  virtual bool pressedAnew(int vk) const = 0;
};

}  // namespace democore
