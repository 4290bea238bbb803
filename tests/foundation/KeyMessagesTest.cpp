// Key events from the system queue, as the window procedure receives them.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/Keys.h"
#include "platform/Platform.h"
#include "shell/GLWindow.h"

namespace {

// SDL ends a pumping pass with a marker, so an event pushed right after one
// pass may show up a call later.
bool nextMessage(platform::Message& m) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (platform::peekMessage(m)) return true;
  return false;
}

void pushKey(SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(KeyMessages, ControlCharacterKeysAreFollowedByTheirCharacterMessage) {
  if (!std::getenv("DISPLAY") || !platform::videoAvailable()) GTEST_SKIP() << "needs an X display";
  platform::Message m;
  while (platform::peekMessage(m)) {
  }
  struct Case {
    SDL_Scancode scancode;
    int key;
  } cases[] = {{SDL_SCANCODE_BACKSPACE, vk::Backspace},
               {SDL_SCANCODE_RETURN, vk::Return},
               {SDL_SCANCODE_TAB, vk::Tab},
               {SDL_SCANCODE_ESCAPE, vk::Escape}};
  for (const Case& c : cases) {
    GLWindow window;
    pushKey(c.scancode);
    ASSERT_TRUE(nextMessage(m));
    ASSERT_EQ(m.type, platform::MessageType::KeyDown);
    EXPECT_EQ(m.key, c.key);
    window.handleMessage(m);
    EXPECT_TRUE(window.keyPressed(c.key));
    // One frame later the edge is gone: the character message follows.
    ASSERT_TRUE(nextMessage(m));
    EXPECT_EQ(m.type, platform::MessageType::Char);
    window.handleMessage(m);
    EXPECT_FALSE(window.keyPressed(c.key));
    EXPECT_TRUE(window.keyHeld(c.key));
  }
  // An arrow key types nothing, so nothing follows it.
  pushKey(SDL_SCANCODE_LEFT);
  ASSERT_TRUE(nextMessage(m));
  EXPECT_EQ(m.key, vk::Left);
  while (platform::peekMessage(m)) EXPECT_NE(m.type, platform::MessageType::Char);
}

}  // namespace
