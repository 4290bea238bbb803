// The text field: one line of text that may be edited, or a block of text
// wrapped into lines no wider than the field.

#include <algorithm>
#include <cctype>
#include <sstream>

#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"
#include "base/Keys.h"
#include "platform/Platform.h"
#include "base/Log.h"

namespace demogui {

std::string& GUITextField::text() {
  if (lines.empty()) lines.emplace_back();
  return lines.front();
}

std::string GUITextField::getText() const { return lines.empty() ? std::string() : lines.front(); }

void GUITextField::widenToText() { width = std::max(width, static_cast<int>(textWidth(getText())) + 10); }

void GUITextField::setText(const std::string& newText) {
  lines.clear();
  if (!wrap) {
    lines.push_back(newText);
    widenToText();
    cursor = std::min(cursor, static_cast<int>(newText.size()));
    return;
  }
  if (textWidth(newText) < static_cast<float>(width)) {
    lines.push_back(newText);
    return;
  }
  // Greedy layout: words with one trailing space each, a new line whenever
  // the next word would make the line wider than the field. A word wider
  // than the field gets a line of its own rather than an empty line above it.
  std::istringstream words(newText);
  std::string word;
  std::string line;
  while (std::getline(words, word, ' ')) {
    if (word.empty()) continue;
    const std::string longer = line + word + " ";
    if (!line.empty() && textWidth(longer) > static_cast<float>(width)) {
      lines.push_back(line);
      line = word + " ";
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
}

void GUITextField::focusAtEnd() {
  focused = true;
  // On the last character; an empty text has its cursor at 0.
  cursor = wrap ? 0 : std::max(0, static_cast<int>(getText().size()) - 1);
}

void GUITextField::onLeftPressed() {
  focused = true;
  if (wrap) return;
  const std::string current = getText();
  const int length = static_cast<int>(current.size());
  const float reach = static_cast<float>(input().mouseX - x);
  cursor = 0;
  while (cursor < length - 1 && textWidth(current.substr(0, cursor)) <= reach) ++cursor;
}

void GUITextField::onKey(int key) {
  if (editable) {
    logEntry("textfield keypress = ", key);
    std::string& line = text();
    const int length = static_cast<int>(line.size());
    // The cursor may lag behind a text set while wrapping; keep edits inside it.
    cursor = std::clamp(cursor, 0, length);
    switch (key) {
      case vk::Backspace:
        if (!wrap && !line.empty() && cursor > 0) {
          for (int i = 0; i < length; ++i) logEntry("string[", i, "] = ", line[i]);
          line.erase(static_cast<size_t>(cursor - 1), 1);
          --cursor;
        }
        break;
      case vk::Return:
        focused = false;
        break;
      case vk::PageUp:
      case vk::PageDown:
      case vk::End:
      case vk::Home:
      case vk::Up:
      case vk::Down:
      case vk::Insert:
        break;
      case vk::Left:
        cursor = std::max(cursor - 1, 0);
        break;
      case vk::Right:
        if (!wrap) cursor = std::min(cursor + 1, length);
        break;
      case vk::Delete:
        if (!wrap && cursor < length) line.erase(static_cast<size_t>(cursor), 1);
        break;
      default: {
        const unsigned char code = static_cast<unsigned char>(key);
        const char typed = static_cast<char>(keyHeld(vk::Shift) ? std::toupper(code) : std::tolower(code));
        line.insert(line.begin() + cursor, typed);
        ++cursor;
        break;
      }
    }
  }
  widenToText();
}

void GUITextField::draw() {
  const demomath::Color4& ink = inkColor();
  if (editable) drawRect(x, y, width, height, ink);
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    drawText(x + 2, y + height / 2 - 1 + rowHeight(i), lines[i], ink, TEXT_LEFT | TEXT_VCENTER);
  }
  if (focused && !wrap) {
    const std::string current = getText();
    const int at = std::clamp(cursor, 0, static_cast<int>(current.size()));
    const float cx = static_cast<float>(x + 2) + textWidth(current.substr(0, static_cast<size_t>(at)));
    // Blinks with a period of one second.
    const float alpha = platform::timeMs() % 1000 <= 500 ? 1.0f : 0.1f;
    drawLine(cx, y, cx, y + height, demomath::Color4(1.0f, 0.0f, 0.0f, alpha));
  }
}

}  // namespace demogui
