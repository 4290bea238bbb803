#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "base/Keys.h"
#include "app/GLWindow.h"

namespace {

platform::Message msg(platform::MessageType type, int key = 0) {
  platform::Message m;
  m.type = type;
  m.key = key;
  return m;
}

// The frame loop's dispatch step: the previous frame's edges end, then at
// most one message from the queue reaches the window.
void frame(GLWindow& window) {
  platform::Message m;
  window.dispatchFrameMessage(m);
}

TEST(WindowProcedure, AKeyDownEdgeIsSeenByExactlyOneFrameAndEachAutoRepeatGivesANewOne) {
  platform::Message pending;
  while (platform::peekMessage(pending)) {
  }
  // Keys that type a character and keys that type none alike.
  for (int key : {static_cast<int>('A'), vk::Delete, vk::Left, vk::PageDown, vk::F1, vk::Backspace, vk::Escape}) {
    GLWindow window;
    platform::pushMessage(msg(platform::MessageType::KeyDown, key));
    frame(window);
    EXPECT_TRUE(window.keyPressed(key)) << key;
    // Held with nothing else happening: no further message, no further edge.
    for (int i = 0; i < 3; ++i) {
      frame(window);
      EXPECT_FALSE(window.keyPressed(key)) << key << " frame " << i;
      EXPECT_TRUE(window.keyHeld(key)) << key;
    }
    // The keyboard repeats the held key: each key-down is one edge.
    for (int repeat = 0; repeat < 2; ++repeat) {
      platform::pushMessage(msg(platform::MessageType::KeyDown, key));
      frame(window);
      EXPECT_TRUE(window.keyPressed(key)) << key << " repeat " << repeat;
      frame(window);
      EXPECT_FALSE(window.keyPressed(key)) << key << " repeat " << repeat;
    }
    platform::pushMessage(msg(platform::MessageType::KeyUp, key));
    frame(window);
    EXPECT_FALSE(window.keyHeld(key)) << key;
  }
}

TEST(WindowProcedure, SystemKeysChangeNoKeyStateButAltIsHeldWhileDown) {
  GLWindow window;
  for (int key : {int(vk::F10), int('T')}) {
    window.handleMessage(msg(platform::MessageType::SysKeyDown, key));
    EXPECT_FALSE(window.keyHeld(key)) << key;
    EXPECT_FALSE(window.keyPressed(key)) << key;
  }
  EXPECT_TRUE(window.keyPressedWithAlt('T')) << "kept apart for the GUI";
  EXPECT_FALSE(window.keyPressedWithAlt(vk::F10));
  window.handleMessage(msg(platform::MessageType::SysKeyDown, vk::Menu));
  EXPECT_TRUE(window.keyHeld(vk::Menu));
  EXPECT_FALSE(window.keyPressed(vk::Menu));
  window.handleMessage(msg(platform::MessageType::SysKeyUp, vk::Menu));
  EXPECT_FALSE(window.keyHeld(vk::Menu));
}

TEST(WindowProcedure, MouseButtonsPositionAndWheel) {
  GLWindow window;
  platform::Message m = msg(platform::MessageType::LButtonDown);
  m.x = 120;
  m.y = 45;
  window.handleMessage(m);
  EXPECT_TRUE(window.leftButton());
  EXPECT_EQ(window.mouseX(), 120.0f);
  EXPECT_EQ(window.mouseY(), 45.0f);
  m = msg(platform::MessageType::MouseMove);
  m.x = -5;  // outside the client area to the left
  m.y = 10;
  window.handleMessage(m);
  EXPECT_EQ(window.mouseX(), -5.0f);
  window.handleMessage(msg(platform::MessageType::LButtonUp));
  EXPECT_FALSE(window.leftButton());
  window.handleMessage(msg(platform::MessageType::RButtonDown));
  EXPECT_TRUE(window.rightButton());

  // The wheel is a running sum, never reset.
  for (int delta : {120, 120, -120, 240}) {
    m = msg(platform::MessageType::MouseWheel);
    m.wheel = delta;
    window.handleMessage(m);
  }
  EXPECT_EQ(window.wheel(), 360.0f);
}

TEST(WindowProcedure, SizeFollowsRestoreButNotMinimise) {
  Projection projection;
  GLWindow window(&projection);
  platform::Message m = msg(platform::MessageType::Size);
  m.width = 800;
  m.height = 0;
  window.handleMessage(m);
  EXPECT_EQ(window.width(), 800);
  EXPECT_EQ(projection.width, 800);
  EXPECT_EQ(projection.height, 1);  // the projection never divides by zero
  m.minimised = true;
  m.width = 0;
  window.handleMessage(m);
  EXPECT_EQ(window.width(), 800);
}

TEST(WindowProcedure, CloseQueuesTheQuitMessageWithCodeZero) {
  GLWindow window;
  platform::Message pending;
  while (platform::peekMessage(pending)) {
  }
  window.handleMessage(msg(platform::MessageType::Close));
  platform::Message next;
  ASSERT_TRUE(platform::peekMessage(next));
  EXPECT_EQ(next.type, platform::MessageType::Quit);
  EXPECT_EQ(next.code, 0);
}

}  // namespace
