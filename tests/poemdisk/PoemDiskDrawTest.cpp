// The poem disk's screens on a real OpenGL window (xvfb-run): each screen,
// once faded in, puts its text on the picture, read back from the frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "PoemDiskTestSupport.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/FontManager.h"
#include "render/TextureManager.h"
#include "base/Keys.h"
#include "poemdisk/PoetryDisk.h"
#include "app/DemoSystem.h"
#include "support/TestWindow.h"

namespace {

namespace fs = std::filesystem;
using poemdisk::PoetryDisk;

// The disk with a jukebox that plays nothing; the window is the test's.
class DrawnDisk : public PoetryDisk {
 public:
  // The jukebox writes to a recording output, so nothing is played. The font and texture
  // singletons are handed in, so draw uses the ones SetUp fills.
  explicit DrawnDisk(const std::string& script)
      : PoetryDisk(democore::kPoemDiskProduction, script,
                   std::make_unique<poemdisk::Jukebox>(
                       std::make_unique<RecordingSongOutput>(std::make_shared<SongOutputRecord>()))) {
    useDrawResources(FontManager::instance(), TextureManager::instance());
  }
};

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class PoemDiskDraw : public ::testing::Test {
 protected:
  // Font and page image are copied into the temporary folder because the managers load the
  // relative data paths written here, and the disk script lists one poem. Textures are loaded and
  // uploaded before the font naming testi_0.png is added, and one update runs before any test
  // step.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const fs::path source = fs::path(LH_SOURCE_DIR) / "data";
    for (const char* file : {"graphics/testi_0.png", "fonts/testi.fnt"})
      folder.write(std::string("data/") + file, readWhole(source / file));
    folder.write("disk.txt", "poem\n{\n  title = Three Lines\n  filename = three.txt\n}\n");
    folder.write("data/poems/three.txt", "the first line of it\nthe second line\nand the third\n");

    ASSERT_TRUE(openTestWindow(kWidth, kHeight)) << "these tests need a display: run them under xvfb-run";
    TextureManager::instance().clear();
    TextureManager::instance().startFBOManager();
    TextureManager::instance().loadImages();
    TextureManager::instance().uploadTextures();
    FontManager::instance().clearFonts();
    FontManager::instance().addFont("debugfont", "data/fonts/testi.fnt", "testi_0.png");
    clearKeys();
    disk = std::make_unique<DrawnDisk>("disk.txt");
    disk->update(democore::Frame{});
  }
  // The disk goes first, before the managers and DemoSystem it draws with are cleared, and keys
  // are cleared so no press carries into the next test.
  void TearDown() override {
    disk.reset();
    clearKeys();
    FontManager::instance().clearFonts();
    TextureManager::instance().clear();
    DemoSystem::instance().reset();
  }

  static std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The fake clock advances 16 ms per update, so a time that is no multiple of 16 rounds up: 600
  // gives 38 updates, 608 ms.
  void run(int ms) {
    for (int t = 0; t < ms; t += 16) {
      clock.now += 16;
      disk->update(democore::Frame{});
    }
  }
  // The key is down for exactly one handleKeys call.
  void press(int vk) {
    pressKey(vk);
    disk->handleKeys(engineKeys());
    releaseKey(vk);
  }
  // Draws a frame as the main loop does and counts the pixels that are not
  // (nearly) black.
  int litPixels() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    disk->draw(democore::Frame{});
    glFinish();
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    // Alignment 1 keeps rows tightly packed, matching a buffer of exactly width × height × 3
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    // A pixel counts as lit when any channel is above 40 of 255.
    for (size_t i = 0; i < pixels.size(); i += 3)
      if (pixels[i] > 40 || pixels[i + 1] > 40 || pixels[i + 2] > 40) ++lit;
    return lit;
  }

  QuietLog quiet;
  TempWorkFolder folder{"lh-poemdraw"};
  FakeClock clock{50000};
  std::unique_ptr<DrawnDisk> disk;
};

// Each step presses its key, waits its settle time, then needs the expected screen and more than
// 150 lit pixels. The steps run in order, so each starts on the screen the one before left.
TEST_F(PoemDiskDraw, EveryScreenPutsItsTextOnThePicture) {
  struct Step {
    const char* screen;
    int key;  // pressed on the way there, 0 for none
    int expectedScreen;
    int settleMs;  // the change, the fade-in and the poem's flight in
  } steps[] = {
      {"intro", 0, PoetryDisk::kIntro, 600},
      {"list", vk::Escape, PoetryDisk::kList, 1200},
      {"poem", '1', PoetryDisk::kPoem, 2000},
      {"list again", vk::Escape, PoetryDisk::kList, 1200},
      {"credits", 'C', PoetryDisk::kCredits, 1200},
  };
  for (const Step& s : steps) {
    if (s.key) press(s.key);
    run(s.settleMs);
    ASSERT_EQ(disk->screen(), s.expectedScreen) << s.screen;
    EXPECT_GT(litPixels(), 150) << s.screen << " is blank";
  }
}

}  // namespace
