// A full-screen window whose display mode cannot be switched, under the X
// server (xvfb-run): the window is still made, borderless over the display
// as it was, and the cursor it hid comes back when it closes.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/Platform.h"
#include "app/GLWindow.h"
#include "support/TestWindow.h"

namespace {

TEST(FullscreenWindow, ARefusedModeSwitchLeavesABorderlessWindowAtTheTopLeft) {
  if (!std::getenv("DISPLAY") || !platform::videoAvailable()) GTEST_SKIP() << "needs an X display";
  QuietLog quiet;
  // The desktop's own mode is one the display lists, so the switch is tried.
  const platform::DisplayMode desktop = platform::desktopMode();
  platform::refuseDisplayModeSwitch(true);
  GLWindow window;
  const bool opened = window.createWindow(desktop.width, desktop.height, 32, true, false, 0, desktop.refreshRate);
  platform::refuseDisplayModeSwitch(false);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(window.fullscreen());

  SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
  ASSERT_NE(sdlWindow, nullptr);
  const Uint32 flags = SDL_GetWindowFlags(sdlWindow);
  EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u) << "a pop-up without a frame";
  EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN, 0u);
  int x = -1, y = -1, w = 0, h = 0;
  SDL_GetWindowPosition(sdlWindow, &x, &y);
  SDL_GetWindowSize(sdlWindow, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, desktop.width);
  EXPECT_EQ(h, desktop.height);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "hidden, as for full screen";

  window.kill();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "shown again when the window closes";
}

}  // namespace
