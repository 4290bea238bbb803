#pragma once
// A production that does nothing but have a type: for code under test that
// needs a DemoContext to hand blocks to or to ask what kind it is.

#include "core/DemoContext.h"

class NullProduction : public democore::DemoContext {
 public:
  explicit NullProduction(int type) : DemoContext(type) {}
  void handleKeys() override {}
  bool isInitialised() override { return true; }
  bool isRunning() override { return true; }
  void initScenes() override {}
  void start() override {}
  void stop() override {}
  void update() override {}
  void draw() override {}
};
