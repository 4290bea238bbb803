#pragma once
// DemoGuiHost: the developer GUI's host in the program. It answers the GUI
// from DemoSystem (clock, frame rate, jump time, demo end, the music and
// seeking in it, the GL window's size, mouse and keys), from the production
// being played (its timeline, when it is a Demo) and from the spline files.
//
// Use: the start-up hands programGui() and programGuiHost(production) to
// demogui::startGUI. Tests may build their own host over a production of
// theirs.

#include <optional>
#include <string>

#include "gui/GuiHost.h"

namespace democore {
class DemoContext;
}
namespace demogui {
class GUIManager;
}

class DemoGuiHost : public demogui::GuiHost {
 public:
  explicit DemoGuiHost(democore::DemoContext* production) : production_(production) {}

  void setProduction(democore::DemoContext* production) { production_ = production; }

  int time() override;
  bool playing() override;
  float fps() override;
  int jumpTime() override;
  int demoEnd() override;
  std::optional<demogui::GuiTimeline> timeline() override;
  int windowWidth() override;
  demogui::GuiMusic music() override;
  void musicSamples(int64_t first, int count, float* out) override;
  void seekTo(int ms) override;

  float mouseX() override;
  float mouseY() override;
  float wheel() override;
  bool leftButton() override;
  bool rightButton() override;
  int windowHeight() override;
  bool keyPressed(int vk) override;
  bool keyPressedAnew(int vk) override;
  bool keyHeld(int vk) override;
  bool keyPressedWithControl(int vk) override;

  bool isSplineNameAllowed(const std::string& name) override;
  std::string splineFilePath(const std::string& name) override;
  bool loadSpline(const std::string& name, demomath::Spline* spline) override;
  bool saveSpline(const demomath::Spline& spline) override;
  bool saveSyncBlocks(const std::vector<democore::SyncBlockState>& blocks, bool unsavedCopy, std::string& where,
                      std::string& error) override;

 private:
  democore::DemoContext* production_;  // not owned
};

// The host the program's GUI runs on, now reading this production. It lives
// to the end of the process, as the GUI does.
DemoGuiHost& programGuiHost(democore::DemoContext* production);

// The program's developer GUI, over the program's sync data, spline registry
// and render counters. It lives to the end of the process.
demogui::GUIManager& programGui();
