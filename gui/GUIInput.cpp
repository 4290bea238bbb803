#include "gui/GUIInput.h"


namespace demogui {
namespace {

InputState g_input;
InputSource* g_source = nullptr;
InputSource* g_host = nullptr;
// Keys the next poll leaves out: those that opened a dialog.
bool g_ignoreOnce[256] = {};

// The codes polled after the letters and digits, in polling order. The list
// is the window's: some codes appear twice, which changes nothing.
const int kPolledCodes[] = {8, 13, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 32, 46, 44, 59, 45, 33, 63};

// What the GUI reads before it has a host: nothing is pressed.
class NoInput : public InputSource {
 public:
  float mouseX() override { return 0.0f; }
  float mouseY() override { return 0.0f; }
  float wheel() override { return 0.0f; }
  bool leftButton() override { return false; }
  bool rightButton() override { return false; }
  int windowHeight() override { return 0; }
  bool keyPressed(int) override { return false; }
  bool keyHeld(int) override { return false; }
};

}  // namespace

InputState& input() { return g_input; }

void setInputSource(InputSource* source) { g_source = source; }

void setHostInput(InputSource* host) { g_host = host; }

InputSource* hostInput() { return g_host; }

InputSource& inputSource() {
  if (g_source) return *g_source;
  if (g_host) return *g_host;
  static NoInput none;
  return none;
}

bool keyHeld(int vk) { return inputSource().keyHeld(vk); }

void ignoreKeysPressedNow() {
  InputSource& source = inputSource();
  for (int code = 0; code < 256; ++code) {
    if (source.keyPressed(code)) g_ignoreOnce[code] = true;
  }
}

void pollInputFrom(InputSource& source) {
  InputState& in = g_input;
  in.previousMouseX = in.mouseX;
  in.previousMouseY = in.mouseY;
  in.previousWheel = in.wheel;

  in.mouseX = static_cast<int>(source.mouseX());
  in.mouseY = static_cast<int>(source.mouseY());
  in.wheel = source.wheel();

  const bool left = source.leftButton();
  const bool right = source.rightButton();
  in.rightPressed = right && !in.rightDown;
  in.leftPressed = left && !in.leftDown;
  in.rightReleased = !right && in.rightDown;
  in.leftReleased = !left && in.leftDown;
  in.leftDown = left;
  in.rightDown = right;

  in.windowHeight = source.windowHeight();

  in.keyTyped = false;
  auto check = [&](int code) {
    if (source.keyPressed(code) && !g_ignoreOnce[code]) {
      in.keyTyped = true;
      in.keyCode = code;
    }
  };
  for (int code = 'A'; code <= 'Z'; ++code) check(code);
  for (int code = '0'; code <= '9'; ++code) check(code);
  for (int code : kPolledCodes) check(code);
  for (bool& ignored : g_ignoreOnce) ignored = false;
}

}  // namespace demogui
