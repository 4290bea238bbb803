#pragma once
// DebugOverlay: lines of text shown in the top-left corner for one frame.

#include <string>
#include <vector>

class DebugOverlay {
 public:
  static DebugOverlay& instance();
  void clear() { lines_.clear(); }
  // Appends the text unless an equal text is already listed; an empty text
  // (a blank line) is always appended.
  void addLine(const std::string& text);
  // Draws the lines unless the GUI is shown (it covers that corner).
  void draw(bool guiShown);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};
