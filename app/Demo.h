#pragma once
// Demo: the production the entry point plays (kDemoProduction). Construction
// only sets it up; the start-up (app/Startup.h) has it read its script, asks
// for the display settings, opens the window and loads the music. The
// timeline then advances and draws the registered scenes at the time of the
// frame. Its clock, music and switches are those of the DemoSystem it is
// handed; its keys come with handleKeys, except Escape, which isRunning
// reads from that system's window (the end test runs before the keys).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/Scene.h"
#include "render/SceneContext.h"
#include "sync/DemoContext.h"
#include "sync/Timeline.h"

class DemoSystem;

namespace democore {

// The context a scene reading the parameter namespace `space` is handed:
// the program's parameter store, sync manager, resource tables and
// post-processing chain. The one place they are wired to scenes.
render::SceneContext sceneContextFor(const std::string& space);

class Demo : public DemoContext {
 public:
  // Keeps the script path and the system it plays on; nothing is read yet.
  Demo(ProductionType type, const std::string& scriptPath, DemoSystem& system);
  ~Demo() override;

  void handleKeys(const KeyState& keys) override;
  bool isInitialised() override { return initialised_; }
  // Set by the start-up once the window is open.
  void setInitialised(bool initialised) { initialised_ = initialised; }
  bool isRunning() override;
  void initScenes() override;
  void start() override;
  void stop() override;
  void update(const Frame& frame) override;
  void draw(const Frame& frame) override;

  // Reads the script (the reload keys read it again). The text read and its
  // parse errors are kept as the last good version.
  void readScript();
  // What F1 does: reads the script again, empties the timeline, applies the
  // script, reloads the shaders (keeping the last working program of a pair
  // that no longer builds) and links and initialises the scenes. A saved
  // script does the same. A reload never ends the run and never takes away
  // what the last good version loaded:
  //  - a script that cannot be read (gone, not a regular file, too large)
  //    changes nothing: timeline, parameters, sync data and programs stay;
  //  - a text with a parse error the last good version did not have is
  //    applied and then the last good version is applied again over it;
  //  - developer mode stays as it was at the start of the run;
  //  - in developer mode, an end time at or before the demo time holds the
  //    demo at its end (holdAtEnd).
  // Each of these leaves a line in notices(). False when the script was not
  // applied.
  bool reloadScript();
  // Developer mode: pauses the demo just before its end time and keeps it
  // there (a step forward is taken back) until the author seeks back (the
  // hold ends and the clock runs, or stays paused if Space paused it) or a reload moves the end past
  // the demo time, instead of letting the clock reach the end and end the
  // run. Escape still ends it.
  void holdAtEnd(const std::string& why);
  bool holdingAtEnd() const { return holding_; }
  // The scene whose draw took longest in the last frame, with its time
  // ("mordvale 812 ms"); empty when no scene was drawn.
  const std::string& slowestDraw() const { return slowestDraw_; }
  // Lines for the debug text: the hold, what the last reload refused or
  // could not change, timeline entries whose scene does not exist.
  std::vector<std::string> notices() const;
  // Called at the start of every reload (the frame loop collects what the
  // reload reports); empty for none.
  void setReloadListener(std::function<void()> listener) { reloadListener_ = std::move(listener); }
  const std::string& scriptPath() const { return scriptPath_; }
  // The script text the sync data was last read from or saved as: the base
  // the music view's edits are written over and the version a reload with
  // a new parse error goes back to.
  const std::string& lastGoodText() const { return goodText_; }
  // The music view wrote `text` into the script: it is what the program now
  // holds, so a later reload that goes back to the last good version keeps it.
  void keepOwnSave(const std::string& text) {
    goodText_ = text;
    haveGood_ = true;
  }

  int endTime() const { return endTime_; }
  void setEndTime(int ms) { endTime_ = ms; }
  bool running() const { return running_; }

  // Registers a scene under the name the timeline uses; it reads the
  // parameter namespace `space` (the key when empty). The production owns
  // it and hands it its own context on every call.
  void addScene(const std::string& key, std::unique_ptr<render::Scene> scene, const std::string& space = "");
  render::Scene* getScene(const std::string& key);
  void addTimelineEntry(const std::string& sceneName, int start, int end, int priority);
  void entriesByStart(std::vector<TimelineEntry*>& out) const;
  const std::vector<std::unique_ptr<TimelineEntry>>& timeline() const { return timeline_; }

  // Advances the active entries to the frame's demo time (the body of
  // update); every tick of a scene is handed the frame.
  void advanceTimeline(const Frame& frame);
  // The scenes drawn at demo time t, in drawing order.
  std::vector<render::Scene*> drawOrder(int t) const;

  // A capture's frames must not depend on which frames were drawn before
  // them: with this on, the random generator is reseeded before every tick
  // (from the tick's number since the start) and before every scene's draw
  // (from the frame's time). Live playback keeps one running sequence.
  void setRepeatableRandom(bool on) { repeatableRandom_ = on; }

 protected:
  // For tests: a production on the program's DemoSystem that is never
  // started up (no script, dialog or window) and does not announce itself
  // in the log.
  struct NoStartup {};
  Demo(ProductionType type, NoStartup);
  // The same, keeping a script path for the reload keys; nothing is read yet.
  Demo(ProductionType type, const std::string& scriptPath, NoStartup);

 private:
  // Keeps the hold's demo time and releases it once the author sought back.
  void keepHold();
  // Applies a script text and returns its parse errors.
  std::vector<std::string> applyScript(const std::string& text);

  DemoSystem& system_;
  int endTime_ = 0;
  std::string goodText_;                 // the last script text applied without a new parse error
  std::vector<std::string> goodErrors_;  // its parse errors
  bool haveGood_ = false;
  bool holding_ = false;
  std::string slowestDraw_;
  bool pausedBeforeHold_ = false;  // the clock's pause when the hold began
  std::string holdWhy_;
  std::string reloadNotice_;   // what the last reload refused, until one applies cleanly
  std::string settingNotice_;  // a setting a reload changed that takes effect at the next start
  // A registered scene and what it is handed: parameters bound to its
  // namespace, the sync readings, the resource tables, the post-processing.
  struct RegisteredScene {
    std::unique_ptr<render::Scene> scene;
    render::SceneContext context;
  };
  RegisteredScene* findScene(const std::string& key);
  // "beacon, mordvale and title": the scene types this production has, for
  // the messages about a name the timeline gives and none of them has.
  std::string sceneTypeList() const;
  RegisteredScene& sceneAt(int index) { return std::next(scenes_.begin(), index)->second; }
  // Points every timeline entry at its scene's place in scenes_ (-1 when
  // none has its name); places move when a scene is added.
  void linkEntries();
  std::map<std::string, RegisteredScene> scenes_;
  std::vector<std::unique_ptr<TimelineEntry>> timeline_;
  bool initialised_ = false;
  std::string scriptPath_;
  bool running_ = false;
  std::function<void()> reloadListener_;
  bool repeatableRandom_ = false;
  long ticks_ = 0;  // ticks run since the production started (the capture's seeds)
  // The stopwatch on Return: running while the key is held, from this time.
  bool stopwatchRunning_ = false;
  int stopwatchStart_ = 0;
};

}  // namespace democore
