#pragma once
// The developer GUI: translucent windows over the picture in developer mode.

namespace democore {
class DemoContext;
}

namespace demogui {

class GUIManager {
 public:
  static GUIManager& instance();
  // Routes this frame's input; true when the GUI took it.
  bool update();
  void draw();
};

void startGUI(democore::DemoContext* production);
void pollInput();

}  // namespace demogui
