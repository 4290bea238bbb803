#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/Keys.h"
#include "shell/GLWindow.h"

namespace {

platform::Message msg(platform::MessageType type, int key = 0) {
  platform::Message m;
  m.type = type;
  m.key = key;
  return m;
}

TEST(WindowProcedure, KeyDownEdgeLastsUntilTheNextMessageOfAnyKind) {
  GLWindow window;
  window.handleMessage(msg(platform::MessageType::KeyDown, 'A'));
  EXPECT_TRUE(window.keyPressed('A'));
  EXPECT_TRUE(window.keyHeld('A'));
  window.handleMessage(msg(platform::MessageType::Char, 'a'));  // the character message follows
  EXPECT_FALSE(window.keyPressed('A'));
  EXPECT_TRUE(window.keyHeld('A'));
  window.handleMessage(msg(platform::MessageType::KeyUp, 'A'));
  EXPECT_FALSE(window.keyHeld('A'));
}

TEST(WindowProcedure, SystemKeysChangeNoKeyState) {
  GLWindow window;
  window.handleMessage(msg(platform::MessageType::SysKeyDown, vk::F10));
  EXPECT_FALSE(window.keyHeld(vk::F10));
  EXPECT_FALSE(window.keyPressed(vk::F10));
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
