#pragma once
// DebugOverlay: lines of text shown in the top-left corner for one frame.
// While the GUI is shown they are drawn over it, on a dark strip across the
// top of the window, so a problem shows wherever the author is looking.
// A line wider than the window is cut at its right edge and ends in "...".

#include <functional>
#include <string>
#include <vector>

class DebugOverlay {
 public:
  static DebugOverlay& instance();
  void clear() { lines_.clear(); }
  // Appends the text unless an equal text is already listed; an empty text
  // (a blank line) is always appended.
  void addLine(const std::string& text);
  // Draws the lines; with the GUI shown, on a dark strip over it.
  void draw(bool guiShown);
  const std::vector<std::string>& lines() const { return lines_; }

  // The longest head of `text` that, followed by "...", is at most
  // `maxWidth` wide as `width` measures it; the text itself when it fits.
  static std::string fitted(const std::string& text, float maxWidth,
                            const std::function<float(const std::string&)>& width);

 private:
  std::vector<std::string> lines_;
};
