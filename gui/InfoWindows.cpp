/*
 * Draws the three read-only information windows. Each draw fills the frame, writes its lines at
 * fixed offsets of one line height from the top left, then draws its widgets. The general window
 * asks the host for clock values each frame, and the statistics window reads the manager's render
 * counters.
 */
#include "gui/InfoWindows.h"

#include <sstream>
#include <string>

#include "render/RenderStats.h"
#include "render/FontManager.h"
#include "gui/GUIDraw.h"
#include "gui/GUIManager.h"
#include "gui/GuiHost.h"

namespace demogui {
namespace {

// Streams the label and then the value, so ints and floats use the stream's default formatting.
template <typename T>
std::string line(const char* label, const T& value) {
  std::ostringstream text;
  text << label << value;
  return text.str();
}

// Only views 1 to 3 have a name; any other view gets no fifth line.
const char* viewName(int view) {
  switch (view) {
    case 1: return "timeline view";
    case 2: return "spline editor view";
    case 3: return "parameter view";
    default: return nullptr;
  }
}

// The help lines, in order; two are empty. F3 is listed though nothing acts on it.
const char* const kHelpLines[10] = {
    "F1 - reload script",
    "F2 - reinit everything",
    "F3 - reload resources",
    "",
    "J - go to jump time",
    "S - toggle sound",
    "",
    "Tab - toggle GUI",
    "arrow keys - control time",
    "ctrl + number - switch view",
};

}  // namespace

void GeneralInfoWindow::draw() {
  drawFrame();
  GuiHost* program = host();
  // Outside a started manager, only the frame is drawn, and no widgets.
  if (!program) return;
  const int L = lineHeight();
  const int flags = TEXT_LEFT | TEXT_TOP;
  drawText(x + 4, y + 2, line("fps = ", program->fps()), flags);
  drawText(x + 4, y + 2 + L, line("time = ", program->time()), flags);
  drawText(x + 4, y + 2 + 2 * L, line("demo end = ", program->demoEnd()), flags);
  drawText(x + 4, y + 2 + 3 * L, line("jump time = ", program->jumpTime()), flags);
  const int view = manager->currentView;
  if (const char* name = viewName(view)) drawText(x + 4, y + 2 + 4 * L, name, flags);
  drawWidgets();
}

void RenderStatisticsWindow::draw() {
  drawFrame();
  const RenderStats& stats = manager->renderStats();
  const int L = lineHeight();
  const int flags = TEXT_LEFT | TEXT_TOP;
  drawText(x + 4, y + 2, line("meshes drawn = ", stats.meshesDrawn), flags);
  drawText(x + 4, y + 2 + L, line("meshes culled = ", stats.meshesCulled), flags);
  drawText(x + 4, y + 2 + 2 * L, line("shaders bound = ", stats.shadersBound), flags);
  drawText(x + 4, y + 2 + 3 * L, line("textures bound = ", stats.texturesBound), flags);
  drawText(x + 4, y + 2 + 4 * L, line("materials bound = ", stats.materialsBound), flags);
  drawWidgets();
}

void HelpWindow::draw() {
  drawFrame();
  const int L = lineHeight();
  // The new size takes effect after drawFrame, so this frame's outline uses the previous bounds.
  // With L = 14, the height is 10 * 15 + 6 = 156.
  setSize(170, 10 * (L + 1) + 6);
  // Rows sit L + 1 apart, one pixel more than in the other windows.
  for (int k = 0; k < 10; ++k) drawText(x + 4, y + 2 + k * (L + 1), kHelpLines[k], TEXT_LEFT | TEXT_TOP);
  drawWidgets();
}

}  // namespace demogui
