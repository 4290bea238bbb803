#pragma once
// PoetryDisk: the engine's second production (kPoemDiskProduction), an
// interactive collection of poems. After an intro screen the reader sees a
// numbered list of the poems, opens one with a digit key, scrolls through
// it, goes back with Escape, and changes the background music with the
// letter keys.
//
// Screens: 1 intro, 2 poem list, 3 poem view, 4 credits. Every screen fades
// in over 500 ms from its start; a change of screen fades the old one out
// over 500 ms, and the new one starts with its screen time at 0. The intro
// moves on by itself after 3 s.
//
// Time comes from the system millisecond clock, not the demo clock: the
// demo's music never starts here. The poem views tick at a fixed 10 ms.
// The keys come with handleKeys, handed down by the host every frame.
//
// The script's songinfo and poem blocks arrive through PoemReceiver; its
// resource blocks go to the resource sink the disk is created with.
//
// Construction only sets the disk up. The host's start-up then reads the
// script (readScript), opens the window and starts the jukebox on the first
// song (startJukebox); the disk asks the host for nothing.

#include <memory>
#include <string>
#include <vector>

#include "sync/DemoContext.h"
#include "poemdisk/Jukebox.h"
#include "poemdisk/PoemView.h"
#include "script/PoemRecords.h"
#include "script/ScriptSinks.h"

class FontManager;
class TextureManager;

namespace poemdisk {

// A poem of the disk: the record as the script read it, and its view.
struct PoemPage {
  explicit PoemPage(const Poem& record) : poem(record), view(&poem) {}
  PoemPage(const PoemPage&) = delete;
  PoemPage& operator=(const PoemPage&) = delete;

  Poem poem;
  PoemView view;
};

class PoetryDisk : public democore::DemoContext, public PoemReceiver {
 public:
  enum Screen { kIntro = 1, kList = 2, kPoem = 3, kCredits = 4 };
  static constexpr int kFadeMs = 500;
  static constexpr int kIntroMs = 3000;
  static constexpr int kTickMs = 10;

  // Plays the jukebox through OpenAL Soft; nothing is read or started yet.
  // The script's texture, rendertarget, mesh and material blocks go to
  // `resources`, which must outlive the disk (the reload key reads the
  // script again).
  PoetryDisk(democore::ProductionType type, const std::string& scriptPath, ResourceSink* resources);
  ~PoetryDisk() override;

  void handleKeys(const democore::KeyState& keys) override;
  bool isInitialised() override { return initialised_; }
  // Set by the host's start-up once the window is open.
  void setInitialised(bool initialised) { initialised_ = initialised; }
  // The tables the disk draws its text from (the font "debugfont" and its
  // page texture), handed by the host at start-up; until then nothing is
  // drawn but the background.
  void useDrawResources(FontManager& fonts, TextureManager& textures) {
    fonts_ = &fonts;
    textures_ = &textures;
  }
  bool isRunning() override { return running_; }
  void initScenes() override {}
  void start() override {}
  void stop() override {}
  void update(const democore::Frame& frame) override;
  void draw(const democore::Frame& frame) override;

  // Forgets the poems and reads the script again.
  void readScript();
  // The intro screen, the jukebox opened and the first song asked for.
  void startJukebox();

  void addPoem(const Poem& poem) override;
  void addSongInfo(const SongInfo& song) override;
  void switchToPoem(int index);
  void requestScreen(int screen);

  int screen() const { return screen_; }
  int targetScreen() const { return targetScreen_; }
  int screenTime() const { return screenTime_; }
  float fadeIn() const { return fadeIn_; }
  float fadeOut() const { return fadeOut_; }
  const std::vector<std::unique_ptr<PoemPage>>& poems() const { return poems_; }
  PoemPage* currentPoem() const { return currentPoem_; }
  Jukebox& jukebox() { return *jukebox_; }

 protected:
  // For tests: reads the script and starts the jukebox given, but asks for
  // no settings and opens no window.
  PoetryDisk(democore::ProductionType type, const std::string& scriptPath, std::unique_ptr<Jukebox> jukebox,
             ResourceSink* resources = nullptr);

 private:
  void reload();
  void drawIntro();
  void drawList();
  void drawCredits();

  std::unique_ptr<Jukebox> jukebox_;
  std::string scriptPath_;
  ResourceSink* resources_ = nullptr;
  FontManager* fonts_ = nullptr;
  TextureManager* textures_ = nullptr;
  bool initialised_ = false;
  bool firstUpdate_ = true;
  bool running_ = true;
  unsigned lastTime_ = 0;
  int screenTime_ = 0;
  int transitionTime_ = 0;
  int screen_ = kIntro;
  int targetScreen_ = kIntro;
  float fadeOut_ = 1.0f;
  float fadeIn_ = 0.0f;
  std::vector<std::unique_ptr<PoemPage>> poems_;
  PoemPage* currentPoem_ = nullptr;
  int currentIndex_ = -1;  // no poem asked for yet
  int tickAccumulator_ = 0;
};

}  // namespace poemdisk
