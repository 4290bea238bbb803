#include "app/MainLoop.h"

#include <cstdio>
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
#include "gui/SyncEditInput.h"
#include "math/Random.h"
#include "platform/Platform.h"
#include "poemdisk/PoetryDisk.h"
#include "app/EngineScriptSinks.h"
#include "scenes/Mordvale.h"
#include "scenes/Title.h"
#include "app/Capture.h"
#include "app/DemoGuiHost.h"
#include "app/ReloadOnSave.h"
#include "render/DebugOverlay.h"
#include "app/DemoSystem.h"
#include "app/CommandLine.h"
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
  text << "time = " << system.time() << " fps = " << system.fps();
  return text.str();
}

#ifdef LH_CHECK_GL_EVERY_FRAME
// Every error flag still set after a frame is drawn, logged under the
// frame's number. GL keeps one flag per kind, so a few calls empty the queue;
// the cap guards against a context that keeps reporting (a lost context).
void checkFrameForGLErrors(DemoSystem& system, long frame) {
  const std::string label = "after frame " + std::to_string(frame);
  for (int i = 0; i < 8 && system.checkGLError(label); ++i) {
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
bool startIsBeforeEnd(const democore::Demo& demo) {
  const int startMs = commandLine().startMs;
  if (startMs <= 0 || demo.endTime() <= 0 || startMs < demo.endTime()) return true;
  const std::string reason = "--start " + std::to_string(startMs) + " is not before the production's end (" +
                             std::to_string(demo.endTime()) + " ms)";
  std::fprintf(stderr, "lumenhaven: %s\n", reason.c_str());
  logEntry(reason);
  return false;
}

// The facts of this frame, read once the developer keys may have moved the
// clock; the sync manager's readings follow the same time as the scenes.
democore::Frame handFrameDown(const DemoSystem& system) {
  const democore::Frame frame = system.frame();
  democore::SyncManager::instance().setTime(frame.time);
  return frame;
}

// Loads the graphics resources, fonts and scenes, then starts the production.
void startUp(democore::Demo& demo) {
  TextureManager::instance().startFBOManager();
  TextureManager::instance().loadImages();
  MeshManager::instance().loadMeshes();
  registerFonts();
  demomath::seedRandom(commandLine().capturePath.empty() ? platform::timeMs() : kCaptureSeed);
  demogui::startGUI(programGuiHost(&demo));
  demo.addScene("title", new Title());
  demo.addScene("mordvale", new Mordvale());
  if (commandLine().sharp) Capture::sizeTargetsForOutput(commandLine().modeWidth, commandLine().modeHeight);
  TextureManager::instance().uploadTextures();
  ShaderManager::instance().loadShaders();
  demo.initScenes();
  demo.start();
  const int startMs = commandLine().startMs;
  if (startMs > 0) DemoSystem::instance().seekRelative(startMs);
}

// The poem disk draws only text: the pictures (for the font pages), the
// fonts and the GUI; it has no scenes, meshes or shaders.
void startUpPoemDisk(poemdisk::PoetryDisk& disk) {
  TextureManager::instance().startFBOManager();
  TextureManager::instance().loadImages();
  registerFonts();
  demomath::seedRandom(platform::timeMs());
  demogui::startGUI(programGuiHost(&disk));
  TextureManager::instance().uploadTextures();
  disk.initScenes();
  disk.start();
}

}  // namespace

int runProduction() {
  DemoSystem& system = DemoSystem::instance();
  platform::setUnattended(commandLine().noDialog || !platform::videoAvailable());

  // A capture that could not write its output ends before anything loads.
  std::unique_ptr<Capture> capture;
  if (!commandLine().capturePath.empty()) {
    capture = std::make_unique<Capture>(commandLine());
    std::string reason;
    if (!capture->preflight(reason)) return Capture::refuse(reason);
  }
  system.init();

  // Script, dialog, window and music; the window closes after the
  // production is deleted.
  Startup startup;
  democore::Demo* demo = nullptr;
  poemdisk::PoetryDisk* disk = nullptr;
  democore::DemoContext* production = nullptr;
  if (commandLine().poemdisk) {
    disk = new poemdisk::PoetryDisk(3, commandLine().poemdiskScript, &engineResourceSink());
    production = disk;
    startup.open(*disk);
  } else {
    demo = new democore::Demo(1, "data/script.txt");
    production = demo;
    startup.open(*demo);
  }
  const StartupSettings* settings = startup.settings();
  int exitCode = 0;

  if (production->isInitialised()) {
    if (demo) {
      startUp(*demo);
    } else {
      startUpPoemDisk(*disk);
    }

    // A capture drives the clock itself: frame k at start + k * 1000 / fps.
    // One that cannot open its output draws no frame.
    bool running = true;
    std::string captureError;
    if (capture && !capture->begin(*demo, captureError)) {
      exitCode = Capture::refuse(captureError);
      running = false;
    } else if (!capture && demo && !startIsBeforeEnd(*demo)) {
      exitCode = 2;
      running = false;
    } else if (capture) {
      // The updates before the first frame, as the loop's steps 1, 2 and 8
      // run them, without drawing.
      capture->preRoll([&](int time) {
        system.timer().seek(time);
        democore::SyncManager::instance().setTime(system.time());
        democore::SyncManager::instance().updateBeats();
        demo->update(handFrameDown(system));
      });
    }

    // Developer mode: files saved in an editor are reloaded, and what the
    // reloads report is shown in the debug text. Nothing of it otherwise.
    std::unique_ptr<ReloadOnSave> saves;
    if (running && demo && !capture && system.devMode) {
      saves = std::make_unique<ReloadOnSave>(demo, WatchedPaths::of(demo->scriptPath()));
      demo->setReloadListener([&saves] { saves->report().begin(); });
    }

    // The frame loop: one pass per frame, in this order, at least once.
    const long frameLimit = commandLine().frames;
    long frames = 0;
    platform::Message message;
    while (running) {
      if (capture) {
        capture->setFrameClock();                                // 1. clock of the capture
      } else {
        system.updateClock();                                    // 1. clock follows the music
      }
      democore::SyncManager::instance().setTime(system.time());  // 2. beats at the new time
      democore::SyncManager::instance().updateBeats();
      system.setWindowTitle(system.devMode ? developerTitle(system) : kWindowTitle);  // 3. title
      running = capture ? capture->keepRunning() : production->isRunning();  // 4. end test
      if (system.window().dispatchFrameMessage(message) &&       // 5. last frame's key edges end,
          message.type == platform::MessageType::Quit) {         //    one window message
        running = false;
        exitCode = message.code;
      }
      DebugOverlay::instance().clear();                          // 6. debug text emptied
      if (!capture) system.handleKeys(production);               // 7. developer keys
      if (saves && system.devMode) saves->poll(ReloadOnSave::nowMs());  //    and saved files
      const democore::Frame frame = handFrameDown(system);       //    this frame's facts go down
      production->update(frame);                                 // 8. fixed ticks
      RenderStats::instance().reset();                           // 9. counters
      demogui::pollInput();                                      // 10. GUI input
      glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], 1.0f);  // 11. clear
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      production->draw(frame);                                   // 12. scenes
      if (capture) capture->grabFrame();                         //     the picture, without GUI or debug text
      if (system.guiShown) demogui::GUIManager::instance().draw();  // 13. GUI
      if (saves) saves->frameDone(DebugOverlay::instance(), ReloadOnSave::nowMs());  //     what reloads reported
      DebugOverlay::instance().draw(system.guiShown);            // 14. debug text
#ifdef LH_CHECK_GL_EVERY_FRAME
      checkFrameForGLErrors(system, frames);                     //     test builds: no error may pass unseen
#endif
      system.swapBuffers();                                      // 15. show it
      ++frames;
      if (frameLimit > 0 && frames >= frameLimit) running = false;
    }                                                            // 16. again while running
    if (demo) demo->setReloadListener(nullptr);
    // Sync edits of the music view not saved are kept beside the script.
    if (demo && !capture && system.devMode) demogui::syncEditor().saveUnsavedCopy(&programGuiHost(demo));
    saves.reset();
    if (capture && !captureError.empty()) capture.reset();
    if (capture) exitCode = capture->end();

    production->stop();
    TextureManager::instance().dumpUnusedImages();
    ShaderManager::instance().dumpUnusedShaders();
  } else if (!system.window().isOpen() && settings && settings->ok) {
    // The user confirmed the dialog but no window could be opened: the demo
    // could show nothing, which is a failure, not a normal end.
    exitCode = 1;
  }

  delete production;
  startup.close();
  return exitCode;
}
