/*
 * Defines the small song text and the fixture's steps: SetUp clears the process-wide parameter and
 * sync singletons and routes the log into the fixture's stream, read passes script text through
 * engine sinks and a loader into the fixture's demo, and TearDown undoes both and writes back the
 * DemoSystem settings saved when the fixture was built.
 */
#include "MusicSupport.h"

#include "sync/SyncManager.h"
#include "script/Params.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "base/Log.h"
#include "app/DemoSystem.h"

namespace musictest {

const char* const kSmallSong = R"(
tempo 120
length 4
seed 7
output small.ogg
fadeout 0.1

instrument kick
  osc sine
  pitchenv 3 0.03
  env 0.0005 0.2 0 0
  oneshot
  note G1
end

instrument pad
  osc saw level 0.5 detune -5 pan -0.5
  osc saw level 0.5 detune 5 pan 0.5
  filter lowpass 1200 0.2
  env 0.02 0.2 0.8 0.1
  reverb 0.3
end

pattern beat kick
  x . . . o . . . x . . . o . . .
end

pattern chords pad
  D3+F3+A3 -*15 | C3+E3+G3 -*7 .*8
end

section a 0
section b 2
section c 3

play beat 0 4
play chords 1 2 gain 0.5 1

beat pulse
jumptime b
scene first a a 1
scene second b c 2
)";

void EngineScriptTest::SetUp() {
  // Both singletons outlive a test, so clearing them before and after keeps one test's script
  // values out of the next.
  Params::instance().reset();
  democore::SyncManager::instance().clear();
  logging::redirect(&log);
}

void EngineScriptTest::TearDown() {
  logging::redirect(nullptr);
  Params::instance().reset();
  democore::SyncManager::instance().clear();
  system.setDevMode(devMode);
  // The switch as it was, whatever the dialog's box is now.
  const bool allowed = system.soundAllowed();
  // Allowing sound for a moment lets the saved on/off value be written back before the allowance
  // found now is put back.
  system.setSoundAllowed(true);
  system.setSoundOn(soundOn);
  system.setSoundAllowed(allowed);
  system.setSongName(song);
  system.setJumpTime(jump);
}

void EngineScriptTest::read(const std::string& text) {
  // The loader reads the whole text before interpreting it into the demo, so the order of these
  // two calls matters.
  EngineScriptSinks sinks(DemoSystem::instance(), &demo);
  ScriptLoader loader(sinks);
  loader.readText(text);
  loader.interpret(&demo);
}

}  // namespace musictest
