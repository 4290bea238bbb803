#pragma once
// An input source for the GUI whose mouse, wheel, buttons and keys the test
// sets by hand; the GUI polls it as it would poll the window.

#include <set>

#include "gui/GUIInput.h"

class FakeInput : public demogui::InputSource {
 public:
  float mouseX() override { return x; }
  float mouseY() override { return y; }
  float wheel() override { return wheelSum; }
  bool leftButton() override { return left; }
  bool rightButton() override { return right; }
  int windowHeight() override { return height; }
  bool keyPressed(int vk) override { return pressed.count(vk) > 0; }
  bool keyHeld(int vk) override { return held.count(vk) > 0; }
  bool keyPressedAnew(int vk) override { return keyPressed(vk) && repeated.count(vk) == 0; }

  float x = 0.0f;
  float y = 0.0f;
  float wheelSum = 0.0f;
  bool left = false;
  bool right = false;
  int height = 600;
  std::set<int> pressed;
  std::set<int> held;
  std::set<int> repeated;  // pressed keys that are the keyboard's repeat
};
