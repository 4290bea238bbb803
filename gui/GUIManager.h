#pragma once
// The developer GUI as the rest of the engine sees it: the manager, its
// start-up after the fonts are registered, and the input poll of every frame.
//
// The windows, widgets, routing and drawing functions live in gui/logic/ and
// draw through a GuiPainter; startGUI installs the OpenGL one.

#include "gui/logic/GUIManager.h"

namespace demogui {

// Reads the window size, takes the "guifont" font at scale 0.5, installs
// the OpenGL painter, sets the colours and lays the GUI out. Called once,
// after the fonts are registered.
void startGUI(democore::DemoContext* production);

// Rebuilds the input snapshot from the window; every frame, shown or not.
void pollInput();

}  // namespace demogui
