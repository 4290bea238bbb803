#pragma once
// Helpers for the GUI tests without GL: a painter that records what the GUI
// asks it to draw, with simple text metrics; an input source whose mouse,
// buttons and keys the test sets; and a fixture that installs both on a
// 800 x 600 screen and leaves the GUI as it found it.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "app/DemoGuiHost.h"
#include "gui/GUIInput.h"
#include "gui/GuiPainter.h"
#include "support/FakeInput.h"
#include "support/NullProduction.h"

// Text is 6 pixels a character, except the narrow "i", "l" and space (3);
// the line height is 11, so a row is 15 pixels.
class RecordingPainter : public demogui::GuiPainter {
 public:
  struct Shape {
    demogui::GuiShape kind;
    std::vector<demogui::GuiVertex> vertices;
  };
  struct Text {
    float x, y;
    std::string text;
    demomath::Color4 color;
    int flags;
  };

  void beginFrame(int width, int height) override;
  void endFrame() override { ++frameEnds; }
  void drawShape(demogui::GuiShape kind, const std::vector<demogui::GuiVertex>& vertices) override {
    shapes.push_back({kind, vertices});
  }
  void setLineWidth(float width) override { lineWidths.push_back(width); }
  void setScaledLineWidth(float factor) override { lineWidths.push_back(-factor); }
  void drawText(float x, float y, const std::string& text, const demomath::Color4& color, int flags) override {
    texts.push_back({x, y, text, color, flags});
  }
  float textWidth(const std::string& text) override;
  float lineHeight() override { return 11.0f; }

  void clear();
  // The recorded texts, in order.
  std::vector<std::string> textStrings() const;
  // The first text record with exactly this text, or null.
  const Text* findText(const std::string& text) const;
  // Every shape of one kind.
  std::vector<Shape> shapesOf(demogui::GuiShape kind) const;

  std::vector<Shape> shapes;
  std::vector<Text> texts;
  std::vector<float> lineWidths;
  int frameBegins = 0;
  int frameEnds = 0;
  int frameWidth = 0;
  int frameHeight = 0;
};

class GuiTest : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 800;
  static constexpr int kScreenHeight = 600;

  void SetUp() override;
  void TearDown() override;

  // One input poll with the fake source's present state; pressed keys last
  // for this poll only.
  void poll();
  // Moves the mouse and polls.
  void moveTo(int x, int y);
  // A click at (x, y): press in one poll, release in the next; `between`
  // runs after each poll (the GUI's update, usually).
  template <typename F>
  void click(int x, int y, F between) {
    moveTo(x, y);
    fake.left = true;
    poll();
    between();
    fake.left = false;
    poll();
    between();
  }
  // A key typed in one poll.
  void type(int key);

  RecordingPainter painter;
  FakeInput fake;
  std::ostringstream log;
};
