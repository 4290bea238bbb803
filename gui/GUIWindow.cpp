/*
 * Creates widgets, owns them and routes each frame's input snapshot to them. The add* helpers hand
 * every widget to adopt, which stores it in widgets and keeps raw pointers in buttons or in the
 * caller. routeInput turns a release over a button into onButtonClicked(name), gives a typed key
 * to the focused widget or else to the window's onKey, and sends mouse events to enabled widgets
 * under the mouse, or to the window when none is under it. Widgets are later looked up by name.
 */
#include "gui/GUIWindow.h"

#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "base/Log.h"

namespace demogui {

GUIWindow::~GUIWindow() = default;

// This is null until setManager has been called, and while the manager has no host.
GuiHost* GUIWindow::host() const { return manager ? manager->host : nullptr; }

bool GUIWindow::update() { return routeInput(true); }

bool GUIWindow::routeInput(bool keyAvailable) {
  const InputState& in = input();
  // With the mouse outside the window nothing is routed, not even keys, but a held focus is still
  // reported so the manager keeps the keys away from the developer keys.
  if (!contains(in.mouseX, in.mouseY)) return focus != nullptr;
  // A caller passing false withholds this frame's key from both the widgets and the window.
  const bool keyTyped = keyAvailable && in.keyTyped;

  // A click acts on release. Only the first button in creation order under the mouse is reported.
  if (in.leftReleased) {
    for (GUIButton* button : buttons) {
      if (button->contains(in.mouseX, in.mouseY)) {
        onButtonClicked(button->name);
        break;
      }
    }
  }

  bool keyTaken = false;
  // The focused widget gets the key first. If the key ends its focus, as Return does in a text
  // field, the window forgets the focus.
  if (focus && keyTyped) {
    focus->onKey(in.keyCode);
    if (!focus->hasFocus()) focus = nullptr;
    keyTaken = true;
  }

  // Every enabled widget under the mouse gets the mouse events; one reporting focus afterwards
  // becomes the focus, and the last such widget wins. Disabled widgets get nothing, yet they still
  // count as under the mouse for isMouseOverWidget.
  for (const std::unique_ptr<GUIWidget>& widget : widgets) {
    if (!widget->enabled || !widget->contains(in.mouseX, in.mouseY)) continue;
    sendMouseEvents(*widget);
    if (widget->hasFocus()) focus = widget.get();
  }

  // The window's own mouse handlers run only where no widget covers the mouse.
  if (!isMouseOverWidget()) sendMouseEvents(*this);

  // The window sees the key only when no focused widget took it.
  if (keyTyped && !keyTaken) onKey(in.keyCode);

  return focus != nullptr;
}

bool GUIWindow::isMouseOverWidget() const {
  const InputState& in = input();
  if (!contains(in.mouseX, in.mouseY)) return false;
  for (const std::unique_ptr<GUIWidget>& widget : widgets) {
    if (widget->contains(in.mouseX, in.mouseY)) return true;
  }
  return false;
}

void GUIWindow::drawFrame() {
  setLineWidth(1.0f);
  // A hovered window is filled like any other.
  const bool hovered = contains(input().mouseX, input().mouseY);
  // The hover fill marks the window under the mouse.
  fillRect(x, y, width, height, hovered ? colors().windowHover : colors().windowFill);
  drawRect(x, y, width, height, colors().windowOutline);
}

void GUIWindow::drawWidgets() {
  for (const std::unique_ptr<GUIWidget>& widget : widgets) widget->draw();
}

// Each widget stays on the heap, so the returned pointer, and those kept in buttons and focus,
// remain valid as widgets grows, for as long as the window lives.
template <typename W>
W* GUIWindow::adopt(std::unique_ptr<W> widget, const std::string& widgetName) {
  W* raw = widget.get();
  raw->parent = this;
  raw->name = widgetName;
  widgets.push_back(std::move(widget));
  return raw;
}

GUIButton* GUIWindow::addButton(const std::string& name, int px, int py, const std::string& label, int w) {
  GUIButton* button = adopt(std::make_unique<GUIButton>(), name);
  button->label = label;
  // A width of -1 sizes the button to its label plus 10 pixels.
  const int bw = w == -1 ? static_cast<int>(textWidth(label)) + 10 : w;
  button->setBounds(px, py, bw, rowHeight(1));
  buttons.push_back(button);
  return button;
}

GUITextField* GUIWindow::addTextField(const std::string& name, int px, int py, const std::string& text) {
  GUITextField* field = adopt(std::make_unique<GUITextField>(), name);
  // Bounds are set before the text because setText without wrap only ever widens the field.
  field->setBounds(px, py, static_cast<int>(textWidth(text)) + 10, rowHeight(1));
  field->setText(text);
  return field;
}

GUITextField* GUIWindow::addTextField(const std::string& name, int px, int py, int w, int h, const std::string& text) {
  GUITextField* field = adopt(std::make_unique<GUITextField>(), name);
  field->setBounds(px, py, w, h);
  field->setText(text);
  return field;
}

GUICheckbox* GUIWindow::addCheckbox(const std::string& name, int px, int py, const std::string& label) {
  GUICheckbox* box = adopt(std::make_unique<GUICheckbox>(), name);
  box->label = label;
  box->setBounds(px, py, static_cast<int>(textWidth(label)) + rowHeight(1) + 6, rowHeight(1));
  return box;
}

GUIRadioButton* GUIWindow::addRadioButton(const std::string& name, int px, int py, int w,
                                          const std::vector<GUIItem>& items, int selected, const std::string& title) {
  GUIRadioButton* radio = adopt(std::make_unique<GUIRadioButton>(), name);
  radio->setTitle(title);
  // setItems calls fitToContent, which replaces both this width and this height.
  radio->setBounds(px, py, w, rowHeight(static_cast<int>(items.size())));
  radio->setItems(items, selected);
  return radio;
}

GUIRadioButton* GUIWindow::addRadioButton(const std::string& name, int px, int py, int w, const std::string& title) {
  GUIRadioButton* radio = adopt(std::make_unique<GUIRadioButton>(), name);
  radio->setTitle(title);
  // The widget has zero height until addItem refits it.
  radio->setBounds(px, py, w, 0);
  return radio;
}

GUIListBox* GUIWindow::addListBox(const std::string& name, int px, int py, int w, const std::vector<GUIItem>& items,
                                  int selected, const std::string& title) {
  GUIListBox* list = adopt(std::make_unique<GUIListBox>(), name);
  list->setTitle(title);
  // As with the radio button, setItems replaces this width and height.
  list->setBounds(px, py, w, rowHeight(static_cast<int>(items.size())));
  list->setItems(items, selected);
  return list;
}

GUIListBox* GUIWindow::addListBox(const std::string& name, int px, int py, int w, const std::string& title) {
  GUIListBox* list = adopt(std::make_unique<GUIListBox>(), name);
  list->setTitle(title);
  list->setBounds(px, py, w, 0);
  return list;
}

GUISlider* GUIWindow::addSlider(const std::string& name, int px, int py, int w, float minimum, float maximum,
                                float value, const std::string& label) {
  GUISlider* slider = adopt(std::make_unique<GUISlider>(), name);
  slider->label = label;
  slider->setBounds(px, py, w, rowHeight(1));
  // setRange clamps the starting value into the range.
  slider->setRange(minimum, maximum, value);
  logEntry("created slider at ", px, ",", py, " width = ", slider->width, " height = ", slider->height);
  return slider;
}

// With duplicate names, the first widget created is found.
GUIWidget* GUIWindow::findWidget(const std::string& widgetName) const {
  for (const std::unique_ptr<GUIWidget>& widget : widgets) {
    if (widget->name == widgetName) return widget.get();
  }
  return nullptr;
}

// Each typed finder returns null when no widget has the name or when the widget is of another
// type.
GUIButton* GUIWindow::findButton(const std::string& n) const { return dynamic_cast<GUIButton*>(findWidget(n)); }
GUICheckbox* GUIWindow::findCheckbox(const std::string& n) const { return dynamic_cast<GUICheckbox*>(findWidget(n)); }
GUIListBox* GUIWindow::findListBox(const std::string& n) const { return dynamic_cast<GUIListBox*>(findWidget(n)); }
GUIRadioButton* GUIWindow::findRadioButton(const std::string& n) const {
  return dynamic_cast<GUIRadioButton*>(findWidget(n));
}
GUISlider* GUIWindow::findSlider(const std::string& n) const { return dynamic_cast<GUISlider*>(findWidget(n)); }
GUITextField* GUIWindow::findTextField(const std::string& n) const {
  return dynamic_cast<GUITextField*>(findWidget(n));
}

// GUIManager closes the dialog and reads result() when this returns true.
bool GUIDialog::update() { return GUIWindow::update(); }

}  // namespace demogui
