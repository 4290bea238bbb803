#include "gui/GUIManager.h"

namespace demogui {

GUIManager& GUIManager::instance() {
  static GUIManager manager;
  return manager;
}

bool GUIManager::update() { return false; }
void GUIManager::draw() {}
void startGUI(democore::DemoContext*) {}
void pollInput() {}

}  // namespace demogui
