#pragma once
// The spline editor without GL: a painter that records what the window
// draws (text 6 pixels a character, line height 11, so a row is 15 pixels),
// an input source the test moves by hand, and a fixture that starts the GUI
// on an 800 x 600 screen in view 2, in a scratch working folder.
//
// The editor window lies at (0, 100) with size 800 x 550. Its free area for
// mouse work (no widget there): x 140..640 and y 380..600, and the strip
// x 10..640, y 535..600 below the buttons.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SplineTestSupport.h"
#include "app/Demo.h"
#include "app/DemoGuiHost.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "gui/GuiPainter.h"
#include "gui/SplineEditorWindow.h"
#include "math/Spline.h"
#include "math/SplineManager.h"
#include "app/DemoSystem.h"
#include "support/FakeInput.h"
#include "support/NullProduction.h"

class SplinePainter : public demogui::GuiPainter {
 public:
  // The line width a shape was drawn with: in pixels, or as a factor of the
  // engine's base line width.
  struct LineWidth {
    bool scaled = false;
    float value = 0.0f;
    bool operator==(const LineWidth& o) const { return scaled == o.scaled && value == o.value; }
  };
  struct Shape {
    demogui::GuiShape kind;
    std::vector<demogui::GuiVertex> vertices;
    LineWidth width;
  };
  struct Text {
    float x, y;
    std::string text;
    int flags;
  };
  void beginFrame(int, int) override {}
  void endFrame() override {}
  void drawShape(demogui::GuiShape kind, const std::vector<demogui::GuiVertex>& v) override {
    shapes.push_back({kind, v, width});
  }
  void setLineWidth(float w) override { width = {false, w}; }
  void setScaledLineWidth(float factor) override { width = {true, factor}; }
  void drawText(float x, float y, const std::string& text, const demomath::Color4&, int flags) override {
    texts.push_back({x, y, text, flags});
  }
  float textWidth(const std::string& text) override { return 6.0f * static_cast<float>(text.size()); }
  float lineHeight() override { return 11.0f; }

  const Text* findText(const std::string& text) const {
    for (const Text& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
  void clear() {
    shapes.clear();
    texts.clear();
  }
  std::vector<Shape> shapes;
  std::vector<Text> texts;
  LineWidth width;
};

class SplineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoSystem::instance().reset();
    demomath::SplineManager::instance().reset();
    demogui::setPainter(&painter);
    demogui::setInputSource(&fake);
    demogui::input() = demogui::InputState();
    demogui::input().windowHeight = 600;
    programGui().start(host, 800, 600);
    programGui().currentView = 2;
    editor = programGui().splineEditorWindow.get();
    spline = editor->spline;
    frame();
    log.clear();
  }
  void TearDown() override {
    programGui().reset();
    demogui::setInputSource(nullptr);
    demogui::setPainter(nullptr);
    demogui::input() = demogui::InputState();
    demomath::SplineManager::instance().reset();
    DemoSystem::instance().reset();
  }

  // One GUI frame: input poll, then the manager's update; keys pressed for
  // the frame are released after it.
  void frame() {
    demogui::pollInputFrom(fake);
    programGui().update();
    fake.pressed.clear();
  }
  void moveTo(int x, int y) {
    fake.x = static_cast<float>(x);
    fake.y = static_cast<float>(y);
    frame();
  }
  void click(int x, int y) {
    moveTo(x, y);
    fake.left = true;
    frame();
    fake.left = false;
    frame();
  }
  void type(int key) {
    fake.pressed.insert(key);
    frame();
  }
  // Left button down at (x0, y), moved by dx in one frame, released.
  void leftDrag(int x0, int y, int dx) {
    moveTo(x0, y);
    fake.left = true;
    frame();
    moveTo(x0 + dx, y);
    fake.left = false;
    frame();
  }
  void setEditMode(int mode) {
    editor->findRadioButton("radiobutton_editmode")->select(mode - 1);
    frame();
  }
  // The middle of a control, in screen pixels.
  void clickControl(const std::string& name) {
    const demogui::GUIWidget* w = editor->findWidget(name);
    ASSERT_NE(w, nullptr) << name;
    click(w->x + w->width / 2, w->y + w->height / 2);
  }
  std::string actionText() const { return editor->findTextField("actioninfotextfield")->getText(); }

  SplineScratch scratch;
  CapturedLog log{0};
  SplinePainter painter;
  FakeInput fake;
  BareDemo demo;
  DemoGuiHost host{&demo};
  demogui::SplineEditorWindow* editor = nullptr;
  demomath::Spline* spline = nullptr;
};
