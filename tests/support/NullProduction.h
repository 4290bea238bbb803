#pragma once
// Productions for tests of code that needs one: a context that does nothing
// but have a type, to hand script blocks to or to ask what kind it is, and
// a demo without dialog, window or music, so a script's timeline and end
// time have somewhere to go.

#include "app/Demo.h"
#include "sync/DemoContext.h"

class NullProduction : public democore::DemoContext {
 public:
  explicit NullProduction(democore::ProductionType type) : DemoContext(type) {}
  void handleKeys(const democore::KeyState&) override {}
  bool isInitialised() override { return true; }
  bool isRunning() override { return true; }
  void initScenes() override {}
  void start() override {}
  void stop() override {}
  void update(const democore::Frame&) override {}
  void draw(const democore::Frame&) override {}
};

// A demo production (kDemoProduction) that starts nothing: no script, dialog or window.
class BareDemo : public democore::Demo {
 public:
  BareDemo() : Demo(democore::kDemoProduction, NoStartup{}) {}
};
