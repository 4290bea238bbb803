#include "app/GLWindow.h"

#include "render/GL.h"
#include "render/Viewport.h"
#include "base/Keys.h"
#include "base/Log.h"

void showErrorMessage(const std::string& text) {
  if (!platform::showErrorBox(text)) logEntry(text);
}

// ---- GLWindow -------------------------------------------------------------

bool GLWindow::createWindow(int width, int height, int colorBits, bool fullscreen, bool alwaysOnTop,
                            int samples, int refreshRate) {
  logEntry("creating window ", width, "x", height, "x", colorBits, " fsaa = ", samples);
  width_ = width;
  height_ = height;
  render::setFrameSize(width_, height_);
  colorBits_ = colorBits;
  fullscreen_ = fullscreen;
  alwaysOnTop_ = alwaysOnTop;

  platform::WindowRequest request;
  request.width = width;
  request.height = height;
  request.colorBits = colorBits;
  request.depthBits = depthBits_;
  request.samples = samples;
  request.fullscreen = fullscreen;
  request.alwaysOnTop = alwaysOnTop;
  request.refreshRate = refreshRate;
  const platform::WindowResult result = platform::openWindow(request);

  if (result.fellBackToTwo) logEntry("fallback to two samples");
  else if (result.fsaaFailed) logEntry("could not initialize FSAA");

  std::string failure;
  switch (result.step) {
    case platform::WindowStep::Ok:
      break;
    case platform::WindowStep::VideoInit:
      failure = "GLWindow::createWindow(): " + className_ + " luokan rekisteröinti epäonnistui!\n";
      break;
    case platform::WindowStep::CreateWindow:
      failure = "GLWindow::createWindow(): ei voinut luoda ikkunaa!\n";
      break;
    case platform::WindowStep::CreateContext:
      failure = "GLWindow::createWindow(): ei voinut luoda GL-device contexia!\n";
      break;
    case platform::WindowStep::MakeCurrent:
      failure = "GLWindow::createWindow(): ei voinut aktivoida rendreing contexia\n";
      break;
  }
  if (!failure.empty()) {
    showErrorMessage(failure);
    // The platform's own reason says what the fixed text cannot.
    if (!result.error.empty()) logEntry("GLWindow::createWindow(): ", result.error);
    return false;
  }
  fullscreen_ = fullscreen && result.fullscreen;
  samples_ = result.samples;
  open_ = true;
  return true;
}

bool GLWindow::kill() {
  if (!open_) return true;
  platform::closeWindow();
  open_ = false;
  return true;
}

bool GLWindow::dispatchFrameMessage(platform::Message& message) {
  // An edge belongs to the frame whose dispatch delivered it. Ending it here,
  // whether or not a message follows, keeps a key from acting again in every
  // frame until some unrelated message arrives.
  clearKeyEdges();
  if (!platform::peekMessage(message)) return false;
  if (message.type != platform::MessageType::Quit) handleMessage(message);
  return true;
}

void GLWindow::handleMessage(const platform::Message& m) {
  using platform::MessageType;
  switch (m.type) {
    case MessageType::KeyDown:
      if (m.key >= 0 && m.key < 256) {
        pressed_[m.key] = 1;
        if (!m.repeat && !held_[m.key]) pressedAnew_[m.key] = 1;
        // Once one press of the frame was made with Ctrl, the frame has the shortcut.
        if (held_[vk::Control]) pressedWithControl_[m.key] = 1;
        held_[m.key] = 1;
      }
      break;
    case MessageType::KeyUp:
      if (m.key >= 0 && m.key < 256) held_[m.key] = 0;
      break;
    case MessageType::SysKeyDown:
    case MessageType::SysKeyUp:
      // F10 opens no menu here and Alt combinations change no key state;
      // only Alt itself is held while it is down, so a drag can ask for it
      // (the music view places freely with Alt).
      if (m.key == vk::Menu) held_[vk::Menu] = m.type == MessageType::SysKeyDown ? 1 : 0;
      // An Alt combination is kept apart, for the GUI (Alt+T in the music view).
      if (m.type == MessageType::SysKeyDown && m.key != vk::Menu && m.key != vk::F10 && m.key >= 0 && m.key < 256)
        pressedWithAlt_[m.key] = 1;
      if (m.type == MessageType::SysKeyDown && m.key != vk::Menu && m.key != vk::F10 && m.key >= 0 && m.key < 256 &&
          !m.repeat)
        pressedWithAltAnew_[m.key] = 1;
      break;
    case MessageType::Size:
      if (!m.minimised) {
        width_ = m.width;
        height_ = m.height;
        render::setFrameSize(width_, height_);
        if (projection_) projection_->resize(m.width, m.height);
      }
      break;
    case MessageType::Close:
      platform::postQuit(0);
      break;
    case MessageType::MouseMove:
      mouseX_ = static_cast<float>(static_cast<short>(m.x));
      mouseY_ = static_cast<float>(static_cast<short>(m.y));
      break;
    case MessageType::LButtonDown:
      leftButton_ = true;
      mouseX_ = static_cast<float>(static_cast<short>(m.x));
      mouseY_ = static_cast<float>(static_cast<short>(m.y));
      break;
    case MessageType::LButtonUp:
      leftButton_ = false;
      break;
    case MessageType::RButtonDown:
      rightButton_ = true;
      mouseX_ = static_cast<float>(static_cast<short>(m.x));
      mouseY_ = static_cast<float>(static_cast<short>(m.y));
      break;
    case MessageType::RButtonUp:
      rightButton_ = false;
      break;
    case MessageType::MouseWheel:
      wheel_ += static_cast<float>(static_cast<short>(m.wheel));
      break;
    default:
      break;
  }
}
