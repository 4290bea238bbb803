#pragma once
// Helpers of the music tests: a small song that renders in a moment, and a
// fixture that reads script text the way the engine does. Temporary folders
// and whole-file reads come from tests/support.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/DemoSystem.h"
#include "support/NullProduction.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace musictest {

// Four bars at 120 bpm: a kick on every beat (soft on the off-beats), two
// pad chords, three sections and one rule of each kind the tool knows.
extern const char* const kSmallSong;

// Reads script text into a fresh demo production, as the engine does, with
// the log captured; puts back the DemoSystem settings a script may change.
class EngineScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void read(const std::string& text);

  DemoSystem& system = DemoSystem::instance();
  bool devMode = system.devMode(), soundOn = system.soundOn();
  std::string song = system.songName();
  int jump = system.jumpTime();
  BareDemo demo;
  std::ostringstream log;
};

}  // namespace musictest
