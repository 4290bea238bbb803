#pragma once
// The six widgets windows and dialogs are built from. A widget tells its
// window about a click only (the window's onButtonClicked); everything else
// the window reads back from the widget's state when it needs it: the tick,
// the selected item, the slider value, the text.
//
// "Ink" below is the ink colour when the widget is enabled and the disabled
// ink when it is not; "fill" likewise.

#include <string>
#include <vector>

#include "gui/GUIComponent.h"

namespace demogui {

struct GUIItem {
  std::string text;
  int value = 0;
};

class GUIButton : public GUIWidget {
 public:
  void draw() override;
  void update() override {}
  // Hover colour under the mouse, fill otherwise, disabled when not enabled.
  void drawFrame() override;

  std::string label;
};

class GUICheckbox : public GUIWidget {
 public:
  void onLeftPressed() override { ticked = !ticked; }
  void draw() override;
  void update() override {}

  bool isTicked() const { return ticked; }
  void setTicked(bool on) { ticked = on; }
  bool toggle() { return ticked = !ticked; }

  bool ticked = true;
  std::string label;
};

// Items with a selection and an optional title: the shared part of the list
// box and the radio button.
class GUIItemList : public GUIWidget {
 public:
  // Sets the items and the selection, then fits the widget to them.
  void setItems(const std::vector<GUIItem>& list, int index);
  void addItem(const std::string& text, int value);
  // Clamped: below 0 (or with no items) gives 0, past the end the last item.
  void select(int index);
  // The next item, the first again after the last.
  void selectNext();
  // The value of the selected item (0 with no items).
  int selectedValue() const;
  void setTitle(const std::string& text) { title = text; }
  // The title's height: one row when there is a title, else 0.
  int titleHeight() const;
  // The row under the mouse becomes selected.
  void onLeftPressed() override;
  void update() override {}

  std::vector<GUIItem> items;
  int selected = 0;
  std::string title;
};

class GUIListBox : public GUIItemList {
 public:
  // As wide as the widest item or title plus 8; title and one row per item high.
  void fitToContent() override;
  // Selects the first item whose text starts with the key's letter.
  void onKey(int key) override;
  bool hasFocus() const override { return false; }
  void draw() override;
};

class GUIRadioButton : public GUIItemList {
 public:
  // Widest item or title plus room for the circle; title and rows high.
  void fitToContent() override;
  void draw() override;
};

class GUISlider : public GUIWidget {
 public:
  void setRange(float low, float high, float v);
  // Clamps into [minimum, maximum].
  void setValue(float v);
  float getValue() const { return value; }
  // Pressed or dragged: the mouse's place along the slider sets the value.
  void onLeftPressed() override;
  void onLeftHeld() override { onLeftPressed(); }
  void draw() override;
  void update() override {}
  // Fill, outline and a faint line through the middle.
  void drawFrame() override;

  float fraction = 0.0f;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float value = 0.0f;
  std::string label;
};

// One line of text, editable or not, or a wrapped block of lines. The text
// is the first line. Typed keys are virtual-key codes of the polled set.
class GUITextField : public GUIWidget {
 public:
  // Without wrap the field widens to hold the text (it never shrinks); with
  // wrap the text is laid out in lines no wider than the field.
  void setText(const std::string& text);
  std::string getText() const;
  void setEditable(bool on) { editable = on; }
  void setWrap(bool on) { wrap = on; }
  // Focused, with the cursor on the last character.
  void focusAtEnd();

  void onLeftPressed() override;
  void onKey(int key) override;
  bool isEditable() const override { return editable; }
  bool isTextField() const override { return true; }
  bool hasFocus() const override { return focused; }
  void draw() override;
  void update() override {}

  int cursor = 0;
  bool editable = false;
  bool focused = false;
  bool wrap = false;
  std::vector<std::string> lines;

 private:
  std::string& text();
  void widenToText();
};

}  // namespace demogui
