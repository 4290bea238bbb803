#pragma once
// The platform seam: window and GL context, the event queue, keyboard state,
// display modes, message boxes and the millisecond timer. Only platform/*.cpp
// include SDL; everything above sees these plain functions and records.
//
// What it does NOT do: keep key, mouse or size state. The engine's window
// (GLWindow) does that from the messages this layer hands out, one per frame.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// ---- Timer -------------------------------------------------------------
// Milliseconds of a monotonic clock, wrapping like a 32-bit counter.
uint32_t timeMs();
// Tests may replace the clock; pass an empty function to restore it.
void setTimeSource(std::function<uint32_t()> source);

// ---- Display modes -----------------------------------------------------
struct DisplayMode {
  int bitsPerPixel = 0;
  int width = 0;
  int height = 0;
  int refreshRate = 0;
};
// True while index names a mode of the main display; modes come in the
// order the system enumerates them.
bool enumDisplayMode(int index, DisplayMode& out);
// The desktop's current mode (all zero when there is no display).
DisplayMode desktopMode();
// True when a display can be opened at all.
bool videoAvailable();

// ---- Message boxes -----------------------------------------------------
// Shows text in a warning box captioned "Error" and returns true. When no
// user can answer (no display, or setUnattended(true)) nothing may block: the
// text goes to standard error and the result is false, so the caller logs it.
bool showErrorBox(const std::string& text);
void setUnattended(bool unattended);
bool unattended();

// ---- Window and GL context --------------------------------------------
struct WindowRequest {
  int width = 640;
  int height = 480;
  int colorBits = 32;
  int depthBits = 16;
  int samples = 0;
  bool fullscreen = false;
  bool alwaysOnTop = false;
  int refreshRate = 0;
};

enum class WindowStep {
  Ok,
  VideoInit,      // the video subsystem could not start
  CreateWindow,   // the window itself
  CreateContext,  // the GL context
  MakeCurrent,    // making the context current
};

struct WindowResult {
  WindowStep step = WindowStep::Ok;
  int samples = 0;            // samples actually obtained
  bool fellBackToTwo = false; // the request failed and 2 samples were used
  bool fsaaFailed = false;    // multisampling was asked for and none is had
  bool fullscreen = false;    // the display mode switch took effect (else a
                              // full-screen request gives a borderless window)
  int width = 0;
  int height = 0;
  std::string error;          // the platform's own reason, for the log
};

// Opens the one window with an OpenGL compatibility context, current on the
// calling thread, at the top-left corner with the wanted client size.
WindowResult openWindow(const WindowRequest& request);
void closeWindow();
bool windowOpen();
// Tests: every display-mode switch fails from now on, as with a driver that
// refuses the mode; the window is then borderless instead of full screen.
void refuseDisplayModeSwitch(bool refuse);
void setWindowTitle(const std::string& title);
void swapBuffers();
// Size of the drawable in pixels (0, 0 without a window).
void drawableSize(int& width, int& height);

// ---- Messages ----------------------------------------------------------
enum class MessageType {
  None,
  KeyDown,      // key = virtual-key code
  KeyUp,
  SysKeyDown,   // F10 and keys pressed with Alt
  SysKeyUp,
  Char,         // a character produced by a key
  Size,         // width, height; minimised
  Close,
  MouseMove,    // x, y
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  MouseWheel,   // wheel = signed delta, multiples of 120
  Quit,         // code
  Other,
};

struct Message {
  MessageType type = MessageType::None;
  int key = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool minimised = false;
  int wheel = 0;
  int code = 0;
  bool repeat = false;  // a key-down the keyboard repeats while the key is held
};

// Takes at most one message from the queue without waiting. Consecutive
// mouse motion is folded into the newest position.
bool peekMessage(Message& out);
// Queues a quit message with an exit code (the window posts it on close).
void postQuit(int code);
// Pushes a message into the queue as if the system had delivered it; used
// by tests to drive input through the real loop.
void pushMessage(const Message& message);

// ---- Keyboard ----------------------------------------------------------
// The current state of a virtual key, read after events were pumped.
bool asyncKeyDown(int virtualKey);
// Tests may replace the asynchronous key state.
void setAsyncKeySource(std::function<bool(int)> source);

}  // namespace platform
