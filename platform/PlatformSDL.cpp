// SDL 2 implementation of the platform seam: window, GL context, events,
// keyboard, display modes, message boxes and the millisecond clock.

#include "platform/Platform.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <set>

#include "base/Keys.h"

namespace platform {
namespace {

// When set, this replaces the steady clock in timeMs.
std::function<uint32_t()> g_timeSource;
// When set, this answers asyncKeyDown instead of the injected and real key state.
std::function<bool(int)> g_asyncKeySource;
bool g_unattended = false;
// Caches the one attempt to start video; once -1, the attempt is not repeated.
int g_videoState = 0;  // 0 unknown, 1 available, -1 not available
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
// Holds messages from postQuit and pushMessage; peekMessage hands these out before any SDL event.
std::deque<Message> g_injected;
// Lets asyncKeyDown report keys pressed by pushed KeyDown messages until a matching KeyUp is
// pushed.
std::set<int> g_injectedHeld;  // keys held through pushMessage
bool g_refuseModeSwitch = false;
bool g_cursorHidden = false;  // hidden for a full-screen request, shown again at close

// Starts SDL video on the first call only, and later calls return the cached state. The hints are
// set before the subsystem starts: the screen saver stays off, and SDL installs no signal handlers
// of its own.
bool ensureVideo() {
  if (g_videoState == 0) {
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    g_videoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
    // Without a screen SDL may fall back to its off-screen driver, whose
    // window nobody sees: that is no display, unless the user asked for it.
    const char* driver = g_videoState == 1 ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // An offscreen or dummy driver named in a non-empty SDL_VIDEODRIVER is kept. One chosen by SDL
    // itself is shut down and reported as no display, with an error text that openWindow can log.
    if (driver && (requested == nullptr || *requested == '\0') &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      SDL_SetError("no display available");
      g_videoState = -1;
    }
  }
  return g_videoState == 1;
}

int modeBits(Uint32 format) {
  // X11 reports 32-bit visuals as 24 bits per pixel; a pixel that takes four
  // bytes is what the engine calls 32 bpp.
  if (SDL_BYTESPERPIXEL(format) == 4) return 32;
  return static_cast<int>(SDL_BITSPERPIXEL(format));
}

DisplayMode fromSdl(const SDL_DisplayMode& m) {
  DisplayMode d;
  d.bitsPerPixel = modeBits(m.format);
  d.width = m.w;
  d.height = m.h;
  d.refreshRate = m.refresh_rate;
  return d;
}

// Maps a physical key to the engine's virtual-key code: SDL_SCANCODE_C gives vk::KeyA + 2, and
// unmapped keys give 0. Left and right Shift, Ctrl and Alt collapse into the generic codes, so
// translated messages never carry the sided ones.
int virtualKeyOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return vk::KeyA + (sc - SDL_SCANCODE_A);
  // SDL orders the digit row 1 to 9 and then 0, so 0 is mapped in the switch below.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::F1 + (sc - SDL_SCANCODE_F1);
  // Keypad 1–9 are offset from Numpad0 by one, so KP_3 gives Numpad0 + 3. Keypad 0 follows KP_9 in
  // SDL's order and is mapped below.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return vk::Numpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Backspace;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_PAGEUP: return vk::PageUp;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_PAGEDOWN: return vk::PageDown;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return vk::Menu;
    case SDL_SCANCODE_PAUSE: return vk::Pause;
    case SDL_SCANCODE_CAPSLOCK: return vk::CapsLock;
    case SDL_SCANCODE_MINUS: return vk::OemMinus;
    case SDL_SCANCODE_EQUALS: return vk::OemPlus;
    case SDL_SCANCODE_COMMA: return vk::OemComma;
    case SDL_SCANCODE_PERIOD: return vk::OemPeriod;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    default: return 0;
  }
}

// Scancodes beyond the array SDL returned count as not pressed.
bool scancodeDown(const Uint8* state, int numKeys, SDL_Scancode sc) {
  return sc < numKeys && state[sc] != 0;
}

bool sdlKeyDown(int virtualKey) {
  int numKeys = 0;
  const Uint8* state = SDL_GetKeyboardState(&numKeys);
  if (!state) return false;
  // The sided codes are answered directly because virtualKeyOf never produces them, and the
  // generic modifier codes accept either side.
  switch (virtualKey) {
    case vk::Shift:
      return scancodeDown(state, numKeys, SDL_SCANCODE_LSHIFT) || scancodeDown(state, numKeys, SDL_SCANCODE_RSHIFT);
    case vk::Control:
      return scancodeDown(state, numKeys, SDL_SCANCODE_LCTRL) || scancodeDown(state, numKeys, SDL_SCANCODE_RCTRL);
    case vk::Menu:
      return scancodeDown(state, numKeys, SDL_SCANCODE_LALT) || scancodeDown(state, numKeys, SDL_SCANCODE_RALT);
    case vk::LShift: return scancodeDown(state, numKeys, SDL_SCANCODE_LSHIFT);
    case vk::RShift: return scancodeDown(state, numKeys, SDL_SCANCODE_RSHIFT);
    case vk::LControl: return scancodeDown(state, numKeys, SDL_SCANCODE_LCTRL);
    case vk::RControl: return scancodeDown(state, numKeys, SDL_SCANCODE_RCTRL);
    default: break;
  }
  // Every held scancode is checked because several map to one code: Return and keypad Enter both
  // give vk::Return.
  for (int sc = 0; sc < numKeys; ++sc) {
    if (state[sc] && virtualKeyOf(static_cast<SDL_Scancode>(sc)) == virtualKey) return true;
  }
  return false;
}

// Translates one SDL event into the message the window procedure expects.
Message translate(const SDL_Event& e) {
  Message m;
  m.type = MessageType::Other;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat of a held key arrives as further key-downs; each stays a
      // key-down message, so each gives the window a new edge.
      m.key = virtualKeyOf(e.key.keysym.scancode);
      const bool down = e.type == SDL_KEYDOWN;
      // F10 and keys pressed together with Alt are "system" keys.
      const bool system = m.key == vk::F10 || m.key == vk::Menu || (e.key.keysym.mod & KMOD_ALT) != 0;
      if (system) m.type = down ? MessageType::SysKeyDown : MessageType::SysKeyUp;
      else m.type = down ? MessageType::KeyDown : MessageType::KeyUp;
      // Unmapped keys become Other, so the window never receives key code 0 as a key.
      if (m.key == 0) m.type = MessageType::Other;
      m.repeat = e.key.repeat != 0;
      break;
    }
    case SDL_TEXTINPUT:
      m.type = MessageType::Char;
      // Only the first byte of the entered UTF-8 text is kept.
      m.key = static_cast<unsigned char>(e.text.text[0]);
      break;
    case SDL_MOUSEMOTION:
      m.type = MessageType::MouseMove;
      m.x = e.motion.x;
      m.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Buttons other than left and right keep the type Other, with their position filled in.
      m.x = e.button.x;
      m.y = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) m.type = down ? MessageType::LButtonDown : MessageType::LButtonUp;
      else if (e.button.button == SDL_BUTTON_RIGHT) m.type = down ? MessageType::RButtonDown : MessageType::RButtonUp;
      break;
    }
    case SDL_MOUSEWHEEL: {
      int y = e.wheel.y;
      // Example: one notch gives y = 1 and wheel = 120; with a flipped direction the same notch
      // gives -120.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      m.type = MessageType::MouseWheel;
      m.wheel = y * 120;
      break;
    }
    case SDL_QUIT:
      m.type = MessageType::Close;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          m.type = MessageType::Close;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          m.type = MessageType::Size;
          // The size is read from the window's drawable, not from the event, so it matches
          // drawableSize in pixels.
          drawableSize(m.width, m.height);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          m.type = MessageType::Size;
          // A minimised window reports width and height 0.
          m.minimised = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return m;
}

}  // namespace

uint32_t timeMs() {
  if (g_timeSource) return g_timeSource();
  using namespace std::chrono;
  // The steady-clock milliseconds are truncated to 32 bits, so the value wraps after 2^32 ms,
  // about 49.7 days.
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(ms);
}

void setTimeSource(std::function<uint32_t()> source) { g_timeSource = std::move(source); }

bool videoAvailable() { return ensureVideo(); }

// Only display 0 is consulted. A negative index, an index past the mode count or a failed query
// gives false.
bool enumDisplayMode(int index, DisplayMode& out) {
  if (!ensureVideo() || index < 0) return false;
  if (index >= SDL_GetNumDisplayModes(0)) return false;
  SDL_DisplayMode m;
  if (SDL_GetDisplayMode(0, index, &m) != 0) return false;
  out = fromSdl(m);
  return true;
}

DisplayMode desktopMode() {
  SDL_DisplayMode m;
  if (!ensureVideo() || SDL_GetDesktopDisplayMode(0, &m) != 0) return DisplayMode{};
  return fromSdl(m);
}

void setUnattended(bool value) { g_unattended = value; }
bool unattended() { return g_unattended; }

// Falls back to standard error when unattended, when video is unavailable or when SDL cannot show
// the box. A newline is added unless the text already ends with one, so an empty text writes a
// single line break.
bool showErrorBox(const std::string& text) {
  if (!g_unattended && ensureVideo() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Error", text.c_str(), nullptr) == 0)
    return true;
  std::fprintf(stderr, "%s", text.c_str());
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
  return false;
}

namespace {

// Takes the first mode in SDL's list with four-byte pixels and exactly the requested size. A
// refresh rate of 0 accepts any rate.
bool findFullscreenMode(const WindowRequest& r, SDL_DisplayMode& out) {
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    if (modeBits(m.format) < 32 || m.w != r.width || m.h != r.height) continue;
    if (r.refreshRate != 0 && m.refresh_rate != r.refreshRate) continue;
    out = m;
    return true;
  }
  return false;
}

// A full-screen window whose display mode could not be switched stays a
// borderless window at the top-left corner with the wanted size, over the
// display as it was.
void makeBorderless(const WindowRequest& r) {
  // Leaving full screen first returns the display to its earlier mode before the window is resized
  // and moved.
  SDL_SetWindowFullscreen(g_window, 0);
  SDL_SetWindowBordered(g_window, SDL_FALSE);
  SDL_SetWindowSize(g_window, r.width, r.height);
  SDL_SetWindowPosition(g_window, 0, 0);
}

// True when the main display shows the mode that was switched to.
bool displayShows(const WindowRequest& r) {
  SDL_DisplayMode current;
  return SDL_GetCurrentDisplayMode(0, &current) == 0 && current.w == r.width && current.h == r.height;
}

// One attempt at a window and context with a given sample count.
WindowStep tryOpen(const WindowRequest& r, int samples, WindowResult& result) {
  // Resetting first keeps settings from an earlier failed attempt, such as its sample count, from
  // carrying over.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, samples > 0 ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, r.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);

  // The window is created hidden, so the mode switch or borderless fallback is done before it
  // first appears; openWindow shows it.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  SDL_DisplayMode fsMode;
  bool switchMode = false;
  if (r.fullscreen) {
    switchMode = findFullscreenMode(r, fsMode);
    flags |= switchMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_BORDERLESS;
  } else if (r.alwaysOnTop) {
    flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  }
  g_window = SDL_CreateWindow("", 0, 0, r.width, r.height, flags);
  if (!g_window) {
    result.error = SDL_GetError();
    return WindowStep::CreateWindow;
  }
  if (switchMode) {
    // refuseDisplayModeSwitch makes this step fail on purpose, which leads to the borderless path.
    result.fullscreen = !g_refuseModeSwitch && SDL_SetWindowDisplayMode(g_window, &fsMode) == 0;
    if (!result.fullscreen) makeBorderless(r);
  }
  g_context = SDL_GL_CreateContext(g_window);
  if (!g_context) {
    result.error = SDL_GetError();
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    return WindowStep::CreateContext;
  }
  // On failure here, the window and context stay in the globals; openWindow removes them through
  // destroyWindowObjects.
  if (SDL_GL_MakeCurrent(g_window, g_context) != 0) {
    result.error = SDL_GetError();
    return WindowStep::MakeCurrent;
  }
  return WindowStep::Ok;
}

// Unbinds and deletes the context before destroying the window. Objects that are already null are
// skipped, so repeated calls do nothing more.
void destroyWindowObjects() {
  if (g_context) {
    SDL_GL_MakeCurrent(g_window, nullptr);
    SDL_GL_DeleteContext(g_context);
    g_context = nullptr;
  }
  if (g_window) {
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
  }
}

}  // namespace

// Tries the requested sample count, then 2, then 0, and tears each failed attempt down before the
// next. Example: 8 failing and 2 working gives samples 2 and fellBackToTwo. A request of 2 that
// fails goes straight to 0 with fsaaFailed. A request of 0 that fails is not retried.
WindowResult openWindow(const WindowRequest& request) {
  WindowResult result;
  if (!ensureVideo()) {
    result.step = WindowStep::VideoInit;
    result.error = SDL_GetError();
    return result;
  }
  // Multisampling falls back to two samples, then to none; it never fails
  // the window.
  int samples = request.samples > 0 ? request.samples : 0;
  WindowStep step = tryOpen(request, samples, result);
  if (step != WindowStep::Ok && samples > 0) {
    destroyWindowObjects();
    if (samples != 2) {
      step = tryOpen(request, 2, result);
      if (step == WindowStep::Ok) {
        result.fellBackToTwo = true;
        samples = 2;
      } else {
        destroyWindowObjects();
      }
    }
    if (step != WindowStep::Ok) {
      result.fsaaFailed = true;
      samples = 0;
      step = tryOpen(request, 0, result);
    }
  }
  result.step = step;
  if (step != WindowStep::Ok) {
    destroyWindowObjects();
    return result;
  }
  result.samples = samples;
  // A swap interval of 1 ties buffer swaps to the display refresh.
  SDL_GL_SetSwapInterval(1);
  SDL_DisableScreenSaver();
  // The cursor is hidden for any full-screen request, including one that ended as a borderless
  // window.
  if (request.fullscreen) {
    SDL_ShowCursor(SDL_DISABLE);
    g_cursorHidden = true;
  }
  SDL_ShowWindow(g_window);
  // The mode switch itself happens when a full-screen window is shown.
  if (result.fullscreen && !displayShows(request)) {
    result.fullscreen = false;
    makeBorderless(request);
  }
  SDL_RaiseWindow(g_window);
  drawableSize(result.width, result.height);
  return result;
}

// Does nothing without a window. Otherwise it shows the cursor again only if openWindow hid it,
// and re-enables the screen saver.
void closeWindow() {
  if (!g_window) return;
  destroyWindowObjects();
  if (g_cursorHidden) SDL_ShowCursor(SDL_ENABLE);
  g_cursorHidden = false;
  SDL_EnableScreenSaver();
}

bool windowOpen() { return g_window != nullptr; }

void setWindowTitle(const std::string& title) {
  if (g_window) SDL_SetWindowTitle(g_window, title.c_str());
}

void swapBuffers() {
  if (g_window) SDL_GL_SwapWindow(g_window);
}

void drawableSize(int& width, int& height) {
  width = height = 0;
  if (g_window) SDL_GL_GetDrawableSize(g_window, &width, &height);
}

// Injected messages, a posted quit among them, always come first. Without working video, only they
// are ever returned.
bool peekMessage(Message& out) {
  if (!g_injected.empty()) {
    out = g_injected.front();
    g_injected.pop_front();
    return true;
  }
  if (g_videoState != 1) return false;
  SDL_Event e;
  if (!SDL_PollEvent(&e)) return false;
  // The system queue folds mouse motion; SDL does not, so a run of motion
  // events becomes the newest one.
  if (e.type == SDL_MOUSEMOTION) {
    SDL_Event next;
    // Peeks at the next event of any type and takes it only while it is motion, so motion is never
    // merged past an event of another type.
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION) {
      SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
    }
  }
  out = translate(e);
  return true;
}

void refuseDisplayModeSwitch(bool refuse) { g_refuseModeSwitch = refuse; }

void postQuit(int code) {
  Message m;
  m.type = MessageType::Quit;
  m.code = code;
  g_injected.push_back(m);
}

// Only KeyDown and KeyUp change the held set; system-key messages are queued without affecting it.
void pushMessage(const Message& message) {
  if (message.type == MessageType::KeyDown) g_injectedHeld.insert(message.key);
  if (message.type == MessageType::KeyUp) g_injectedHeld.erase(message.key);
  g_injected.push_back(message);
}

void setAsyncKeySource(std::function<bool(int)> source) { g_asyncKeySource = std::move(source); }

// Checks the test source first, then keys held through pushMessage, then SDL's state. A generic
// Shift or Control counts as held when either sided code was pushed. SDL_PumpEvents refreshes the
// keyboard state before it is read.
bool asyncKeyDown(int virtualKey) {
  if (g_asyncKeySource) return g_asyncKeySource(virtualKey);
  if (g_injectedHeld.count(virtualKey)) return true;
  if ((virtualKey == vk::Shift && (g_injectedHeld.count(vk::LShift) || g_injectedHeld.count(vk::RShift))) ||
      (virtualKey == vk::Control && (g_injectedHeld.count(vk::LControl) || g_injectedHeld.count(vk::RControl))))
    return true;
  if (g_videoState != 1) return false;
  SDL_PumpEvents();
  return sdlKeyDown(virtualKey);
}

}  // namespace platform
