// The list box and the radio button: a titled list of items, one selected.

#include <algorithm>
#include <cctype>

#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"

namespace demogui {
namespace {

// The widest of the item texts and the title.
float widestText(const std::vector<GUIItem>& items, const std::string& title) {
  float widest = textWidth(title);
  for (const GUIItem& item : items) widest = std::max(widest, textWidth(item.text));
  return widest;
}

}  // namespace

// The list is replaced before select runs, so the index is clamped against the new item count;
// fitToContent then resizes to the new texts.
void GUIItemList::setItems(const std::vector<GUIItem>& list, int index) {
  items = list;
  select(index);
  fitToContent();
}

void GUIItemList::addItem(const std::string& text, int value) {
  items.push_back({text, value});
  fitToContent();
}

// Clamps rather than rejects. With three items, 5 selects item 2 and -1 selects item 0; with no
// items the selection is 0 even though there is no item 0.
void GUIItemList::select(int index) {
  const int count = static_cast<int>(items.size());
  if (index < 0 || count == 0) selected = 0;
  else if (index >= count) selected = count - 1;
  else selected = index;
}

void GUIItemList::selectNext() {
  const int count = static_cast<int>(items.size());
  // Wraps around: with three items, selection 2 becomes 0.
  selected = count == 0 ? 0 : (selected + 1) % count;
}

int GUIItemList::selectedValue() const {
  // The selection can point past the list if the items were changed without select, so it is
  // checked here.
  if (selected < 0 || selected >= static_cast<int>(items.size())) return 0;
  return items[selected].value;
}

int GUIItemList::titleHeight() const { return title.empty() ? 0 : rowHeight(1); }

// The row index is the mouse's height below the title divided by one row's height. With y = 100,
// rows of 14 and a title, a mouse at 130 gives (130-100-14)/14 = 1. A click on the title gives a
// negative value, which truncates to 0 or is clamped to 0.
void GUIItemList::onLeftPressed() { select((input().mouseY - y - titleHeight()) / rowHeight(1)); }

// ---- list box ---------------------------------------------------------------

void GUIListBox::fitToContent() {
  width = static_cast<int>(widestText(items, title)) + 8;
  height = titleHeight() + rowHeight(static_cast<int>(items.size()));
}

void GUIListBox::onKey(int key) {
  // std::tolower is only defined for values that fit an unsigned char, so other codes are dropped
  // first.
  if (key < 0 || key > 255) return;
  const int letter = std::tolower(key);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const std::string& text = items[i].text;
    // The first match in list order wins and the comparison ignores case; with no match the
    // selection stays as it was.
    if (!text.empty() && std::tolower(static_cast<unsigned char>(text[0])) == letter) {
      selected = i;
      return;
    }
  }
}

void GUIListBox::draw() {
  const demomath::Color4& ink = inkColor();
  fillRect(x, y, width, height, fillColor());
  drawRect(x, y, width, height, ink);
  drawText(x + 3, y + 2, title, ink, TEXT_LEFT | TEXT_TOP);
  const int top = titleHeight();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int row = y + top + rowHeight(i);
    // The highlight is filled before the text, so the text is drawn over it.
    if (i == selected) fillRect(x, row, width, rowHeight(1), colors().inkDisabled);
    drawText(x + 3, row, items[i].text, ink, TEXT_LEFT | TEXT_TOP);
  }
}

// ---- radio button -----------------------------------------------------------

void GUIRadioButton::fitToContent() {
  // Beyond the text, the width leaves room for the circle, which sits left of the text.
  width = static_cast<int>(widestText(items, title)) + 2 * lineHeight() - 4;
  height = titleHeight() + rowHeight(static_cast<int>(items.size()));
}

void GUIRadioButton::draw() {
  const demomath::Color4& ink = inkColor();
  fillRect(x, y, width, height, fillColor());
  drawRect(x, y, width, height, ink);
  drawText(x + 3, y + 2, title, ink, TEXT_LEFT | TEXT_TOP);
  const int top = titleHeight();
  const int h = rowHeight(1);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int row = y + top + rowHeight(i);
    drawText(x + lineHeight() - 1 + 6, row, items[i].text, ink, TEXT_LEFT | TEXT_TOP);
    // The circle is centred half a row in from the left, with a radius of 0.3 of a row; the
    // selected dot is 2 pixels smaller.
    const float cx = static_cast<float>(x + h / 2 + 1);
    const float cy = static_cast<float>(row + h / 2);
    drawCircle(cx, cy, 0.3f * h, ink);
    if (i == selected) fillCircle(cx, cy, 0.3f * h - 2.0f, ink);
  }
}

}  // namespace demogui
