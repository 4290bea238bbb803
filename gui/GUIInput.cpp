#include "gui/GUIInput.h"

#include "app/DemoSystem.h"

namespace demogui {
namespace {

InputState g_input;
InputSource* g_source = nullptr;

// The codes polled after the letters and digits, in polling order. The list
// is the window's: some codes appear twice, which changes nothing.
const int kPolledCodes[] = {8, 13, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 32, 46, 44, 59, 45, 33, 63};

}  // namespace

float WindowInputSource::mouseX() { return DemoSystem::instance().window().mouseX(); }
float WindowInputSource::mouseY() { return DemoSystem::instance().window().mouseY(); }
float WindowInputSource::wheel() { return DemoSystem::instance().window().wheel(); }
bool WindowInputSource::leftButton() { return DemoSystem::instance().window().leftButton(); }
bool WindowInputSource::rightButton() { return DemoSystem::instance().window().rightButton(); }
int WindowInputSource::windowHeight() { return DemoSystem::instance().window().height(); }
bool WindowInputSource::keyPressed(int vk) { return DemoSystem::instance().keyPressed(vk); }
bool WindowInputSource::keyHeld(int vk) { return DemoSystem::instance().keyHeld(vk); }

InputState& input() { return g_input; }

void setInputSource(InputSource* source) { g_source = source; }

InputSource& inputSource() {
  static WindowInputSource window;
  return g_source ? *g_source : window;
}

bool keyHeld(int vk) { return inputSource().keyHeld(vk); }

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
    if (source.keyPressed(code)) {
      in.keyTyped = true;
      in.keyCode = code;
    }
  };
  for (int code = 'A'; code <= 'Z'; ++code) check(code);
  for (int code = '0'; code <= '9'; ++code) check(code);
  for (int code : kPolledCodes) check(code);
}

}  // namespace demogui
