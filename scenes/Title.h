#pragma once
// The opening scene: the group logo and the production title.

#include "core/Scene.h"

class Title : public democore::Scene {
 public:
  void init() override {}
  void release() override {}
  void update() override {}
  void draw() override {}
};
