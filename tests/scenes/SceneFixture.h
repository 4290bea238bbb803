#pragma once
// Shared set-up of the scene tests: a clean parameter store with the
// "mordvale" and "title" values of a typical script, an empty sync manager,
// the demo clock at a chosen time, and the log captured.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "math/Range.h"
#include "math/Vector3.h"
#include "render/SceneContext.h"
#include "script/Params.h"
#include "sync/Frame.h"

class SceneTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The values a production script would declare for Mordvale.
  static void addMordvaleParams();
  // Starts the store over with some values of the test's own, then the
  // typical ones for everything else (the first definition of a name wins).
  static void overrideParams(const std::function<void(Params&)>& own);

  // Sync objects, evaluated at the demo time.
  static void addEvent(const std::string& name, int time, int length);
  static void addTriggers(const std::string& name, std::initializer_list<int> times,
                          int length = 100, float power = 1.0f);
  // The demo time of the host's clock and of the sync readings.
  static void setTime(int ms);
  // The frame the loop would hand down now: that time, "Alternative".
  static democore::Frame currentFrame();
  // Its demo time.
  static int now() { return currentFrame().time; }
  // What a scene reading the namespace `space` is handed: the program's
  // parameter store, sync manager, resource tables and post-processing.
  static render::SceneContext& context(const std::string& space = "mordvale");
  static const script::ParamView& params() { return context().params; }

  std::string logText() const { return log_.str(); }

 private:
  std::ostringstream log_;
};

// Component-wise comparison with a tolerance, for vectors built in floats.
::testing::AssertionResult near(const demomath::Vector3& a, const demomath::Vector3& b,
                                float tolerance = 1e-4f);
