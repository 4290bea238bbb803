// The poem disk's state machine on a fake clock, without GL: the intro and
// its change to the list, screen times and fades, the keys of each screen,
// scrolling, song changes and script reloads.

#include <gtest/gtest.h>

#include <algorithm>

#include "PoemDiskTestSupport.h"
#include "support/WindowKeys.h"
#include "base/Keys.h"
#include "poemdisk/PoetryDisk.h"

namespace {

using poemdisk::PoetryDisk;

// Builds the disk for the poem disk production with a jukebox whose output writes into the given
// record, so every song call the disk causes is visible to the test.
class TestDisk : public PoetryDisk {
 public:
  TestDisk(const std::string& script, std::shared_ptr<SongOutputRecord> record)
      : PoetryDisk(democore::kPoemDiskProduction, script,
                   std::make_unique<poemdisk::Jukebox>(std::make_unique<RecordingSongOutput>(std::move(record)))) {}
};

// Three songs and two poems; the first poem styles "light" twice, alpha then z, so a test can see
// which line survives, and gives "dark" a colour.
const char* const kScript =
    "songinfo\n{\n  title = Song A\n  filename = a.ogg\n  composer = x\n}\n"
    "songinfo\n{\n  title = Song B\n  filename = b.ogg\n  composer = x\n}\n"
    "songinfo\n{\n  title = Song C\n  filename = c.ogg\n  composer = x\n}\n"
    "poem\n{\n  title = Twelve Lines\n  filename = twelve.txt\n"
    "  word light alpha 0.5\n  word light z 2\n  word dark color 0.2 0.3 0.4\n}\n"
    "poem\n{\n  title = Three Lines\n  filename = three.txt\n}\n";

// Its text file is never written, so when appended to the script it gives a poem whose text cannot
// be read.
const char* const kThirdPoem = "poem\n{\n  title = Lost\n  filename = missing.txt\n}\n";

class PoetryDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clearKeys();
    // Every file is written before the disk is built, because its constructor reads the script and
    // the poem texts and loads the first song's bytes.
    folder.write("disk.txt", kScript);
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "the light and the dark " + std::to_string(i) + "\n";
    folder.write("data/poems/twelve.txt", twelve);
    folder.write("data/poems/three.txt", "one\ntwo\nthree\n");
    folder.write("data/audio/a.ogg", "bytes of a");
    folder.write("data/audio/b.ogg", "bytes of b");
    folder.write("data/audio/c.ogg", "bytes of c");
    disk = std::make_unique<TestDisk>("disk.txt", record);
    disk->update(democore::Frame{});  // the first update starts the clock
  }
  void TearDown() override {
    disk.reset();
    clearKeys();
  }

  // Frames of `frameMs` until `ms` have passed.
  void run(int ms, int frameMs = 16) {
    // Runs whole frames until at least ms have passed, so time can overshoot: run(600) with 16 ms
    // frames is 38 frames, 608 ms.
    for (int t = 0; t < ms; t += frameMs) frame(frameMs);
  }
  void frame(int ms) {
    clock.now += static_cast<uint32_t>(ms);
    disk->update(democore::Frame{});
  }
  void press(int vk) {
    // The press edge lasts only through this one handleKeys call; releaseKey dispatches another
    // frame, so later calls see neither the edge nor a held key.
    pressKey(vk);
    disk->handleKeys(engineKeys());
    releaseKey(vk);
  }
  // Escape on the intro, then the change: the list is shown.
  void toList() {
    press(vk::Escape);
    run(600);
    ASSERT_EQ(disk->screen(), PoetryDisk::kList);
  }
  void toPoem(int key) {
    toList();
    press(key);
    run(600);
    ASSERT_EQ(disk->screen(), PoetryDisk::kPoem);
  }

  TempWorkFolder folder{"lh-poemdisk"};
  FakeClock clock{50000};
  CapturedLog log;
  // Shared with every disk a test builds, so loads and calls accumulate when SetUp runs again or a
  // disk is made anew.
  std::shared_ptr<SongOutputRecord> record = std::make_shared<SongOutputRecord>();
  std::unique_ptr<TestDisk> disk;
};

TEST_F(PoetryDiskTest, ConstructionReadsTheScriptAndStartsTheFirstSong) {
  const std::string text = log.text();
  ASSERT_NE(text.find("initializing poem disk\n"), std::string::npos) << text;
  EXPECT_LT(text.find("initializing poem disk\n"), text.find("loading script disk.txt")) << text;
  EXPECT_TRUE(log.contains("adding song info 0 Song A to poetry disk\n"));
  EXPECT_TRUE(log.contains("adding song info 2 Song C to poetry disk\n"));
  EXPECT_TRUE(log.contains("reading text data\\poems\\twelve.txt\n"));
  EXPECT_TRUE(log.contains("requesting song Song A with filename a.ogg\n"));
  ASSERT_EQ(disk->poems().size(), 2u);
  EXPECT_EQ(disk->poems()[0]->poem.lines.size(), 12u);
  EXPECT_EQ(disk->screen(), PoetryDisk::kIntro);
  EXPECT_EQ(record->loadedBytes, std::vector<std::string>{"bytes of a"});
  EXPECT_EQ(disk->jukebox().state(), poemdisk::Jukebox::kPlaying);
  EXPECT_TRUE(disk->isRunning());
}

TEST_F(PoetryDiskTest, IntroLastsThreeSecondsThenFadesToTheListInHalfASecond) {
  int requestedAt = -1, shownAt = -1, elapsed = 0;
  float lowestFadeOut = 1.0f;
  // Steps 16 ms frames, noting the first frame whose target is the list and the first whose shown
  // screen is the list.
  while (shownAt < 0 && elapsed < 10000) {
    const int screenTimeBefore = disk->screenTime();
    frame(16);
    elapsed += 16;
    if (requestedAt < 0 && disk->targetScreen() == PoetryDisk::kList) {
      requestedAt = elapsed;
      // The request comes on the first frame whose screen time reaches 3000; before that frame the
      // screen time was below 3000.
      EXPECT_GE(disk->screenTime(), 3000);
      EXPECT_LT(screenTimeBefore, 3000);
      EXPECT_EQ(disk->screen(), PoetryDisk::kIntro);
    }
    // While the intro still shows after the request, the smallest fadeOut seen shows that it has
    // faded nearly to 0.
    if (requestedAt >= 0 && disk->screen() == PoetryDisk::kIntro) lowestFadeOut = std::min(lowestFadeOut, disk->fadeOut());
    if (disk->screen() == PoetryDisk::kList) {
      shownAt = elapsed;
      EXPECT_EQ(disk->screenTime(), 0);
    }
  }
  ASSERT_GE(requestedAt, 3000);
  EXPECT_LT(requestedAt, 3000 + 16 + 16);
  // The change takes a little over 500 ms: it completes on the first frame
  // whose transition time passes 500.
  EXPECT_GT(shownAt - requestedAt, 500);
  EXPECT_LE(shownAt - requestedAt, 500 + 16 + 16);
  EXPECT_LT(lowestFadeOut, 0.1f);
  EXPECT_GE(lowestFadeOut, 0.0f);

  // The list fades in over its first 500 ms.
  run(256);
  // Sixteen frames make 256 ms, so fadeIn should be near 256 / 500 = 0.51, inside 0.04 of 0.5.
  EXPECT_NEAR(disk->fadeIn(), 0.5f, 0.04f);
  EXPECT_FLOAT_EQ(disk->fadeOut(), 1.0f);
  run(400);
  EXPECT_FLOAT_EQ(disk->fadeIn(), 1.0f);
}

TEST_F(PoetryDiskTest, EscapeSkipsTheIntro) {
  run(100);
  press(vk::Escape);
  EXPECT_EQ(disk->targetScreen(), PoetryDisk::kList);
  run(600);
  EXPECT_EQ(disk->screen(), PoetryDisk::kList);
}

TEST_F(PoetryDiskTest, CreditsWithCAndBackWithEscapeEachStartingAtScreenTimeZero) {
  // C on the list requests the credits, Escape on the credits requests the list again, and each
  // arrival resets the screen time to 0.
  toList();
  run(1000);
  press('C');
  EXPECT_EQ(disk->targetScreen(), PoetryDisk::kCredits);
  while (disk->screen() != PoetryDisk::kCredits) frame(16);
  EXPECT_EQ(disk->screenTime(), 0);
  run(320);
  EXPECT_GE(disk->screenTime(), 300);
  press(vk::Escape);
  while (disk->screen() != PoetryDisk::kList) frame(16);
  EXPECT_EQ(disk->screenTime(), 0);
  EXPECT_TRUE(disk->isRunning());
}

TEST_F(PoetryDiskTest, ARequestDuringAChangeIsIgnored) {
  toList();
  press('C');
  run(100);
  // run(100) is 112 ms into the 500 ms change, so this request arrives mid-change and the target
  // stays the credits.
  disk->requestScreen(PoetryDisk::kIntro);
  EXPECT_EQ(disk->targetScreen(), PoetryDisk::kCredits);
  run(600);
  EXPECT_EQ(disk->screen(), PoetryDisk::kCredits);
}

TEST_F(PoetryDiskTest, DigitsOpenTheirPoemAndNumbersWithoutAPoemChangeNothing) {
  struct Case {
    int key;
    const char* title;  // null: no such poem
  };
  const Case cases[] = {{'1', "Twelve Lines"}, {'2', "Three Lines"}, {'3', nullptr}, {'0', nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    // Each case calls SetUp again, which replaces the previous disk with a fresh one; the log is
    // cleared after toList so only the digit's messages count.
    SetUp();
    toList();
    log.clear();
    press(c.key);
    if (c.title) {
      EXPECT_TRUE(log.contains(std::string("switching to poem ") + c.title + "\n")) << log.text();
      EXPECT_EQ(disk->targetScreen(), PoetryDisk::kPoem);
      ASSERT_NE(disk->currentPoem(), nullptr);
      EXPECT_EQ(disk->currentPoem()->poem.title, c.title);
      EXPECT_TRUE(disk->currentPoem()->view.fadingIn());
    } else {
      EXPECT_FALSE(log.contains("switching to poem")) << log.text();
      EXPECT_EQ(disk->targetScreen(), PoetryDisk::kList);
      run(600);
      EXPECT_EQ(disk->screen(), PoetryDisk::kList);
    }
  }
}

TEST_F(PoetryDiskTest, EscapeOnTheListEndsTheRun) {
  toList();
  press(vk::Escape);
  EXPECT_FALSE(disk->isRunning());
}

TEST_F(PoetryDiskTest, EscapeOnAPoemFliesOutAndReturnsToTheList) {
  toPoem('1');
  // The page is kept before Escape so its view can be checked for the fly-out right after the key,
  // before the change completes.
  poemdisk::PoemPage* page = disk->currentPoem();
  ASSERT_NE(page, nullptr);
  press(vk::Escape);
  EXPECT_TRUE(page->view.fadingOut());
  EXPECT_EQ(disk->targetScreen(), PoetryDisk::kList);
  run(600);
  EXPECT_EQ(disk->screen(), PoetryDisk::kList);
  EXPECT_EQ(disk->currentPoem(), nullptr);
  EXPECT_TRUE(disk->isRunning());
}

TEST_F(PoetryDiskTest, ScrollKeysStopAtTheTopAndAtAQuarterUnitPerLine) {
  toPoem('1');  // twelve lines: the bottom is -3
  const poemdisk::PoemView& view = disk->currentPoem()->view;
  struct Step {
    int key;
    int times;
    float target;
  };
  // Each step goes on from where the last one left off: PageDown from 0 clamps at -3, PageUp
  // returns to 0, two Spaces reach -3, Backspace brings 0, and two PageUps stay at 0.
  const Step steps[] = {
      {vk::PageDown, 1, -3.0f}, {vk::PageUp, 1, 0.0f},    {vk::Space, 2, -3.0f},
      {vk::Backspace, 1, 0.0f}, {vk::PageUp, 2, 0.0f},
  };
  for (const Step& s : steps) {
    for (int i = 0; i < s.times; ++i) {
      press(s.key);
      run(1500);  // the eased position arrives
    }
    EXPECT_FLOAT_EQ(view.scrollTarget(), s.target) << s.key;
  }
}

TEST_F(PoetryDiskTest, HeldArrowsScrollEveryFrame) {
  toPoem('1');
  const poemdisk::PoemView& view = disk->currentPoem()->view;
  pressKey(vk::Down);
  // The first handleKeys sees the press edge and scrolls half a unit, as a single press does.
  disk->handleKeys(engineKeys());
  EXPECT_FLOAT_EQ(view.scrollTarget(), -0.5f);
  // Held: the next frame ends the pressed edge, the key stays down.
  dispatchFrame();
  // Two hundred frames with the key held scroll on each call, far past twelve lines, so the target
  // ends clamped at -3.
  for (int i = 0; i < 200; ++i) {
    disk->handleKeys(engineKeys());
    frame(16);
  }
  releaseKey(vk::Down);
  EXPECT_FLOAT_EQ(view.scrollTarget(), -3.0f);
  pressKey(vk::Up);
  for (int i = 0; i < 200; ++i) {
    disk->handleKeys(engineKeys());
    frame(16);
  }
  releaseKey(vk::Up);
  EXPECT_FLOAT_EQ(view.scrollTarget(), 0.0f);
}

TEST_F(PoetryDiskTest, AKeyHeldForManyFramesActsOnce) {
  // A poem long enough for three pages (-6 each, the bottom at -15).
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "line " + std::to_string(i) + "\n";
  // The text is changed before the F1 press below rereads the script and its poems, so poem 1 then
  // has sixty lines.
  folder.write("data/poems/twelve.txt", sixty);
  disk->handleKeys(engineKeys());  // (no key yet)
  pressKey(vk::F1);    // the longer text is read
  disk->handleKeys(engineKeys());
  releaseKey(vk::F1);
  toPoem('1');

  struct Case {
    int key;
    float scrollTarget;
    int scriptReads;
  } cases[] = {
      {vk::PageDown, -6.0f, 0},
      {vk::F1, 0.0f, 1},  // the poem read again starts at the top
  };
  const auto scriptReads = [&] {
    const std::string text = log.text();
    int n = 0;
    for (size_t at = text.find("loading script disk.txt"); at != std::string::npos;
         at = text.find("loading script disk.txt", at + 1))
      ++n;
    return n;
  };
  for (const Case& c : cases) {
    const int readsBefore = scriptReads();
    // Pressed once and held, with the mouse still: no further message.
    pressKey(c.key);
    // Ten frames are held, with a frame dispatched after each: only the first handleKeys sees the
    // press edge, so PageDown moves one page to -6 rather than to the bottom at -15, and F1 reads
    // the script once.
    for (int i = 0; i < 10; ++i) {
      disk->handleKeys(engineKeys());
      frame(16);
      dispatchFrame();
    }
    releaseKey(c.key);
    EXPECT_FLOAT_EQ(disk->currentPoem()->view.scrollTarget(), c.scrollTarget) << c.key;
    EXPECT_EQ(scriptReads() - readsBefore, c.scriptReads) << c.key;
  }
}

TEST_F(PoetryDiskTest, LettersChangeTheSongOnAnyScreenEvenDuringAChange) {
  // run(3100) is 194 frames, 3104 ms: past the 3000 ms intro and inside the change to the list.
  run(3100);  // the change from the intro to the list is under way
  ASSERT_NE(disk->targetScreen(), disk->screen());
  press('B');
  EXPECT_EQ(record->loadedBytes.back(), "bytes of b");
  EXPECT_TRUE(log.contains("requesting song Song B with filename b.ogg\n"));

  log.clear();
  // Song letters count from A, so D asks for index 3; that is logged as invalid and the last song,
  // C, is loaded.
  press('D');  // three songs: D is past the end
  EXPECT_EQ(record->loadedBytes.back(), "bytes of c");
  EXPECT_TRUE(log.contains("trying to request a song with invalid index 3\n"));
  // The playing song stopped before each new one.
  EXPECT_EQ(std::count(record->calls.begin(), record->calls.end(), "stop"), 2);
}

TEST_F(PoetryDiskTest, AWordKeepsOnlyItsLastStyleLine) {
  const poemdisk::PoemView& view = disk->poems()[0]->view;
  // The later z line for "light" leaves alpha at 1.0: a style line replaces the word's whole
  // style, not one field of it.
  const WordStyle& light = view.styleOf("light");
  EXPECT_FLOAT_EQ(light.alpha, 1.0f);  // the earlier alpha line is discarded
  EXPECT_FLOAT_EQ(light.z, 2.0f);
  const WordStyle& dark = view.styleOf("dark");
  EXPECT_FLOAT_EQ(dark.color[2], 0.4f);
  EXPECT_FLOAT_EQ(view.styleOf("the").alpha, 1.0f);
}

TEST_F(PoetryDiskTest, F1ReadsTheScriptAgainWithoutDoublingTheSongs) {
  toPoem('2');
  folder.write("disk.txt", std::string(kScript) + kThirdPoem);
  log.clear();
  press(vk::F1);
  EXPECT_TRUE(log.contains("loading script disk.txt"));
  ASSERT_EQ(disk->poems().size(), 3u);
  ASSERT_NE(disk->currentPoem(), nullptr);
  // The current page is the reloaded list's entry at the same index, holding the same poem.
  EXPECT_EQ(disk->currentPoem(), disk->poems()[1].get());
  EXPECT_EQ(disk->currentPoem()->poem.title, "Three Lines");
  EXPECT_EQ(disk->jukebox().songs().size(), 3u);
  // The letters still reach the last song from D on.
  press('D');
  EXPECT_EQ(record->loadedBytes.back(), "bytes of c");
  // Frames after the reload tick the new view.
  run(100);
  EXPECT_EQ(disk->screen(), PoetryDisk::kPoem);
}

// Rebuilds the disk from a script with the missing poem, so the failed read is logged at
// construction.
TEST_F(PoetryDiskTest, APoemWhoseTextIsMissingOpensEmptyAndDoesNotScroll) {
  folder.write("disk.txt", std::string(kScript) + kThirdPoem);
  disk.reset();
  log.clear();
  disk = std::make_unique<TestDisk>("disk.txt", record);
  disk->update(democore::Frame{});
  EXPECT_TRUE(log.contains("Could not open file data\\poems\\missing.txt for reading")) << log.text();
  toPoem('3');
  press(vk::PageDown);
  run(200);
  const poemdisk::PoemView& view = disk->currentPoem()->view;
  // With no lines there is no range to scroll: PageDown leaves the target at 0 and the fraction at
  // 0.
  EXPECT_FLOAT_EQ(view.scrollTarget(), 0.0f);
  EXPECT_FLOAT_EQ(view.scrollFraction(), 0.0f);
}

}  // namespace
