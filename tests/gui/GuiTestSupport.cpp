/*
 * Implements the recording painter's text measure and lookups, and the fixture's set-up, tear-down
 * and input steps. SetUp redirects the log, resets the demo system and sync manager, installs the
 * painter and fake input and sizes the screen, then resets the GUI manager; TearDown undoes the
 * same steps in reverse order. poll copies the fake source's state into the GUI's input snapshot
 * and then empties the pressed keys, so each moveTo or type amounts to one frame of input.
 */
#include "GuiTestSupport.h"

#include "sync/SyncManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIManager.h"
#include "app/DemoSystem.h"
#include "base/Log.h"
#include "app/DemoGuiHost.h"

void RecordingPainter::beginFrame(int width, int height) {
  // Counts frames and keeps the last size asked for, so a test can check one begin per draw at the
  // screen's 800 x 600.
  ++frameBegins;
  frameWidth = width;
  frameHeight = height;
}

float RecordingPainter::textWidth(const std::string& text) {
  float width = 0.0f;
  // Narrow glyphs count 3 and every other byte 6, so "il x" measures 3 + 3 + 3 + 6 = 15; the loop
  // runs over bytes, so a two-byte character measures 12.
  for (char c : text) width += (c == 'i' || c == 'l' || c == ' ') ? 3.0f : 6.0f;
  return width;
}

// The frame counters and frame size are left alone, so a test can clear the records between draws
// and still count frames.
void RecordingPainter::clear() {
  shapes.clear();
  texts.clear();
  lineWidths.clear();
}

std::vector<std::string> RecordingPainter::textStrings() const {
  std::vector<std::string> out;
  for (const Text& t : texts) out.push_back(t.text);
  return out;
}

const RecordingPainter::Text* RecordingPainter::findText(const std::string& text) const {
  for (const Text& t : texts) {
    if (t.text == text) return &t;
  }
  return nullptr;
}

std::vector<RecordingPainter::Shape> RecordingPainter::shapesOf(demogui::GuiShape kind) const {
  std::vector<Shape> out;
  for (const Shape& s : shapes) {
    if (s.kind == kind) out.push_back(s);
  }
  return out;
}

void GuiTest::SetUp() {
  logging::redirect(&log);
  DemoSystem::instance().reset();
  democore::SyncManager::instance().clear();
  demogui::setPainter(&painter);
  demogui::setInputSource(&fake);
  // The snapshot is reset before the height is set, so the height survives while an earlier test's
  // edges or typed key do not.
  demogui::input() = demogui::InputState();
  demogui::input().windowHeight = kScreenHeight;
  demogui::setScreenWidth(kScreenWidth);
  programGui().reset();
}

void GuiTest::TearDown() {
  programGui().reset();
  demogui::setInputSource(nullptr);
  demogui::setPainter(nullptr);
  demogui::input() = demogui::InputState();
  democore::SyncManager::instance().clear();
  DemoSystem::instance().reset();
  logging::redirect(nullptr);
}

void GuiTest::poll() {
  demogui::pollInputFrom(fake);
  // Only pressed keys are cleared; position, buttons and held keys stay as the test set them for
  // the next poll.
  fake.pressed.clear();
}

void GuiTest::moveTo(int x, int y) {
  fake.x = static_cast<float>(x);
  fake.y = static_cast<float>(y);
  poll();
}

void GuiTest::type(int key) {
  fake.pressed.insert(key);
  poll();
}
