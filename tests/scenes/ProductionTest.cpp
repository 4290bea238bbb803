// The production's own frame work and developer keys: update ticks the
// timeline only while it runs and clears the new-beat flags after the
// ticks; draw follows the priorities; Space, F1, F2, J, S and the Return
// stopwatch act through the real key path (a key-down message through the
// window, then one frame's key handling). Needs a window: run under
// xvfb-run.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "sync/Frame.h"
#include "render/Scene.h"
#include "app/Sound.h"
#include "sync/SyncManager.h"
#include "render/ShaderManager.h"
#include "base/Keys.h"
#include "platform/Platform.h"
#include "script/Params.h"
#include "app/DemoSystem.h"
#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "app/DemoGuiHost.h"

namespace {

// Records what the production asks of it, and the beat it saw on its ticks.
class RecordingScene : public render::Scene {
 public:
  RecordingScene(std::string name, std::vector<std::string>* draws) : name_(std::move(name)), draws_(draws) {}
  void init(render::SceneContext&) override { ++inits; }
  void release() override { ++releases; }
  void update(const democore::Frame&, render::SceneContext&) override {
    ++ticks;
    const democore::Beat* beat = democore::SyncManager::instance().getBeat("pulse");
    if (beat && beat->newBeat()) ++newBeatsSeen;
  }
  void draw(const democore::Frame&, render::SceneContext&) override { draws_->push_back(name_); }
  int inits = 0;
  int releases = 0;
  int ticks = 0;
  int newBeatsSeen = 0;

 private:
  std::string name_;
  std::vector<std::string>* draws_;
};

class TestProduction : public democore::Demo {
 public:
  explicit TestProduction(const std::string& script) : Demo(democore::kDemoProduction, script, NoStartup{}) {}
};

std::string scriptText(int jumpTime, int value) {
  return "namespace probe\n{\n    int value = " + std::to_string(value) +
         "\n}\n"
         "democonfig\n{\ndevelopermode = true\nendtime = 60000\njumptime = " +
         std::to_string(jumpTime) +
         "\n}\n"
         "timeline\n{\nback 0 60000 1\nfront 0 60000 2\n}\n"
         "bpm pulse\n{\nbpm = 120\n}\n";
}

const char* kVertexShader = "void main() { gl_Position = ftransform(); }\n";
const char* kFragmentShader = "void main() { gl_FragColor = vec4(1.0); }\n";

// A short silent WAV, so the music's volume can be read back.
void writeSilence(const std::string& path) {
  const uint32_t rate = 22050;
  const uint32_t samples = rate / 2;
  const uint32_t bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  const std::string silence(bytes, '\0');
  out.write(silence.data(), bytes);
}

// Ends the previous frame's key-down edges, as the frame loop's dispatch
// step does before it takes the frame's message: through the window's own
// call where it has one, else through a message of no kind, which ends them.
template <typename Window>
auto endKeyEdges(Window& window, int) -> decltype(window.clearKeyEdges(), void()) {
  window.clearKeyEdges();
}
template <typename Window>
void endKeyEdges(Window& window, long) {
  platform::Message none;
  none.type = platform::MessageType::Other;
  window.handleMessage(none);
}

class ProductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      QuietLog quiet;
      ASSERT_TRUE(openTestWindow(64, 64)) << "these tests need a display: run them under xvfb-run";
    }
    folder_.write("data/script.txt", scriptText(4000, 1));
    folder_.write("data/shaders/flat.vs", kVertexShader);
    folder_.write("data/shaders/flat.fs", kFragmentShader);
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    democore::SyncManager::instance().setClock(nullptr);
    ShaderManager::instance().clear();
    {
      QuietLog quiet;
      ShaderManager::instance().loadShaders();
    }
    demo_ = std::make_unique<TestProduction>("data/script.txt");
    back_ = new RecordingScene("back", &draws_);
    front_ = new RecordingScene("front", &draws_);
    demo_->addScene("front", std::unique_ptr<render::Scene>(front_));
    demo_->addScene("back", std::unique_ptr<render::Scene>(back_));
    // Read the script and set the scenes up as start-up does, by F1.
    {
      QuietLog quiet;
      pressAndRelease(vk::F1);
    }
    ASSERT_EQ(demo_->timeline().size(), 2u);
    back_->inits = front_->inits = 0;
    DemoSystem::instance().timer().seek(0);
  }

  void TearDown() override {
    releaseAll();
    demo_.reset();
    QuietLog quiet;
    ShaderManager::instance().clear();
    democore::SyncManager::instance().clear();
    Params::instance().reset();
    DemoSystem::instance().reset();
  }

  // One frame: the last frame's edges end, one window message, the key handling.
  void frame(platform::MessageType type, int key) {
    platform::Message m;
    m.type = type;
    m.key = key;
    platform::pushMessage(m);
    DemoSystem& system = DemoSystem::instance();
    endKeyEdges(system.window(), 0);
    platform::Message delivered;
    ASSERT_TRUE(platform::peekMessage(delivered));
    system.window().handleMessage(delivered);
    system.handleKeys(system.window(), programGui(), demo_.get());
  }
  // A frame without a message.
  void quietFrame() {
    DemoSystem& system = DemoSystem::instance();
    endKeyEdges(system.window(), 0);
    system.handleKeys(system.window(), programGui(), demo_.get());
  }
  void press(int key) { frame(platform::MessageType::KeyDown, key); }
  void release(int key) { frame(platform::MessageType::KeyUp, key); }
  void pressAndRelease(int key) {
    press(key);
    release(key);
  }
  void releaseAll() {
    for (int key : {int(vk::F1), int(vk::F2), int('J'), int('S'), int(vk::Return), int(vk::Space),
                    int(vk::LControl)}) {
      platform::Message m;
      m.type = platform::MessageType::KeyUp;
      m.key = key;
      platform::pushMessage(m);
    }
    platform::Message drain;
    while (platform::peekMessage(drain)) DemoSystem::instance().window().handleMessage(drain);
  }

  TempWorkFolder folder_{"lh-production"};
  std::unique_ptr<TestProduction> demo_;
  RecordingScene* back_ = nullptr;  // owned by the production
  RecordingScene* front_ = nullptr;
  std::vector<std::string> draws_;
};

TEST_F(ProductionTest, UpdateTicksOnlyWhileRunningAndClearsNewBeatsAfterTheTicks) {
  DemoSystem& system = DemoSystem::instance();
  democore::SyncManager& sync = democore::SyncManager::instance();

  // Not started: nothing ticks, and the beat raised this frame stays up.
  system.timer().seek(500);
  sync.updateBeats(system.timer().time());
  demo_->update(system.frame());
  EXPECT_EQ(back_->ticks, 0);
  EXPECT_TRUE(sync.getBeat("pulse")->newBeat());

  demo_->start();
  system.timer().seek(600);
  sync.updateBeats(system.timer().time());
  demo_->update(system.frame());
  EXPECT_GT(back_->ticks, 0);
  EXPECT_GT(front_->ticks, 0);
  // Every tick of the frame saw the new beat; after them it is cleared.
  EXPECT_EQ(back_->newBeatsSeen, back_->ticks);
  EXPECT_EQ(front_->newBeatsSeen, front_->ticks);
  EXPECT_FALSE(sync.getBeat("pulse")->newBeat());

  // Space pauses: time passes (a seek), no tick, no clearing.
  press(vk::Space);
  EXPECT_FALSE(demo_->running());
  EXPECT_TRUE(system.timer().paused());
  const int ticks = back_->ticks;
  system.timer().seek(1100);
  sync.updateBeats(system.timer().time());
  demo_->update(system.frame());
  EXPECT_EQ(back_->ticks, ticks);
  EXPECT_TRUE(sync.getBeat("pulse")->newBeat());
  release(vk::Space);

  press(vk::Space);  // and resumes
  EXPECT_TRUE(demo_->running());
  EXPECT_FALSE(system.timer().paused());
  demo_->update(system.frame());
  EXPECT_GT(back_->ticks, ticks);
  EXPECT_FALSE(sync.getBeat("pulse")->newBeat());
}

TEST_F(ProductionTest, DrawDrawsTheActiveScenesByPriorityRunningOrNot) {
  DemoSystem::instance().timer().seek(1000);
  demo_->draw(DemoSystem::instance().frame());
  EXPECT_EQ(draws_, (std::vector<std::string>{"back", "front"}));
  DemoSystem::instance().timer().seek(60000);  // both entries over
  demo_->draw(DemoSystem::instance().frame());
  EXPECT_EQ(draws_.size(), 2u);
}

TEST_F(ProductionTest, ReloadKeysReadTheScriptAndShadersAndReinitialiseTheScenes) {
  struct Case {
    int key;
    bool control;
    int inits;     // per scene
    int releases;  // per scene
    bool jumps;
  };
  const Case cases[] = {
      {vk::F1, false, 1, 0, false}, {vk::F2, false, 2, 1, false}, {'J', false, 2, 1, true},
      {vk::F1, true, 0, 0, false},  {vk::F2, true, 0, 0, false},
  };
  int value = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.control ? " with Control" : ""));
    // An edited script and a new shader pair: a reload must pick both up.
    ++value;
    folder_.write("data/script.txt", scriptText(7000 + value, value));
    const std::string shader = "added" + std::to_string(value);
    folder_.write("data/shaders/" + shader + ".vs", kVertexShader);
    folder_.write("data/shaders/" + shader + ".fs", kFragmentShader);
    back_->inits = back_->releases = 0;
    DemoSystem::instance().timer().seek(1234);
    // J jumps to the jump time in force before the script is read again.
    const int jumpTime = DemoSystem::instance().jumpTime();

    CapturedLog log;
    if (c.control) press(vk::LControl);
    press(c.key);
    release(c.key);
    if (c.control) release(vk::LControl);

    const bool reloaded = c.inits > 0;
    EXPECT_EQ(Params::instance().getInt("probe", "value") == value, reloaded);
    EXPECT_EQ(ShaderManager::instance().shaders().count(shader) == 1, reloaded);
    EXPECT_EQ(ShaderManager::instance().shaders().count("flat"), 1u);
    EXPECT_EQ(demo_->timeline().size(), 2u);
    EXPECT_EQ(back_->inits, c.inits);
    EXPECT_EQ(back_->releases, c.releases);
    EXPECT_EQ(DemoSystem::instance().timer().time(), c.jumps ? jumpTime : 1234);
    if (!reloaded) {
      // Catch up, so the next case starts from the edited files.
      pressAndRelease(vk::F1);
      value = Params::instance().getInt("probe", "value");
    }
  }
}

TEST_F(ProductionTest, SMutesAndUnmutesTheMusic) {
  DemoSystem& system = DemoSystem::instance();
  folder_.write("data/audio/silence.wav", "");
  writeSilence(folder_.file("data/audio/silence.wav"));
  system.setSoundAllowed(true);  // the test window is opened without sound
  system.setSoundOn(true);
  {
    QuietLog quiet;
    system.loadMusic("data/audio/silence.wav");
  }
  ASSERT_NE(system.music(), nullptr);
  if (system.music()->volume() != 1.0f) GTEST_SKIP() << "no audible sound system here";

  const bool soundOn = system.isSoundOn();
  for (bool muted : {true, false, true}) {
    press('S');
    EXPECT_EQ(system.unmuted(), !muted);
    EXPECT_EQ(system.music()->volume(), muted ? 0.0f : 1.0f);
    EXPECT_EQ(system.isSoundOn(), soundOn) << "the sound switch is not the mute key";
    release('S');
    // Further frames without a new press change nothing.
    quietFrame();
    EXPECT_EQ(system.music()->volume(), muted ? 0.0f : 1.0f);
  }
}

TEST_F(ProductionTest, ReturnStopwatchLogsStartAndElapsedWithoutDatePrefix) {
  DemoSystem& system = DemoSystem::instance();
  CapturedLog log;
  system.timer().seek(5000);
  press(vk::Return);
  system.timer().seek(6000);
  quietFrame();  // still held: the start stays
  system.timer().seek(7500);
  EXPECT_EQ(log.text(), "");
  release(vk::Return);
  EXPECT_EQ(log.text(), "5000 2500\n");

  // Held while paused: nothing elapses.
  press(vk::Space);
  press(vk::Return);
  quietFrame();
  release(vk::Return);
  EXPECT_EQ(log.text(), "5000 2500\n7500 0\n");
}

}  // namespace
