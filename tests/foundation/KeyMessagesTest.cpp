// Key events from the system queue, as the window procedure receives them.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "base/Keys.h"
#include "platform/Platform.h"
#include "app/GLWindow.h"

namespace {

// One frame's dispatch. SDL ends a pumping pass with a marker, so an event
// pushed right after one pass may show up a frame later: a few frames are
// allowed for it to arrive. The message taken is in `m`.
bool frameWithMessage(GLWindow& window, platform::Message& m) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (window.dispatchFrameMessage(m)) return true;
  return false;
}

void pushKey(SDL_Scancode scancode, Uint32 type = SDL_KEYDOWN, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(KeyMessages, EveryKeysEdgeLastsOneFrameAndAutoRepeatGivesOneEach) {
  if (!std::getenv("DISPLAY") || !platform::videoAvailable()) GTEST_SKIP() << "needs an X display";
  platform::Message m;
  while (platform::peekMessage(m)) {
  }
  struct Case {
    SDL_Scancode scancode;
    int key;
  } cases[] = {{SDL_SCANCODE_BACKSPACE, vk::Backspace}, {SDL_SCANCODE_RETURN, vk::Return},
               {SDL_SCANCODE_TAB, vk::Tab},             {SDL_SCANCODE_ESCAPE, vk::Escape},
               {SDL_SCANCODE_DELETE, vk::Delete},       {SDL_SCANCODE_LEFT, vk::Left},
               {SDL_SCANCODE_PAGEDOWN, vk::PageDown},   {SDL_SCANCODE_F1, vk::F1}};
  for (const Case& c : cases) {
    GLWindow window;
    pushKey(c.scancode);
    ASSERT_TRUE(frameWithMessage(window, m));
    ASSERT_EQ(m.type, platform::MessageType::KeyDown);
    EXPECT_EQ(m.key, c.key);
    EXPECT_TRUE(window.keyPressed(c.key));
    // No message is made up to end the edge: the next frame ends it.
    for (int i = 0; i < 3; ++i) {
      if (window.dispatchFrameMessage(m)) {
        EXPECT_NE(m.type, platform::MessageType::Char) << c.key;
      }
      EXPECT_FALSE(window.keyPressed(c.key)) << c.key;
    }
    // The keyboard's auto-repeat: another key-down, another edge.
    pushKey(c.scancode, SDL_KEYDOWN, true);
    ASSERT_TRUE(frameWithMessage(window, m));
    EXPECT_EQ(m.type, platform::MessageType::KeyDown);
    EXPECT_TRUE(window.keyPressed(c.key)) << c.key;
    pushKey(c.scancode, SDL_KEYUP);
    ASSERT_TRUE(frameWithMessage(window, m));
    EXPECT_FALSE(window.keyPressed(c.key)) << c.key;
    EXPECT_FALSE(window.keyHeld(c.key)) << c.key;
  }
}

}  // namespace
