/*
 * Draws the spline editor's panel: its frame first, then its widgets.
 */
#include "gui/logic/SplineEditorWindow.h"

namespace demogui {

void SplineEditorWindow::draw() {
  drawFrame();
  drawWidgets();
}

}  // namespace demogui
