// The input snapshot: key polling order, wheel notches, button edges.

#include "GuiTestSupport.h"
#include "base/Keys.h"
#include "gui/GUIManager.h"
#include "app/DemoGuiHost.h"

namespace {

using demogui::input;

class GuiInput : public GuiTest {};

TEST_F(GuiInput, OfTwoKeysPressedInOneFrameTheLaterInPollingOrderWins) {
  struct Case {
    int first, second, expected;
  } cases[] = {
      {'A', 'Z', 'Z'},
      {'Z', '0', '0'},           // any digit after any letter
      {'9', 'Q', '9'},
      {vk::Backspace, vk::Return, vk::Return},
      {'Z', vk::Backspace, vk::Backspace},
      {vk::Space, vk::Delete, vk::Delete},  // delete is polled again after space
      {vk::Insert, vk::Delete, vk::Insert}, // ... and insert after that
      {vk::PageUp, 63, 63},
  };
  for (const Case& c : cases) {
    fake.pressed = {c.first, c.second};
    poll();
    EXPECT_TRUE(input().keyTyped) << c.first << " " << c.second;
    EXPECT_EQ(input().keyCode, c.expected) << c.first << " " << c.second;
  }
}

TEST_F(GuiInput, KeysOutsideThePolledSetAreNotTyped) {
  for (int code : {vk::Tab, vk::Shift, vk::Escape, vk::F1, vk::OemComma, static_cast<int>('a')}) {
    fake.pressed = {code};
    poll();
    EXPECT_FALSE(input().keyTyped) << code;
  }
}

TEST_F(GuiInput, TheTypedKeyLastsOnePoll) {
  type('K');
  EXPECT_TRUE(input().keyTyped);
  poll();
  EXPECT_FALSE(input().keyTyped);
}

TEST_F(GuiInput, TheKeyThatOpensADialogIsNotTypedIntoIt) {
  // As the frame loop runs: the windows act on the key as it is pressed
  // (N opens the name dialog), then the snapshot of that frame is taken.
  DemoGuiHost host{nullptr};
  programGui().start(host, kScreenWidth, kScreenHeight);
  fake.pressed = {'N'};
  programGui().openDialog(nullptr, 3, "probe");
  poll();
  EXPECT_FALSE(input().keyTyped);
  // Pressed again in a later frame it is text.
  fake.pressed = {'N'};
  poll();
  EXPECT_TRUE(input().keyTyped);
  EXPECT_EQ(input().keyCode, 'N');
  programGui().reset();
}

TEST_F(GuiInput, OneWheelNotchMovesOneThenNothing) {
  poll();
  fake.wheelSum += 120.0f;
  poll();
  EXPECT_FLOAT_EQ(input().wheelMovement(), 1.0f);
  poll();
  EXPECT_FLOAT_EQ(input().wheelMovement(), 0.0f);
  fake.wheelSum -= 240.0f;
  poll();
  EXPECT_FLOAT_EQ(input().wheelMovement(), -2.0f);
}

TEST_F(GuiInput, ButtonEdgesLastOnePollAndHeldStaysUntilRelease) {
  struct Step {
    bool left, right;
    bool leftPressed, leftReleased, rightPressed, rightReleased, leftDown;
  } steps[] = {
      {true, false, true, false, false, false, true},
      {true, true, false, false, true, false, true},
      {false, true, false, true, false, false, false},
      {false, false, false, false, false, true, false},
      {false, false, false, false, false, false, false},
  };
  int i = 0;
  for (const Step& s : steps) {
    fake.left = s.left;
    fake.right = s.right;
    poll();
    EXPECT_EQ(input().leftPressed, s.leftPressed) << "step " << i;
    EXPECT_EQ(input().leftReleased, s.leftReleased) << "step " << i;
    EXPECT_EQ(input().rightPressed, s.rightPressed) << "step " << i;
    EXPECT_EQ(input().rightReleased, s.rightReleased) << "step " << i;
    EXPECT_EQ(input().leftDown, s.leftDown) << "step " << i;
    ++i;
  }
}

TEST_F(GuiInput, MousePositionIsTruncatedAndItsDeltaIsSinceThePreviousPoll) {
  fake.x = 10.9f;
  fake.y = 20.2f;
  poll();
  fake.x = 4.5f;
  fake.y = 30.0f;
  fake.height = 700;
  poll();
  EXPECT_EQ(input().mouseX, 4);
  EXPECT_EQ(input().mouseDeltaX(), -6);
  EXPECT_EQ(input().mouseDeltaY(), 10);
  EXPECT_EQ(input().windowHeight, 700);
}

}  // namespace
