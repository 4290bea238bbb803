#include "app/MainLoop.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <sstream>

#include "app/Demo.h"
#include "render/RenderStats.h"
#include "sync/Frame.h"
#include "sync/SyncManager.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/MeshManager.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "gui/GUIManager.h"
#include "math/Random.h"
#include "platform/Platform.h"
#include "poemdisk/PoetryDisk.h"
#include "app/EngineScriptSinks.h"
#include "scenes/SceneTable.h"
#include "app/Capture.h"
#include "base/Files.h"
#include "gui/SyncEditInput.h"
#include "script/SyncScriptWriter.h"
#include "app/DemoGuiHost.h"
#include "app/ReloadOnSave.h"
#include "render/DebugOverlay.h"
#include "render/GLErrors.h"
#include "app/DemoSystem.h"
#include "app/CommandLine.h"
#include "base/Keys.h"
#include "base/Log.h"
#include "app/Startup.h"
#include "app/StartupSettings.h"

namespace {

const char* const kWindowTitle = "the lumenhaven";
const float kClearColor[3] = {0.0f, 0.0f, 0.0f};
// A capture seeds the random generator with a fixed value, so two captures
// of the same range give the same pictures.
const uint32_t kCaptureSeed = 1;

std::string developerTitle(const DemoSystem& system) {
  std::ostringstream text;
  text << "time = " << system.timer().time() << " fps = " << system.fpsCounter().fps();
  return text.str();
}

#ifdef LH_CHECK_GL_EVERY_FRAME
// Every error flag still set after a frame is drawn, logged under the
// frame's number. GL keeps one flag per kind, so a few calls empty the queue;
// the cap guards against a context that keeps reporting (a lost context).
void checkFrameForGLErrors(long frame) {
  const std::string label = "after frame " + std::to_string(frame);
  for (int i = 0; i < 8 && render::checkGLError(label); ++i) {
  }
}
#endif

void registerFonts() {
  FontManager& fonts = FontManager::instance();
  fonts.clearFonts();
  fonts.addFont("debugfont", "data/fonts/testi.fnt", "testi_0.png");
  fonts.addFont("guifont", "data/fonts/testi.fnt", "testi_0.png");
  fonts.addFont("tailue", "data/fonts/tailue.fnt", "tailue.png");
  fonts.addFont("din", "data/fonts/din.fnt", "din.png");
}

// A --start at or past the production's end would show nothing: the demo
// would end before its first frame. Say so instead (the end time is known
// only once the script is read). A script that gave no end time ends the
// demo at once whatever the start; that is the script's fault, logged
// already, not the start time's.
bool startIsBeforeEnd(const democore::Demo& demo, int startMs) {
  if (startMs <= 0 || demo.endTime() <= 0 || startMs < demo.endTime()) return true;
  const std::string reason = "--start " + std::to_string(startMs) + " is not before the production's end (" +
                             std::to_string(demo.endTime()) + " ms)";
  std::fprintf(stderr, "lumenhaven: %s\n", reason.c_str());
  logEntry(reason);
  return false;
}

// The facts of this frame, read once the developer keys may have moved the
// clock. The frame's time is the one demo time of the frame: the scenes
// read the sync data at it, and the beats were updated to it.
democore::Frame handFrameDown(const DemoSystem& system) { return system.frame(); }

// Loads the graphics resources, fonts and scenes, then starts the production.
void startUp(democore::Demo& demo, DemoSystem& system, demogui::GUIManager& gui, const CommandLine& options) {
  TextureManager::instance().startFBOManager();
  TextureManager::instance().loadImages();
  MeshManager::instance().loadMeshes();
  registerFonts();
  demomath::seedRandom(options.capturePath.empty() ? platform::timeMs() : kCaptureSeed);
  demogui::startGUI(gui, programGuiHost(&demo), FontManager::instance().getFont("guifont"));
  for (const scenes::SceneType& type : scenes::sceneTypes()) demo.addScene(type.name, type.make(), type.paramNamespace);
  if (options.sharp) Capture::sizeTargetsForOutput(options.modeWidth, options.modeHeight);
  TextureManager::instance().uploadTextures();
  ShaderManager::instance().loadShaders();
  demo.initScenes();
  demo.start();
  if (options.startMs > 0) system.seekRelative(options.startMs);
}

// The poem disk draws only text: the pictures (for the font pages), the
// fonts and the GUI; it has no scenes, meshes or shaders.
void startUpPoemDisk(poemdisk::PoetryDisk& disk, demogui::GUIManager& gui) {
  TextureManager::instance().startFBOManager();
  TextureManager::instance().loadImages();
  registerFonts();
  demomath::seedRandom(platform::timeMs());
  demogui::startGUI(gui, programGuiHost(&disk), FontManager::instance().getFont("guifont"));
  TextureManager::instance().uploadTextures();
  disk.useDrawResources(FontManager::instance(), TextureManager::instance());
  disk.initScenes();
  disk.start();
}

// What a run plays, the demo or the poem disk, behind one interface: each
// is opened (script, dialog, window, music) and started up its own way.
class Production {
 public:
  virtual ~Production() = default;
  virtual democore::DemoContext& context() = 0;
  // True when the window is open and the production can start.
  virtual bool open(Startup& startup) = 0;
  // Loads what it draws with, starts the GUI over it and starts it.
  virtual void startUp(DemoSystem& system, demogui::GUIManager& gui, const CommandLine& options) = 0;
  // The demo, for what only it has (a capture, reloads, its notices); null
  // for the poem disk.
  virtual democore::Demo* demo() { return nullptr; }
};

class DemoProduction final : public Production {
 public:
  explicit DemoProduction(DemoSystem& system) : demo_(democore::kDemoProduction, "data/script.txt", system) {}
  democore::DemoContext& context() override { return demo_; }
  bool open(Startup& startup) override { return startup.open(demo_); }
  void startUp(DemoSystem& system, demogui::GUIManager& gui, const CommandLine& options) override {
    ::startUp(demo_, system, gui, options);
  }
  democore::Demo* demo() override { return &demo_; }

 private:
  democore::Demo demo_;
};

class PoemDiskProduction final : public Production {
 public:
  explicit PoemDiskProduction(const std::string& script)
      : disk_(democore::kPoemDiskProduction, script, &engineResourceSink()) {}
  democore::DemoContext& context() override { return disk_; }
  bool open(Startup& startup) override { return startup.open(disk_); }
  void startUp(DemoSystem&, demogui::GUIManager& gui, const CommandLine&) override { startUpPoemDisk(disk_, gui); }

 private:
  poemdisk::PoetryDisk disk_;
};

// The production the options ask for; nothing is read yet.
std::unique_ptr<Production> makeProduction(const CommandLine& options, DemoSystem& system) {
  if (options.poemdisk) return std::make_unique<PoemDiskProduction>(options.poemdiskScript);
  return std::make_unique<DemoProduction>(system);
}

// Tests make frames slow (as on a machine without a graphics card) by
// naming a pause after every frame, in ms.
int testFrameDelay() {
  const char* value = std::getenv("LH_TEST_FRAME_DELAY_MS");
  return value ? std::max(0, std::atoi(value)) : 0;
}

// A frame that takes more than a second: logged once, with the step of the
// frame that took the longest, and shown in the debug text until frames are
// quick again. The next slow frame after a quick one is reported anew.
class SlowFrames {
 public:
  static constexpr std::int64_t kSlowMs = 1000;

  void begin(std::int64_t now) { last_ = now; }
  // Ends the step `what` of the current frame.
  void mark(const std::string& what) {
    const std::int64_t now = ReloadOnSave::nowMs();
    if (now - last_ > longestMs_) {
      longestMs_ = now - last_;
      longest_ = what;
    }
    last_ = now;
  }
  void frameDone(std::int64_t frameMs) {
    if (frameMs > kSlowMs) {
      if (line_.empty()) {
        line_ = "slow frame: " + std::to_string(frameMs) + " ms, " + std::to_string(longestMs_) + " ms of it in " + longest_;
        logEntry(line_);
      }
    } else {
      line_.clear();
    }
    longestMs_ = 0;
    longest_.clear();
  }
  void show(DebugOverlay& overlay) const {
    if (!line_.empty()) overlay.addLine(line_);
  }

 private:
  std::int64_t last_ = 0;
  std::int64_t longestMs_ = 0;
  std::string longest_;
  std::string line_;
};

}  // namespace

namespace {
std::array<unsigned char, 256> g_fresh{};        // a new press came this frame
std::array<unsigned char, 256> g_upDeferred{};   // a tap's key-up, for the next frame
std::array<unsigned char, 256> g_modifierUsed{};  // held while another key went down this frame
// The mouse buttons likewise: 0 left, 1 right.
bool g_buttonFresh[2] = {};
bool g_buttonUpDeferred[2] = {};

int buttonOf(platform::MessageType type) {
  using platform::MessageType;
  if (type == MessageType::LButtonDown || type == MessageType::LButtonUp) return 0;
  if (type == MessageType::RButtonDown || type == MessageType::RButtonUp) return 1;
  return -1;
}

constexpr int kModifiers[] = {vk::Shift, vk::Control, vk::Menu, vk::LShift, vk::RShift, vk::LControl, vk::RControl};

bool isModifier(int vk) { return std::find(std::begin(kModifiers), std::end(kModifiers), vk) != std::end(kModifiers); }
}  // namespace

bool takeFrameMessages(GLWindow& window, int* quitCode) {
  // An edge belongs to the frame whose message step delivered it.
  window.clearKeyEdges();
  g_fresh.fill(0);
  g_modifierUsed.fill(0);
  // A key pressed and let go within one frame stays down for that frame,
  // as it would at one message a frame, so code that looks at held keys
  // (Ctrl+1..4, Escape in a capture) sees the tap; it is up from this one.
  for (int vk = 0; vk < 256; ++vk) {
    if (!g_upDeferred[vk]) continue;
    platform::Message up;
    up.type = platform::MessageType::KeyUp;
    up.key = vk;
    window.handleMessage(up);
  }
  g_upDeferred.fill(0);
  // A click within one frame likewise: the button is down for that frame,
  // so the GUI's snapshot sees the press, and up from this one.
  for (int button = 0; button < 2; ++button) {
    g_buttonFresh[button] = false;
    if (!g_buttonUpDeferred[button]) continue;
    g_buttonUpDeferred[button] = false;
    platform::Message up;
    up.type = button == 0 ? platform::MessageType::LButtonUp : platform::MessageType::RButtonUp;
    window.handleMessage(up);
  }
  // Every message waiting now, so input never queues up behind slow frames;
  // the cap only guards against a source that never runs dry.
  platform::Message message;
  for (int taken = 0; taken < kMaxFrameMessages && platform::peekMessage(message); ++taken) {
    if (message.type == platform::MessageType::Quit) {
      if (quitCode) *quitCode = message.code;
      return true;
    }
    const bool key = message.key >= 0 && message.key < 256;
    // Alt combinations come as system keys; they are held and let go alike.
    const bool keyDown =
        message.type == platform::MessageType::KeyDown || message.type == platform::MessageType::SysKeyDown;
    const bool keyUp = message.type == platform::MessageType::KeyUp || message.type == platform::MessageType::SysKeyUp;
    if (keyDown && key) {
      const bool repeat = message.repeat || window.keyHeld(message.key);
      if (!repeat) g_fresh[message.key] = 1;
      g_upDeferred[message.key] = 0;
      // Ctrl+S typed quickly often lets Ctrl go before S: a modifier held
      // when a key went down this frame stays down for the frame, so the
      // frame sees the combination that was typed, not a bare S.
      if (!isModifier(message.key)) {
        for (int vk : kModifiers) {
          if (window.keyHeld(vk)) g_modifierUsed[vk] = 1;
        }
      }
    }
    if (keyUp && key && (g_fresh[message.key] || g_modifierUsed[message.key])) {
      g_upDeferred[message.key] = 1;
      continue;
    }
    const int button = buttonOf(message.type);
    if (button >= 0) {
      const bool down = message.type == platform::MessageType::LButtonDown ||
                        message.type == platform::MessageType::RButtonDown;
      if (down) {
        g_buttonFresh[button] = true;
        g_buttonUpDeferred[button] = false;
      } else if (g_buttonFresh[button]) {
        g_buttonUpDeferred[button] = true;
        continue;
      }
    }
    window.handleMessage(message);
  }
  return false;
}

namespace {

// One run of a production whose window opened: its start-up, the frame
// loop and the shutdown, in the fixed order.
class Run {
 public:
  Run(const CommandLine& options, DemoSystem& system, demogui::GUIManager& gui, Production& production,
      std::unique_ptr<Capture> capture)
      : options_(options),
        system_(system),
        gui_(gui),
        production_(production.context()),
        demo_(production.demo()),
        capture_(std::move(capture)) {
    production.startUp(system_, gui_, options_);
  }

  // A capture's output, the start time and, in developer mode, the watched
  // files; false when the run ends before its first frame (exitCode says
  // how).
  bool begin();
  // The frame loop: one pass per frame, in the README's order, while the
  // production runs.
  void loop();
  // Unsaved sync edits kept, the capture finished, the production stopped
  // and what was never used logged.
  void end();
  int exitCode() const { return exitCode_; }

 private:
  const CommandLine& options_;
  DemoSystem& system_;
  demogui::GUIManager& gui_;
  democore::DemoContext& production_;
  democore::Demo* demo_;  // null for the poem disk
  std::unique_ptr<Capture> capture_;
  std::string captureError_;
  // Developer mode: whether an end asked for may go ahead (sync edits not
  // saved were kept, or could not be and the author asked again).
  bool mayQuit(bool quitMessage);
  bool keepsSyncEdits() const { return demo_ && !capture_ && system_.devMode(); }

  std::unique_ptr<ReloadOnSave> saves_;
  platform::StopSignals stopSignals_;
  bool quitAsked_ = false;  // the copy of the sync edits failed and the author was told
  int exitCode_ = 0;
};

bool Run::begin() {
  // A capture drives the clock itself: frame k at start + k * 1000 / fps.
  // One that cannot open its output draws no frame.
  if (capture_ && demo_ && !capture_->begin(*demo_, captureError_)) {
    exitCode_ = Capture::refuse(captureError_);
    return false;
  }
  if (!capture_ && demo_ && !startIsBeforeEnd(*demo_, options_.startMs)) {
    exitCode_ = 2;
    return false;
  }
  if (capture_ && demo_) {
    // The updates before the first frame, as the loop's steps 1, 2 and 8
    // run them, without drawing.
    capture_->preRoll([this](int time) {
      system_.timer().seek(time);
      democore::SyncManager::instance().updateBeats(system_.timer().time());
      demo_->update(handFrameDown(system_));
    });
  }
  // Developer mode: files saved in an editor are reloaded, and what the
  // reloads report is shown in the debug text. Nothing of it otherwise.
  if (demo_ && !capture_ && system_.devMode()) {
    saves_ = std::make_unique<ReloadOnSave>(demo_, WatchedPaths::of(demo_->scriptPath()));
    // Reading the script replaces the sync data: the music view's edits
    // not saved go into a copy first.
    demo_->setReloadListener([this] {
      saves_->report().begin();
      gui_.syncEditor().keepBeforeReread(&programGuiHost(demo_));
    });
  }
  if (keepsSyncEdits()) {
    // Ctrl+C, a kill or a closed terminal end the run through end(), which
    // keeps the sync edits not saved, instead of ending the process.
    stopSignals_.install();
    // Copies an earlier run left are said at the start, with what to do.
    const std::string script = files::resolvePath(demo_->scriptPath());
    for (const std::string& copy : syncscript::keptCopies(script)) {
      const std::string line = copy + " holds sync edits not saved in an earlier run: compare it with " + script +
                               " and copy back what you want, then delete it";
      logEntry("sync edit: ", line);
      gui_.syncEditor().addNotice(line);
    }
  }
  return true;
}

bool Run::mayQuit(bool quitMessage) {
  if (!keepsSyncEdits()) return true;
  demogui::SyncEditInput& editor = gui_.syncEditor();
  if (quitAsked_) {
    // Asked once already: a new Escape (not the first one still held) or
    // closing the window quits, with or without the edits.
    return quitMessage || system_.window().pressedAnew(vk::Escape);
  }
  if (editor.saveUnsavedCopy(&programGuiHost(demo_))) return true;
  // The reason on screen, and the run goes on until asked again.
  quitAsked_ = true;
  const std::string line = "the sync edits not saved cannot be kept (" + editor.copyProblem() +
                           "): Ctrl+S to save them, or Escape again to quit without them";
  logEntry("sync edit: ", line);
  editor.addNotice(line);
  return false;
}

void Run::loop() {
  const long frameLimit = options_.frames;
  long frames = 0;
  SlowFrames slow;
  const int testFrameDelayMs = testFrameDelay();
  bool running = true;
  while (running) {
    const std::int64_t frameStart = ReloadOnSave::nowMs();
    slow.begin(frameStart);
    if (capture_) {
      capture_->setFrameClock();                                 // 1. clock of the capture
    } else {
      system_.updateClock();                                     // 1. clock follows the music
    }
    democore::SyncManager::instance().updateBeats(system_.timer().time());  // 2. beats at the new time
    platform::setWindowTitle(system_.devMode() ? developerTitle(system_) : kWindowTitle);  // 3. title
    running = capture_ ? capture_->keepRunning() : production_.isRunning();  // 4. end test
    int quitCode = 0;
    const bool quitMessage = takeFrameMessages(system_.window(), &quitCode);  // 5. last frame's key edges end,
    if (quitMessage) {                                           //    every pending window message
      running = false;
      exitCode_ = quitCode;
    }
    // An Escape that just arrived ends the run with this frame, not the
    // next: at a frame rate of one a second that is a second sooner.
    if (running && !capture_) running = production_.isRunning();
    if (const int signal = platform::StopSignals::caught(); signal != 0 && !capture_ && keepsSyncEdits()) {
      if (running) logEntry("stopped by ", platform::StopSignals::name(signal), ": quitting");
      running = false;
      exitCode_ = 128 + signal;
    } else if (!running && !mayQuit(quitMessage)) {
      running = true;
    }
    DebugOverlay::instance().clear();                            // 6. debug text emptied
    if (!capture_) system_.handleKeys(system_.window(), gui_, &production_);  // 7. developer keys
    if (saves_) saves_->poll(ReloadOnSave::nowMs());             //    and saved files
    const democore::Frame frame = handFrameDown(system_);        //    this frame's facts go down
    slow.mark("the keys and reloads");
    production_.update(frame);                                   // 8. fixed ticks
    slow.mark("the scenes' ticks");
    RenderStats::instance().reset();                             // 9. counters
    demogui::pollInput();                                        // 10. GUI input
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], 1.0f);  // 11. clear
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    production_.draw(frame);                                     // 12. scenes
    slow.mark(demo_ && !demo_->slowestDraw().empty() ? "drawing the scenes (the slowest: " + demo_->slowestDraw() + ")"
                                                     : std::string("drawing the scenes"));
    if (capture_) capture_->grabFrame();                         //     the picture, without GUI or debug text
    if (system_.guiShown()) gui_.draw();                         // 13. GUI
    if (system_.guiShown()) slow.mark("drawing the GUI");
    if (saves_) saves_->frameDone(DebugOverlay::instance(), ReloadOnSave::nowMs());  //     what reloads reported
    if (demo_ && system_.devMode()) {
      for (const std::string& line : demo_->notices()) DebugOverlay::instance().addLine(line);
    }
    if (keepsSyncEdits()) {
      for (const std::string& line : gui_.syncEditor().notices()) DebugOverlay::instance().addLine(line);
    }
    if (system_.devMode()) slow.show(DebugOverlay::instance());
    DebugOverlay::instance().draw(system_.guiShown());           // 14. debug text
#ifdef LH_CHECK_GL_EVERY_FRAME
    checkFrameForGLErrors(frames);                               //     test builds: no error may pass unseen
#endif
    platform::swapBuffers();                                     // 15. show it
    slow.mark("showing the frame");
    if (testFrameDelayMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(testFrameDelayMs));
      slow.mark("the test's pause after the frame");
    }
    slow.frameDone(ReloadOnSave::nowMs() - frameStart);
    ++frames;
    if (frameLimit > 0 && frames >= frameLimit) running = false;
  }                                                              // 16. again while running
}

void Run::end() {
  if (demo_) demo_->setReloadListener(nullptr);
  // Sync edits of the music view not saved are kept beside the script.
  if (keepsSyncEdits()) {
    gui_.syncEditor().saveUnsavedCopy(&programGuiHost(demo_));
    stopSignals_.restore();
  }
  saves_.reset();
  if (capture_ && !captureError_.empty()) capture_.reset();
  if (capture_) exitCode_ = capture_->end();

  production_.stop();
  TextureManager::instance().dumpUnusedImages();
  ShaderManager::instance().dumpUnusedShaders();
}

}  // namespace

int runProduction(const CommandLine& options) {
  DemoSystem& system = DemoSystem::instance();
  platform::setUnattended(options.noDialog || !platform::videoAvailable());

  // A capture that could not write its output ends before anything loads.
  std::unique_ptr<Capture> capture;
  if (!options.capturePath.empty()) {
    capture = std::make_unique<Capture>(options);
    std::string reason;
    if (!capture->preflight(reason)) return Capture::refuse(reason);
  }
  system.init();

  // Script, dialog, window and music; the window closes after the
  // production is deleted.
  Startup startup;
  std::unique_ptr<Production> production = makeProduction(options, system);
  int exitCode = 0;
  if (production->open(startup)) {
    Run run(options, system, programGui(), *production, std::move(capture));
    if (run.begin()) run.loop();
    run.end();
    exitCode = run.exitCode();
  } else if (!system.window().isOpen() && startup.settings() && startup.settings()->ok) {
    // The user confirmed the dialog but no window could be opened: the demo
    // could show nothing, which is a failure, not a normal end.
    exitCode = 1;
  }

  production.reset();
  startup.close();
  return exitCode;
}
