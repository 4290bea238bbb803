#include "app/Demo.h"

#include <algorithm>

#include "sync/Frame.h"
#include "sync/KeyState.h"
#include "sync/Scene.h"
#include "sync/SyncManager.h"
#include "render/ShaderManager.h"
#include "base/Keys.h"
#include "platform/Platform.h"
#include "script/ScriptLoader.h"
#include "app/CapturePlan.h"
#include "app/DemoSystem.h"
#include "math/Random.h"
#include "app/EngineScriptSinks.h"
#include "base/Log.h"

namespace democore {

Demo::Demo(int type, NoStartup) : DemoContext(type) {}

Demo::Demo(int type, const std::string& scriptPath, NoStartup) : DemoContext(type), scriptPath_(scriptPath) {}

Demo::Demo(int type, const std::string& scriptPath) : DemoContext(type), scriptPath_(scriptPath) {
  logEntry("initializing demo");
}

Demo::~Demo() {
  logEntry("demo quitting..");
  // The production owns its scenes and entries whether or not it got as far
  // as opening the window. They go while the window, and with it the GL
  // context, is still open: the start-up closes it after the production.
  for (auto& entry : scenes_) delete entry.second;
  timeline_.clear();
  scenes_.clear();
}

void Demo::readScript() {
  EngineScriptSinks sinks(this);
  ScriptLoader loader(sinks);
  loader.load(scriptPath_, this);
}

void Demo::reloadScript() {
  if (reloadListener_) reloadListener_();
  timeline_.clear();
  readScript();
  ShaderManager::instance().reloadShaders();
  initScenes();
}

bool Demo::isRunning() {
  DemoSystem& system = DemoSystem::instance();
  if (system.keyHeld(vk::Escape)) return false;
  return system.time() < endTime_;
}

void Demo::start() {
  logEntry("starting demo now!");
  running_ = true;
  DemoSystem::instance().startMusic();
}

void Demo::stop() {
  DemoSystem::instance().stopMusic();
  logEntry("demo stopped!");
}

void Demo::addScene(const std::string& key, Scene* scene) {
  scenes_[key] = scene;
  logEntry("added scene \"", key, "\" to the demo");
}

Scene* Demo::getScene(const std::string& key) {
  const auto it = scenes_.find(key);
  if (it == scenes_.end()) {
    logEntry("error! Trying to fetch scene ", key, " but it does not exist\n");
    return nullptr;
  }
  return it->second;
}

void Demo::addTimelineEntry(const std::string& sceneName, int start, int end, int priority) {
  timeline_.push_back(std::make_unique<TimelineEntry>(sceneName, start, end, priority));
  logEntry("created a timeline entry for scene \"", sceneName, "\" at [", start, ",", end, "]");
}

void Demo::entriesByStart(std::vector<TimelineEntry*>& out) const {
  out.clear();
  for (const auto& entry : timeline_) out.push_back(entry.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const TimelineEntry* a, const TimelineEntry* b) { return a->start < b->start; });
}

void Demo::initScenes() {
  for (auto& entry : timeline_) entry->scene = getScene(entry->sceneName);
  for (auto& scene : scenes_) scene.second->init();
}

void Demo::advanceTimeline(const Frame& frame) {
  const int t = frame.time;
  for (auto& entry : timeline_) {
    if (!entry->isActive(t) || !entry->scene) continue;
    entry->scene->setPosition(entry->positionAt(t));
    entry->timer->update(t);
    while (entry->timer->ready()) {
      if (repeatableRandom_) demomath::seedRandom(captureTickSeed(ticks_));
      ++ticks_;
      entry->scene->update(frame);
      entry->timer->consume();
    }
  }
}

void Demo::update(const Frame& frame) {
  if (!running_) return;
  advanceTimeline(frame);
  // After every tick of the frame, so each tick saw the new beat.
  SyncManager::instance().clearBeatFlags();
}

std::vector<Scene*> Demo::drawOrder(int t) const {
  std::vector<const TimelineEntry*> active;
  for (const auto& entry : timeline_) {
    if (entry->isActive(t) && entry->scene) active.push_back(entry.get());
  }
  std::stable_sort(active.begin(), active.end(),
                   [](const TimelineEntry* a, const TimelineEntry* b) { return a->priority < b->priority; });
  std::vector<Scene*> order;
  for (const TimelineEntry* entry : active) order.push_back(entry->scene);
  return order;
}

void Demo::draw(const Frame& frame) {
  int index = 0;
  for (Scene* scene : drawOrder(frame.time)) {
    if (repeatableRandom_) demomath::seedRandom(captureDrawSeed(frame.time, index));
    ++index;
    scene->draw(frame);
  }
}

void Demo::handleKeys(const KeyState& keys) {
  DemoSystem& system = DemoSystem::instance();
  if (!system.devMode) return;
  const bool f1 = platform::asyncKeyDown(vk::F1);
  const bool f2 = platform::asyncKeyDown(vk::F2);
  const bool control = platform::asyncKeyDown(vk::Control);
  const bool j = platform::asyncKeyDown('J');
  const bool reload = (f1 || f2 || j) && !control;
  const bool reinit = (f2 || j) && !control;

  if (keys.pressed(vk::Space)) {
    running_ = !running_;
    system.setPaused(!running_);
  }
  if (reload) reloadScript();
  if (reinit) {
    for (auto& scene : scenes_) scene.second->release();
    initScenes();
  }
  // S is the system's mute toggle alone (DemoSystem::handleKeys): switching
  // the sound here as well would set the volume back in the same frame.

  // Stopwatch on Return: its two values live as long as the program.
  static bool stopwatchRunning = false;
  static int stopwatchStart = 0;
  if (platform::asyncKeyDown(vk::Return)) {
    if (!stopwatchRunning) {
      stopwatchRunning = true;
      stopwatchStart = system.time();
    }
  } else if (stopwatchRunning) {
    logRaw(stopwatchStart, " ", system.time() - stopwatchStart);
    stopwatchRunning = false;
  }
}

}  // namespace democore
