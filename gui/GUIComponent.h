#pragma once
// The component model of the developer GUI: GUIComponent, the base of
// everything on screen, and GUIWidget, a control that lives in a window.
// Windows and dialogs are in GUIWindow.h, the six widgets in GUIWidgets.h.
//
// Coordinates are whole window pixels, origin at the top left, y down. Mouse
// handlers take no arguments: they read the frame's input snapshot
// (GUIInput.h). The GUI never deletes what it creates while it runs.

#include <string>

#include "math/Color4.h"

namespace demogui {

class GUIWindow;

// What a finished dialog hands to the window that opened it: the yes or no
// of a confirmation, the acknowledgement of an info dialog, the entered
// text of a text input dialog.
struct DialogAnswer {
  bool yes = false;
  std::string text;
};

class GUIComponent {
 public:
  virtual ~GUIComponent() = default;

  virtual void setPosition(int px, int py);
  virtual void setSize(int w, int h);
  virtual void setWidth(int w);
  virtual void setHeight(int h);
  virtual void fitToContent() {}
  virtual void setBounds(int px, int py, int w, int h);
  // x <= px < x + width and y <= py < y + height.
  virtual bool contains(int px, int py) const;

  virtual void onLeftPressed() {}
  virtual void onRightPressed() {}
  virtual void onLeftReleased() {}
  virtual void onRightReleased() {}
  virtual void onLeftHeld() {}
  virtual void onRightHeld() {}
  virtual void onWheel() {}
  virtual void onKey(int /*key*/) {}
  virtual void onDialogResult(const std::string& /*id*/, const DialogAnswer& /*answer*/) {}

  virtual bool isEditable() const { return false; }
  virtual bool isTextField() const { return false; }
  virtual bool hasFocus() const { return false; }

  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Calls the component's mouse handlers for this frame's events, in the
// fixed order: left pressed, right pressed, left released, right released,
// left held, right held, wheel.
void sendMouseEvents(GUIComponent& target);

class GUIWidget : public GUIComponent {
 public:
  // Relative to the parent window: stores x + parent x, y + parent y.
  void setBounds(int px, int py, int w, int h) override;

  virtual void draw() = 0;
  // Widgets are read by their window, not updated; every widget does nothing here.
  virtual void update() = 0;
  // Outline of the bounds in ink, or in the disabled ink.
  virtual void drawFrame();

  // Ink when enabled, the disabled ink when not; likewise the fill.
  const demomath::Color4& inkColor() const;
  const demomath::Color4& fillColor() const;

  bool enabled = true;
  GUIWindow* parent = nullptr;  // not owned
  std::string name;
};

}  // namespace demogui
