// What a reload may not do, without a window: empty what was loaded when
// the script cannot be read, apply a half-written script, end the run by
// its end time, or switch developer mode off under the running program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "app/DemoGuiHost.h"
#include "app/DemoSystem.h"
#include "render/ShaderManager.h"
#include "script/Params.h"
#include "sync/SyncManager.h"
#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;

namespace {

// Wraps Demo so each test builds one from a script path with the kDemoProduction and NoStartup
// arguments; the fixture then calls readScript itself.
class ScriptDemo : public democore::Demo {
 public:
  explicit ScriptDemo(const std::string& path) : Demo(democore::kDemoProduction, path, NoStartup{}) {}
};

// Builds a script whose probe.value, endtime and developermode come from the arguments, with a
// timeline of two entries: title from 0 to 5000 and mordvale from 5000 to endTime. For example,
// script(1, 60000) gives two timeline entries, which is the size SetUp asserts.
std::string script(int value, int endTime, bool developer = true) {
  return "namespace probe\n{\nint value = " + std::to_string(value) +
         "\n}\ndemoconfig\n{\nendtime = " + std::to_string(endTime) +
         "\ndevelopermode = " + (developer ? "true" : "false") +
         "\n}\ntimeline\n{\ntitle 0 5000 1\nmordvale 5000 " + std::to_string(endTime) + " 2\n}\n";
}

// Returns at the first line holding the piece; an empty list gives false.
bool anyContains(const std::vector<std::string>& lines, const std::string& piece) {
  for (const std::string& line : lines) {
    if (line.find(piece) != std::string::npos) return true;
  }
  return false;
}

// Each test starts from the same loaded state: probe.value 1, two timeline entries, end time
// 60000, developer mode on, not paused, timer at 1000.
class ReloadSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("data/shaders");
    writeFile("data/script.txt", script(1, 60000));
    // Params, SyncManager and ShaderManager are process-wide singletons, so they are emptied
    // before the read and again in TearDown; otherwise one test's values would carry into the
    // next.
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    ShaderManager::instance().clear();
    DemoSystem& system = DemoSystem::instance();
    system.setDevMode(true);
    system.setPaused(false);
    system.timer().seek(1000);
    CapturedLog quiet;
    demo.readScript();
    // The tests compare against this size to show that a refused reload changed nothing.
    ASSERT_EQ(demo.timeline().size(), 2u);
  }
  void TearDown() override {
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    ShaderManager::instance().clear();
    DemoSystem::instance().setDevMode(true);
    DemoSystem::instance().setPaused(false);
  }

  // Declared before demo, so it is built first and destroyed after it.
  TempWorkFolder dir{"lh-reloadsafe"};
  ScriptDemo demo{"data/script.txt"};
};

TEST_F(ReloadSafetyTest, AScriptThatCannotBeReadLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> replace;
  } cases[] = {
      {"missing", [] { fs::remove("data/script.txt"); }},
      {"a folder", [] { fs::remove("data/script.txt"); fs::create_directory("data/script.txt"); }},
      {"a FIFO", [] { fs::remove("data/script.txt"); ASSERT_EQ(::mkfifo("data/script.txt", 0644), 0); }},
      {"a symlink to /dev/zero", [] { fs::remove("data/script.txt"); fs::create_symlink("/dev/zero", "data/script.txt"); }},
      {"larger than a script can be",
       [] {
         // The file starts as a readable script with value 2 and is then grown to 104857600 bytes.
         // If it were read despite its size, probe.value would become 2, and the checks below
         // would catch that.
         writeFile("data/script.txt", script(2, 60000));
         fs::resize_file("data/script.txt", 100u * 1024 * 1024);  // sparse: takes no disk
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.replace();
    // A fresh log for each case, so the text printed on failure is that case's only.
    CapturedLog log;
    EXPECT_FALSE(demo.reloadScript());
    EXPECT_EQ(demo.timeline().size(), 2u) << log.text();
    EXPECT_EQ(Params::instance().getInt("probe", "value"), 1);
    EXPECT_EQ(demo.endTime(), 60000);
    EXPECT_TRUE(anyContains(demo.notices(), "cannot reload script data/script.txt"))
        << ::testing::PrintToString(demo.notices());
    // remove_all also takes away the directory left by the folder case. The readable script is
    // then written back, so each case starts from a file that loads.
    fs::remove_all("data/script.txt");
    writeFile("data/script.txt", script(1, 60000));
  }
  // A script that reads again clears the line.
  EXPECT_TRUE(demo.reloadScript());
  // The loop ended by restoring script(1, 60000), so this reload succeeds and its notice replaces
  // the earlier one.
  EXPECT_FALSE(anyContains(demo.notices(), "cannot reload script"));
}

TEST_F(ReloadSafetyTest, AScriptWithANewParseErrorIsNotApplied) {
  // Caught half-way through a save: the namespace's block is never closed
  // and the last lines are gone.
  const std::string whole = script(2, 60000);
  // Everything before "democonfig" is kept: the probe namespace with value 2, then a lone "float"
  // line. The democonfig and timeline blocks are gone.
  writeFile("data/script.txt", whole.substr(0, whole.find("democonfig")) + "float\n");
  CapturedLog log;
  EXPECT_FALSE(demo.reloadScript());
  EXPECT_TRUE(log.contains("!! parse error")) << log.text();
  // Value 1, not 2: even the readable part of the refused text is not applied.
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 1);
  EXPECT_EQ(demo.timeline().size(), 2u);
  EXPECT_EQ(demo.endTime(), 60000);
  EXPECT_TRUE(anyContains(demo.notices(), "has a new parse error"));

  // An error the last good version had already (here: the script the run
  // started with) is no reason to refuse.
  writeFile("data/script.txt", script(3, 60000) + "bogus\n");
  // readScript, not reloadScript, loads this erroring text; value 3 shows it is applied and
  // becomes the last good version.
  demo.readScript();
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 3);
  // The error now sits two lines lower, yet the reload is accepted, so the error is judged the
  // same despite its new position.
  writeFile("data/script.txt", script(4, 60000) + "\n\nbogus\n");  // moved down: the same error
  EXPECT_TRUE(demo.reloadScript());
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 4);
  EXPECT_FALSE(anyContains(demo.notices(), "has a new parse error"));
}

TEST_F(ReloadSafetyTest, AnEndTimeAtOrBeforeTheDemoTimeHoldsTheDemoAtItsEnd) {
  DemoSystem& system = DemoSystem::instance();
  // Time 30000 lets the loop try an end equal to it and one before it.
  system.timer().seek(30000);
  for (int endTime : {30000, 20000}) {
    SCOPED_TRACE(endTime);
    writeFile("data/script.txt", script(1, endTime));
    CapturedLog log;
    EXPECT_TRUE(demo.reloadScript());
    EXPECT_TRUE(demo.isRunning()) << "a reload ended the run";
    EXPECT_TRUE(demo.holdingAtEnd());
    // One below the end: 29999 for end 30000, and 19999 for end 20000.
    EXPECT_EQ(system.timer().time(), endTime - 1);
    EXPECT_TRUE(system.timer().paused());
    EXPECT_TRUE(anyContains(demo.notices(), "held at the end"));
  }
  // A step forward is taken back; a step back ends the hold.
  system.seekRelative(1000);
  EXPECT_TRUE(demo.isRunning());
  EXPECT_EQ(system.timer().time(), 19999);
  // 19999 - 5000 = 14999, inside the run, so the hold and the pause both end.
  system.seekRelative(-5000);
  EXPECT_TRUE(demo.isRunning());
  EXPECT_FALSE(demo.holdingAtEnd());
  EXPECT_FALSE(system.timer().paused());
  // Reaching the end by playing still ends the run.
  system.timer().seek(20000);
  EXPECT_FALSE(demo.isRunning());
}

TEST_F(ReloadSafetyTest, ALaterEndTimeReleasesTheHold) {
  DemoSystem& system = DemoSystem::instance();
  system.timer().seek(30000);
  writeFile("data/script.txt", script(1, 20000));
  demo.reloadScript();
  ASSERT_TRUE(demo.holdingAtEnd());
  writeFile("data/script.txt", script(1, 90000));
  demo.reloadScript();
  EXPECT_FALSE(demo.holdingAtEnd());
  EXPECT_FALSE(system.timer().paused());
  EXPECT_TRUE(demo.isRunning());
}

TEST_F(ReloadSafetyTest, AMusicViewSeekPastTheEndHoldsInsteadOfEndingTheRun) {
  DemoGuiHost host(&demo);
  host.seekTo(90000);
  EXPECT_TRUE(demo.isRunning());
  // 90000 is past the end of 60000, so the time is held at 60000 - 1.
  EXPECT_EQ(DemoSystem::instance().timer().time(), 59999);
  host.seekTo(2000);
  EXPECT_TRUE(demo.isRunning());
  EXPECT_EQ(DemoSystem::instance().timer().time(), 2000);
  EXPECT_FALSE(demo.holdingAtEnd());
}

TEST_F(ReloadSafetyTest, DeveloperModeStaysAsTheRunStartedAndTheScreenSaysSo) {
  writeFile("data/script.txt", script(2, 60000, false));
  CapturedLog log;
  EXPECT_TRUE(demo.reloadScript());
  // SetUp switched developer mode on; the script's false does not turn it off.
  EXPECT_TRUE(DemoSystem::instance().devMode());
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 2) << "the rest of the script is applied";
  EXPECT_TRUE(anyContains(demo.notices(), "developermode = false takes effect at the next start"))
      << ::testing::PrintToString(demo.notices());
}

TEST_F(ReloadSafetyTest, ATimelineEntryOfAnUnknownSceneStaysOnScreen) {
  // A second timeline block is appended, naming a scene that does not exist. Only the notice is
  // checked, not the reload's result.
  writeFile("data/script.txt", script(1, 60000) + "timeline\n{\nnosuchscene 0 60000 3\n}\n");
  CapturedLog log;
  demo.reloadScript();
  EXPECT_TRUE(anyContains(demo.notices(), "no scene is called \"nosuchscene\""))
      << ::testing::PrintToString(demo.notices());
}

}  // namespace
