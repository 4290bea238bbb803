// The button and the check box: a label in a box, clicked or ticked.

#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"

namespace demogui {

void GUIButton::drawFrame() {
  setLineWidth(1.0f);
  const InputState& in = input();
  // Hover is tested against this frame's input snapshot; a disabled button keeps its disabled fill
  // even under the mouse.
  const demomath::Color4& background =
      !enabled ? colors().widgetDisabled
               : (contains(in.mouseX, in.mouseY) ? colors().widgetHover : colors().widgetFill);
  // Fill comes before the outline, so the ink border stays visible.
  fillRect(x, y, width, height, background);
  drawRect(x, y, width, height, inkColor());
}

void GUIButton::draw() {
  drawFrame();
  // Centred on the box; the -1 lifts the label one pixel.
  drawText(x + width / 2, y + height / 2 - 1, label, inkColor(), TEXT_HCENTER | TEXT_VCENTER);
}

void GUICheckbox::draw() {
  const demomath::Color4& ink = inkColor();
  // A square of side height - 2, inset one pixel: height 20 gives an 18-pixel box.
  drawRect(x + 1, y + 1, height - 2, height - 2, ink);
  if (ticked) {
    drawLine(x + 1, y + 1, x + height - 1, y + height - 2, ink);
    drawLine(x + 1, y + height - 2, x + height - 1, y + 1, ink);
  }
  // The label's centre sits 8 pixels right of the widget's centre.
  drawText(x + width / 2 + 8, y + height / 2 - 1, label, ink, TEXT_HCENTER | TEXT_VCENTER);
}

}  // namespace demogui
