// The slider: a value between two ends, set by pressing or dragging.

#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"

namespace demogui {

void GUISlider::setRange(float low, float high, float v) {
  minimum = low;
  maximum = high;
  setValue(v);
}

void GUISlider::setValue(float v) {
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  value = v;
  // A range of one point has its handle at the left end rather than at
  // a division by zero.
  fraction = maximum > minimum ? (v - minimum) / (maximum - minimum) : 0.0f;
}

void GUISlider::onLeftPressed() {
  // Events reach the slider only with the mouse over it, so the fraction
  // stays within 0..1.
  fraction = width > 1 ? static_cast<float>(input().mouseX - x) / static_cast<float>(width - 1) : 0.0f;
  value = minimum + fraction * (maximum - minimum);
}

void GUISlider::drawFrame() {
  const demomath::Color4& ink = inkColor();
  fillRect(x, y, width, height, fillColor());
  drawRect(x, y, width, height, ink);
  demomath::Color4 faint = colors().inkDisabled;
  faint.a *= 0.5f;
  drawLine(x, y + height / 2, x + width, y + height / 2, faint);
}

void GUISlider::draw() {
  drawFrame();
  const demomath::Color4& ink = inkColor();
  drawText(x + width / 2, y + height / 2 - 1, label, ink, TEXT_HCENTER | TEXT_VCENTER);
  const int handle = x + static_cast<int>(fraction * static_cast<float>(width));
  drawLine(handle, y, handle, y + height, ink);
}

}  // namespace demogui
