#pragma once
// KeyState: the keyboard as a production reads it while it handles its keys.
// The host's window keeps the state and the frame loop hands it down with
// handleKeys each frame, so a production's keys never come from a lookup.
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
