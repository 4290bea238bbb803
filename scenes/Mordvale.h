#pragma once
// The main scene: the night landscape of Mordvale.

#include "core/Scene.h"

class Mordvale : public democore::Scene {
 public:
  void init() override {}
  void release() override {}
  void update() override {}
  void draw() override {}
};
