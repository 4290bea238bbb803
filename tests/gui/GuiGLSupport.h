#pragma once
// The GUI on a real OpenGL window (run under xvfb-run): a fixture that opens
// an 800 x 600 window in a scratch folder holding the GUI font and one
// shader pair, starts the GUI with the OpenGL painter, and can read back and
// save what a frame drew.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "support/PngWriter.h"
#include "support/TempFolder.h"

// Forwards to the OpenGL painter and keeps every text it was asked to draw.
class TeePainter : public demogui::GuiPainter {
 public:
  explicit TeePainter(demogui::GuiPainter& inner) : inner_(inner) {}
  void beginFrame(int w, int h) override { inner_.beginFrame(w, h); }
  void endFrame() override { inner_.endFrame(); }
  void drawShape(demogui::GuiShape s, const std::vector<demogui::GuiVertex>& v) override { inner_.drawShape(s, v); }
  void setLineWidth(float w) override { inner_.setLineWidth(w); }
  void setScaledLineWidth(float f) override { inner_.setScaledLineWidth(f); }
  void drawText(float x, float y, const std::string& text, const demomath::Color4& c, int flags) override {
    texts.push_back(text);
    inner_.drawText(x, y, text, c, flags);
  }
  float textWidth(const std::string& text) override { return inner_.textWidth(text); }
  float lineHeight() override { return inner_.lineHeight(); }

  bool drew(const std::string& text) const;
  std::vector<std::string> texts;

 private:
  demogui::GuiPainter& inner_;
};

class GuiGLTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override;
  void TearDown() override;

  // One frame: a dark clear, `production` (what the scenes would draw),
  // then the GUI. Texts drawn by the GUI are in tee.texts afterwards.
  template <typename F>
  void frame(F production) {
    beginFrame();
    production();
    endFrame();
  }
  void frame() {
    frame([] {});
  }
  void beginFrame();
  void endFrame();

  // A pixel of the frame, x from the left and y from the top.
  Rgb pixel(int x, int y) const;
  // How many pixels of the rectangle are darker than `level` on every channel.
  int darkPixels(int x, int y, int w, int h, int level = 100) const;
  // Saves the last frame as a PNG next to the program under test, for a
  // person to look at; returns the path.
  std::string saveFrame(const std::string& name) const;

  // Drawn after the GUI in every frame when set (the debug text's place in
  // the frame loop).
  std::function<void()> afterGui;

  BareDemo demo;
  DemoGuiHost host{&demo};
  std::unique_ptr<TeePainter> tee;
  std::vector<unsigned char> pixels_;  // rows bottom first, RGB

 private:
  std::unique_ptr<TempWorkFolder> folder_;
  std::ostringstream quiet_;
};
