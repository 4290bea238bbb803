/*
 * Implements the component base: plain bounds setters, half-open hit testing, delivery of the
 * frame's mouse snapshot to handlers, and the widget's offsetting of its bounds by its parent
 * window. Widget colours pick the normal or the disabled entries of the shared GUI colours.
 */
#include "gui/GUIComponent.h"

#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWindow.h"

namespace demogui {

void GUIComponent::setPosition(int px, int py) {
  x = px;
  y = py;
}

void GUIComponent::setSize(int w, int h) {
  width = w;
  height = h;
}

void GUIComponent::setWidth(int w) { width = w; }
void GUIComponent::setHeight(int h) { height = h; }

void GUIComponent::setBounds(int px, int py, int w, int h) {
  x = px;
  y = py;
  width = w;
  height = h;
}

bool GUIComponent::contains(int px, int py) const {
  // Half-open: with x 10 and width 5, px 10 through 14 are inside and 15 is not; a width of zero
  // or less contains nothing.
  return x <= px && px < x + width && y <= py && py < y + height;
}

void sendMouseEvents(GUIComponent& target) {
  const InputState& in = input();
  if (in.leftPressed) target.onLeftPressed();
  if (in.rightPressed) target.onRightPressed();
  if (in.leftReleased) target.onLeftReleased();
  if (in.rightReleased) target.onRightReleased();
  if (in.leftDown) target.onLeftHeld();
  if (in.rightDown) target.onRightHeld();
  // Several handlers can run in one call: on the frame the left button goes down, both
  // onLeftPressed and onLeftHeld run.
  if (in.wheelMovement() != 0.0f) target.onWheel();
}

void GUIWidget::setBounds(int px, int py, int w, int h) {
  // The parent's position is read when this is called: a parent at (100, 50) with px 10 and py 20
  // stores x 110 and y 70. With no parent, the bounds are stored as given.
  const int ox = parent ? parent->x : 0;
  const int oy = parent ? parent->y : 0;
  GUIComponent::setBounds(px + ox, py + oy, w, h);
}

void GUIWidget::drawFrame() {
  setLineWidth(1.0f);
  drawRect(x, y, width, height, inkColor());
}

const demomath::Color4& GUIWidget::inkColor() const { return enabled ? colors().ink : colors().inkDisabled; }

const demomath::Color4& GUIWidget::fillColor() const {
  return enabled ? colors().widgetFill : colors().widgetDisabled;
}

}  // namespace demogui
