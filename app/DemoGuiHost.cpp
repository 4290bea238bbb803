#include "app/DemoGuiHost.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/Demo.h"
#include "app/DemoSystem.h"
#include "app/Sound.h"
#include "app/SplineFiles.h"
#include "base/Files.h"
#include "gui/GUIManager.h"
#include "math/SplineManager.h"
#include "render/RenderStats.h"
#include "sync/SyncManager.h"
#include "script/SyncScriptWriter.h"

using demomath::SplineManager;

int DemoGuiHost::time() { return DemoSystem::instance().timer().time(); }
bool DemoGuiHost::playing() { return !DemoSystem::instance().timer().paused(); }
float DemoGuiHost::fps() { return DemoSystem::instance().fpsCounter().fps(); }
int DemoGuiHost::jumpTime() { return DemoSystem::instance().jumpTime(); }
int DemoGuiHost::demoEnd() {
  // The production's own end time, as the script gives it; the poem disk,
  // which has none, shows the system's.
  const auto* demo = dynamic_cast<const democore::Demo*>(production_);
  return demo ? demo->endTime() : DemoSystem::instance().demoEnd();
}

std::optional<demogui::GuiTimeline> DemoGuiHost::timeline() {
  // Only the demo production has a timeline; the poem disk has none.
  const auto* demo = dynamic_cast<const democore::Demo*>(production_);
  if (!demo) return std::nullopt;
  demogui::GuiTimeline copy;
  copy.endTime = demo->endTime();
  std::vector<democore::TimelineEntry*> entries;
  demo->entriesByStart(entries);
  copy.entries.reserve(entries.size());
  for (const democore::TimelineEntry* entry : entries) {
    copy.entries.push_back({entry->sceneName, entry->start, entry->end});
  }
  return copy;
}

int DemoGuiHost::windowWidth() { return DemoSystem::instance().window().width(); }

demogui::GuiMusic DemoGuiHost::music() {
  demogui::GuiMusic out;
  const SoundStream* stream = DemoSystem::instance().music();
  if (!stream) return out;
  const SoundStream::Samples samples = stream->samples();
  out.id = samples.id;
  out.sampleRate = samples.sampleRate;
  out.frames = samples.frames;
  out.decoded = samples.decoded;
  return out;
}

void DemoGuiHost::musicSamples(int64_t first, int count, float* out) {
  if (count <= 0) return;
  if (const SoundStream* stream = DemoSystem::instance().music()) {
    stream->firstChannel(first, count, out);
  } else {
    std::fill(out, out + count, 0.0f);
  }
}

void DemoGuiHost::seekTo(int ms) {
  // The arrow keys' way: a relative step moves the music and the clock
  // together, and each keeps its own rules at the ends. A seek stays in the
  // production's range: one at or past its end holds the demo there, where
  // the clock reaching the end would end the run.
  DemoSystem& system = DemoSystem::instance();
  ms = std::max(ms, 0);
  if (auto* demo = dynamic_cast<democore::Demo*>(production_)) {
    if (ms >= demo->endTime()) {
      demo->holdAtEnd("a seek past the end");
      return;
    }
  }
  const int64_t step = static_cast<int64_t>(ms) - system.timer().time();
  system.seekRelative(static_cast<int>(std::clamp<int64_t>(step, INT_MIN, INT_MAX)));
}

float DemoGuiHost::mouseX() { return DemoSystem::instance().window().mouseX(); }
float DemoGuiHost::mouseY() { return DemoSystem::instance().window().mouseY(); }
float DemoGuiHost::wheel() { return DemoSystem::instance().window().wheel(); }
bool DemoGuiHost::leftButton() { return DemoSystem::instance().window().leftButton(); }
bool DemoGuiHost::rightButton() { return DemoSystem::instance().window().rightButton(); }
int DemoGuiHost::windowHeight() { return DemoSystem::instance().window().height(); }
// The GUI sees Alt combinations as their keys (Alt+T in the music view adds
// a trigger unsnapped); the program's own keys do not.
bool DemoGuiHost::keyPressed(int vk) {
  const GLWindow& window = DemoSystem::instance().window();
  return window.keyPressed(vk) || window.keyPressedWithAlt(vk);
}
bool DemoGuiHost::keyPressedAnew(int vk) {
  const GLWindow& window = DemoSystem::instance().window();
  return window.pressedAnew(vk) || window.keyPressedWithAltAnew(vk);
}
bool DemoGuiHost::keyHeld(int vk) { return DemoSystem::instance().window().keyHeld(vk); }
bool DemoGuiHost::keyPressedWithControl(int vk) { return DemoSystem::instance().window().keyPressedWithControl(vk); }

bool DemoGuiHost::isSplineNameAllowed(const std::string& name) { return SplineManager::isSafeName(name); }
std::string DemoGuiHost::splineFilePath(const std::string& name) { return splinefiles::splinePath(name); }

bool DemoGuiHost::loadSpline(const std::string& name, demomath::Spline* spline) {
  return splinefiles::loadSpline(name, spline);
}

bool DemoGuiHost::saveSpline(const demomath::Spline& spline) { return splinefiles::saveSpline(spline); }

bool DemoGuiHost::saveSyncBlocks(const std::vector<democore::SyncBlockState>& blocks, bool unsavedCopy,
                                 std::string& where, std::string& error) {
  auto* demo = dynamic_cast<democore::Demo*>(production_);
  if (!demo) return GuiHost::saveSyncBlocks(blocks, unsavedCopy, where, error);
  const std::string script = files::resolvePath(demo->scriptPath());
  if (unsavedCopy) {
    std::string copy;
    if (!syncscript::keepSyncBlocksCopy(script, demo->lastGoodText(), blocks, copy, error)) return false;
    where = copy;
    return true;
  }
  // Messages name the file as it is found (under --data DIR, in DIR).
  where = script;
  std::string written;
  switch (syncscript::saveSyncBlocksOver(script, demo->lastGoodText(), blocks, written, error)) {
    case syncscript::SaveOutcome::Written:
      demo->keepOwnSave(written);
      return true;
    case syncscript::SaveOutcome::Merged: {
      // The watcher reads the file again, with the other hand's lines; if
      // those do not parse, the program goes back to what it held, saved.
      std::string good, ignored;
      if (syncscript::rewriteSyncBlocks(demo->lastGoodText(), blocks, good, ignored)) demo->keepOwnSave(good);
      where += " (with the changes made to it meanwhile, which are read now)";
      return true;
    }
    case syncscript::SaveOutcome::Conflict:
    case syncscript::SaveOutcome::Failed:
      break;
  }
  return false;
}

DemoGuiHost& programGuiHost(democore::DemoContext* production) {
  static DemoGuiHost host(nullptr);
  host.setProduction(production);
  return host;
}

demogui::GUIManager& programGui() {
  static demogui::GUIManager gui(democore::SyncManager::instance(), SplineManager::instance(), RenderStats::instance());
  return gui;
}
