#pragma once
// Demo: the production the entry point plays (type 1). Construction only
// sets it up; the start-up (app/Startup.h) has it read its script, asks for
// the display settings, opens the window and loads the music. The timeline
// then advances and draws the registered scenes at the time of the frame.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sync/DemoContext.h"
#include "sync/Timeline.h"

namespace democore {

class Scene;

class Demo : public DemoContext {
 public:
  // Keeps the script path; nothing is read yet.
  Demo(int type, const std::string& scriptPath);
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

  // Reads the script (the reload keys read it again).
  void readScript();
  // What F1 does: empties the timeline, reads the script again, reloads the
  // shaders (keeping the last working program of a pair that no longer
  // builds) and links and initialises the scenes. A saved script does the same.
  void reloadScript();
  // Called at the start of every reload (the frame loop collects what the
  // reload reports); empty for none.
  void setReloadListener(std::function<void()> listener) { reloadListener_ = std::move(listener); }
  const std::string& scriptPath() const { return scriptPath_; }

  int endTime() const { return endTime_; }
  void setEndTime(int ms) { endTime_ = ms; }
  bool running() const { return running_; }

  void addScene(const std::string& key, Scene* scene);
  Scene* getScene(const std::string& key);
  void addTimelineEntry(const std::string& sceneName, int start, int end, int priority);
  void entriesByStart(std::vector<TimelineEntry*>& out) const;
  const std::vector<std::unique_ptr<TimelineEntry>>& timeline() const { return timeline_; }

  // Advances the active entries to the frame's demo time (the body of
  // update); every tick of a scene is handed the frame.
  void advanceTimeline(const Frame& frame);
  // The scenes drawn at demo time t, in drawing order.
  std::vector<Scene*> drawOrder(int t) const;

  // A capture's frames must not depend on which frames were drawn before
  // them: with this on, the random generator is reseeded before every tick
  // (from the tick's number since the start) and before every scene's draw
  // (from the frame's time). Live playback keeps one running sequence.
  void setRepeatableRandom(bool on) { repeatableRandom_ = on; }
  // Ticks run since the production started.
  long ticks() const { return ticks_; }

 protected:
  // For tests: a production that is never started up (no script, dialog or
  // window) and does not announce itself in the log.
  struct NoStartup {};
  Demo(int type, NoStartup);
  // The same, keeping a script path for the reload keys; nothing is read yet.
  Demo(int type, const std::string& scriptPath, NoStartup);

 private:
  int endTime_ = 0;
  std::map<std::string, Scene*> scenes_;
  std::vector<std::unique_ptr<TimelineEntry>> timeline_;
  bool initialised_ = false;
  std::string scriptPath_;
  bool running_ = false;
  std::function<void()> reloadListener_;
  bool repeatableRandom_ = false;
  long ticks_ = 0;
};

}  // namespace democore
