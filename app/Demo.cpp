#include "app/Demo.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "sync/Frame.h"
#include "sync/KeyState.h"
#include "sync/SyncManager.h"
#include "render/FontManager.h"
#include "render/PostProcess.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "script/Params.h"
#include "base/Keys.h"
#include "script/ScriptLoader.h"
#include "app/CapturePlan.h"
#include "app/DemoSystem.h"
#include "math/Random.h"
#include "app/EngineScriptSinks.h"
#include "base/Files.h"
#include "base/Log.h"

namespace democore {

render::SceneContext sceneContextFor(const std::string& space) {
  return render::SceneContext{script::ParamView(Params::instance(), space),
                              SyncView(SyncManager::instance()),
                              TextureManager::instance(),
                              ShaderManager::instance(),
                              FontManager::instance(),
                              PostProcess::instance()};
}

Demo::Demo(ProductionType type, NoStartup) : DemoContext(type), system_(DemoSystem::instance()) {}

Demo::Demo(ProductionType type, const std::string& scriptPath, NoStartup)
    : DemoContext(type), system_(DemoSystem::instance()), scriptPath_(scriptPath) {}

Demo::Demo(ProductionType type, const std::string& scriptPath, DemoSystem& system)
    : DemoContext(type), system_(system), scriptPath_(scriptPath) {
  logEntry("initializing demo");
}

Demo::~Demo() {
  logEntry("demo quitting..");
  // The production owns its scenes and entries whether or not it got as far
  // as opening the window. They go while the window, and with it the GL
  // context, is still open: the start-up closes it after the production.
  timeline_.clear();
  scenes_.clear();
}

namespace {

// True when `now` holds an error more often than `before` does.
bool hasNewError(std::vector<std::string> now, std::vector<std::string> before) {
  std::sort(now.begin(), now.end());
  std::sort(before.begin(), before.end());
  std::vector<std::string> added;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
  return !added.empty();
}

}  // namespace

void Demo::readScript() {
  EngineScriptSinks sinks(system_, this);
  ScriptLoader loader(sinks);
  std::string text;
  if (!files::readAll(scriptPath_, text, files::kTextLimit)) {
    // The loader logs why, as it always has.
    loader.load(scriptPath_, this);
    return;
  }
  loader.loadText(scriptPath_, text, this);
  goodText_ = text;
  goodErrors_ = loader.errors();
  haveGood_ = true;
}

std::vector<std::string> Demo::applyScript(const std::string& text) {
  timeline_.clear();
  EngineScriptSinks sinks(system_, this);
  ScriptLoader loader(sinks);
  loader.loadText(scriptPath_, text, this);
  return loader.errors();
}

bool Demo::reloadScript() {
  if (reloadListener_) reloadListener_();
  DemoSystem& system = system_;

  // Read first: a script that cannot be read must not empty anything.
  std::string text;
  std::string refusal;
  if (!files::readAll(scriptPath_, text, files::kTextLimit, &refusal)) {
    reloadNotice_ = "cannot reload script " + scriptPath_ + " (" + (refusal.empty() ? "it cannot be opened" : refusal) +
                    "): keeping what was loaded";
    logEntry(reloadNotice_);
    return false;
  }

  const bool developer = system.devMode();
  const std::string song = system.songName();
  const std::vector<std::string> errors = applyScript(text);
  bool applied = true;
  if (haveGood_ && hasNewError(errors, goodErrors_)) {
    // Most often a file caught half-written: the last good version goes
    // back over it in the same frame, so no frame runs on the half.
    reloadNotice_ = "script " + scriptPath_ + " has a new parse error: keeping its last good version";
    logEntry(reloadNotice_);
    applyScript(goodText_);
    applied = false;
  } else {
    goodText_ = text;
    goodErrors_ = errors;
    haveGood_ = true;
    reloadNotice_.clear();
  }

  // Watching and the keys were set up for the run's developer mode; the
  // switch and the music are read at the start.
  if (system.devMode() != developer) {
    settingNotice_ = std::string("developermode = ") + (system.devMode() ? "true" : "false") +
                     " takes effect at the next start";
    logEntry(settingNotice_);
    system.setDevMode(developer);
  } else if (system.songName() != song) {
    settingNotice_ = "song = " + system.songName() + " takes effect at the next start";
    logEntry(settingNotice_);
  }
  if (system.songName() != song) system.setSongName(song);

  ShaderManager::instance().reloadShaders();
  initScenes();

  if (developer) {
    if (system.timer().time() >= endTime_) {
      holdAtEnd("the script's end time " + std::to_string(endTime_) + " ms is not after the demo time");
    } else if (holding_) {
      holding_ = false;
      system.setPaused(pausedBeforeHold_);
      logEntry("the demo's end is at ", endTime_, " ms now: playing on");
    }
  }
  return applied;
}

void Demo::holdAtEnd(const std::string& why) {
  DemoSystem& system = system_;
  const int at = std::max(0, endTime_ - 1);
  if (!holding_) pausedBeforeHold_ = system.timer().paused();
  system.seekRelative(at - system.timer().time());
  system.setPaused(true);
  if (!holding_ || holdWhy_ != why) logEntry("holding the demo at its end (", endTime_, " ms): ", why);
  holding_ = true;
  holdWhy_ = why;
}

void Demo::keepHold() {
  if (!holding_) return;
  DemoSystem& system = system_;
  const int at = std::max(0, endTime_ - 1);
  if (system.timer().time() < at) {
    // Sought back: the clock runs again, or stays paused if Space paused it
    // before the hold.
    holding_ = false;
    system.setPaused(pausedBeforeHold_);
    return;
  }
  if (system.timer().time() != at) system.seekRelative(at - system.timer().time());
  system.setPaused(true);
}

std::vector<std::string> Demo::notices() const {
  std::vector<std::string> out;
  if (holding_) {
    out.push_back("held at the end (" + std::to_string(endTime_) + " ms): " + holdWhy_ +
                  "; seek back to play, Escape to quit");
  }
  if (!reloadNotice_.empty()) out.push_back(reloadNotice_);
  if (!settingNotice_.empty()) out.push_back(settingNotice_);
  for (const auto& entry : timeline_) {
    if (entry->sceneIndex < 0 && scenes_.count(entry->sceneName) == 0) {
      out.push_back("timeline: no scene is called \"" + entry->sceneName + "\" (the scene types are " +
                    sceneTypeList() + ")");
    }
  }
  return out;
}

bool Demo::isRunning() {
  // A tap shorter than a frame is a press without a hold by the time this runs.
  const GLWindow& keys = system_.window();
  if (keys.keyHeld(vk::Escape) || keys.keyPressed(vk::Escape)) return false;
  if (holding_) {
    keepHold();
    if (holding_) return true;
  }
  return system_.timer().time() < endTime_;
}

void Demo::start() {
  logEntry("starting demo now!");
  running_ = true;
  system_.startMusic();
}

void Demo::stop() {
  system_.stopMusic();
  logEntry("demo stopped!");
}

void Demo::addScene(const std::string& key, std::unique_ptr<render::Scene> scene, const std::string& space) {
  scenes_.erase(key);
  scenes_.emplace(key, RegisteredScene{std::move(scene), sceneContextFor(space.empty() ? key : space)});
  logEntry("added scene \"", key, "\" to the demo");
  linkEntries();
}

void Demo::linkEntries() {
  for (auto& entry : timeline_) {
    const auto it = scenes_.find(entry->sceneName);
    entry->sceneIndex = it == scenes_.end() ? -1 : static_cast<int>(std::distance(scenes_.begin(), it));
  }
}

Demo::RegisteredScene* Demo::findScene(const std::string& key) {
  const auto it = scenes_.find(key);
  if (it == scenes_.end()) {
    logEntry("error! Trying to fetch scene ", key, " but it does not exist\n");
    return nullptr;
  }
  return &it->second;
}

render::Scene* Demo::getScene(const std::string& key) {
  RegisteredScene* found = findScene(key);
  return found ? found->scene.get() : nullptr;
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

std::string Demo::sceneTypeList() const {
  std::string list;
  size_t index = 0;
  for (const auto& named : scenes_) {
    if (index > 0) list += index + 1 == scenes_.size() ? " and " : ", ";
    list += named.first;
    ++index;
  }
  return list.empty() ? "none" : list;
}

void Demo::initScenes() {
  // A name no scene has is logged, with the names there are and where a
  // new scene type is added, once for each name.
  std::vector<std::string> unknown;
  for (auto& entry : timeline_) {
    if (findScene(entry->sceneName) || std::count(unknown.begin(), unknown.end(), entry->sceneName) != 0) continue;
    unknown.push_back(entry->sceneName);
    logEntry("the scene types are ", sceneTypeList(),
             "; a new one is a class with a row in scenes/SceneTable.cpp (the guide, making-a-production.md: "
             "\"Adding a scene type\")");
  }
  linkEntries();
  for (auto& named : scenes_) named.second.scene->init(named.second.context);
}

void Demo::advanceTimeline(const Frame& frame) {
  const int t = frame.time;
  for (auto& entry : timeline_) {
    if (!entry->isActive(t) || entry->sceneIndex < 0) continue;
    RegisteredScene& registered = sceneAt(entry->sceneIndex);
    registered.scene->setPosition(entry->positionAt(t));
    entry->timer->update(t);
    while (entry->timer->ready()) {
      if (repeatableRandom_) demomath::seedRandom(captureTickSeed(ticks_));
      ++ticks_;
      registered.scene->update(frame, registered.context);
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

std::vector<render::Scene*> Demo::drawOrder(int t) const {
  std::vector<const TimelineEntry*> active;
  for (const auto& entry : timeline_) {
    if (entry->isActive(t) && entry->sceneIndex >= 0) active.push_back(entry.get());
  }
  std::stable_sort(active.begin(), active.end(),
                   [](const TimelineEntry* a, const TimelineEntry* b) { return a->priority < b->priority; });
  std::vector<render::Scene*> order;
  for (const TimelineEntry* entry : active) order.push_back(std::next(scenes_.begin(), entry->sceneIndex)->second.scene.get());
  return order;
}

void Demo::draw(const Frame& frame) {
  int index = 0;
  slowestDraw_.clear();
  double slowestMs = -1.0;
  for (render::Scene* scene : drawOrder(frame.time)) {
    auto named = std::find_if(scenes_.begin(), scenes_.end(),
                              [scene](const auto& entry) { return entry.second.scene.get() == scene; });
    if (repeatableRandom_) demomath::seedRandom(captureDrawSeed(frame.time, index));
    ++index;
    const auto start = std::chrono::steady_clock::now();
    scene->draw(frame, named->second.context);
    // Which scene a slow frame went to, for the frame loop's report (the
    // draw calls return before the picture is done, so this is a hint).
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > slowestMs) {
      slowestMs = ms;
      slowestDraw_ = named->first + " " + std::to_string(static_cast<long>(ms)) + " ms";
    }
  }
}

void Demo::handleKeys(const KeyState& keys) {
  if (!system_.devMode()) return;
  // Once per press: a key held down reloads once, however many frames it
  // is held and however often the keyboard repeats it.
  const bool f1 = keys.pressedAnew(vk::F1);
  const bool f2 = keys.pressedAnew(vk::F2);
  const bool control = keys.held(vk::Control) || keys.held(vk::LControl) || keys.held(vk::RControl);
  const bool j = keys.pressedAnew('J');
  const bool reload = (f1 || f2 || j) && !control;
  const bool reinit = (f2 || j) && !control;

  if (keys.pressed(vk::Space)) {
    running_ = !running_;
    system_.setPaused(!running_);
  }
  if (reload) reloadScript();
  if (reinit) {
    for (auto& scene : scenes_) scene.second.scene->release();
    initScenes();
  }
  // A step forward while held at the end is taken back at once.
  keepHold();
  // S is the system's mute toggle alone (DemoSystem::handleKeys): switching
  // the sound here as well would set the volume back in the same frame.

  // Stopwatch on Return: held from the start time, logged when let go.
  if (keys.held(vk::Return)) {
    if (!stopwatchRunning_) {
      stopwatchRunning_ = true;
      stopwatchStart_ = system_.timer().time();
    }
  } else if (stopwatchRunning_) {
    logRaw(stopwatchStart_, " ", system_.timer().time() - stopwatchStart_);
    stopwatchRunning_ = false;
  }
}

}  // namespace democore
