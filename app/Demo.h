#pragma once
// Demo: the production the entry point plays (type 1). Construction reads
// the script, asks for the display settings, opens the window and loads the
// music; the timeline then advances and draws the registered scenes.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sync/DemoContext.h"
#include "sync/Timeline.h"

class StartupSettings;

namespace democore {

class Scene;

class Demo : public DemoContext {
 public:
  Demo(int type, const std::string& scriptPath);
  ~Demo() override;

  void handleKeys() override;
  bool isInitialised() override { return initialised_; }
  bool isRunning() override;
  void initScenes() override;
  void start() override;
  void stop() override;
  void update() override;
  void draw() override;

  int endTime() const { return endTime_; }
  void setEndTime(int ms) { endTime_ = ms; }
  bool running() const { return running_; }

  void addScene(const std::string& key, Scene* scene);
  Scene* getScene(const std::string& key);
  void addTimelineEntry(const std::string& sceneName, int start, int end, int priority);
  void entriesByStart(std::vector<TimelineEntry*>& out) const;
  const std::vector<std::unique_ptr<TimelineEntry>>& timeline() const { return timeline_; }
  StartupSettings* settings() { return settings_.get(); }

  // Advances the active entries to demo time t (the body of update).
  void advanceTimeline(int t);
  // The scenes drawn at demo time t, in drawing order.
  std::vector<Scene*> drawOrder(int t) const;

 protected:
  // For tests: a production with no script, dialog or window.
  struct NoStartup {};
  Demo(int type, NoStartup);
  // The same, keeping a script path for the reload keys; nothing is read yet.
  Demo(int type, const std::string& scriptPath, NoStartup);

 private:
  void readScript();

  int endTime_ = 0;
  std::map<std::string, Scene*> scenes_;
  std::vector<std::unique_ptr<TimelineEntry>> timeline_;
  std::unique_ptr<StartupSettings> settings_;
  bool initialised_ = false;
  std::string scriptPath_;
  bool running_ = false;
};

}  // namespace democore
