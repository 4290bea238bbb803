// Reloading on save without a window: which reload a saved path calls for,
// what a reload's report keeps and for how long, and a saved script whose
// errors reach the debug text.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "app/ReloadOnSave.h"
#include "app/ReloadReport.h"
#include "app/DemoSystem.h"
#include "base/Log.h"
#include "render/DebugOverlay.h"
#include "render/ShaderManager.h"
#include "script/Params.h"
#include "sync/SyncManager.h"
#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;
using platform::FileWatcher;

namespace {

// Every CapturedLog in this file is given this same time instead of reading the clock.
const std::time_t kLogTime = 1236449045;

// A demo that reads its script when asked and has no window or scenes.
class ScriptDemo : public democore::Demo {
 public:
  explicit ScriptDemo(const std::string& path) : Demo(democore::kDemoProduction, path, NoStartup{}) {}
};

// Whole-line match, not a substring: overlays can hold other lines, and an error must appear as
// its own line.
bool containsLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// The cases pin the rules: names and extensions match without regard to case; the script counts
// only at its exact path; a shader only directly in the shaders folder with an extension such as
// .vs, .fs or a longer one like .vsh; a picture only directly in the graphics folder. A subfolder,
// a .bak suffix or a file of another folder's kind is Other.
TEST(SavedPaths, EachPathCallsForTheReloadOfWhatItIs) {
  const WatchedPaths paths{"data/script.txt", "data/shaders", "data/graphics"};
  struct Case {
    const char* path;
    SavedKind kind;
  } cases[] = {
      {"data/script.txt", SavedKind::Script},
      {"data/Script.TXT", SavedKind::Script},
      {"data/poemdisk.txt", SavedKind::Other},
      {"data/script.txt.bak", SavedKind::Other},
      {"data/shaders/glow.vs", SavedKind::Shader},
      {"data/shaders/GLOW.FS", SavedKind::Shader},
      {"data/shaders/glow.vsh", SavedKind::Shader},  // the listing takes longer extensions too
      {"data/shaders/readme.txt", SavedKind::Other},
      {"data/shaders/script.txt", SavedKind::Other},
      {"data/graphics/noise1.png", SavedKind::Picture},
      {"data/graphics/Photo.JPG", SavedKind::Picture},
      {"data/graphics/notes.txt", SavedKind::Other},
      {"data/graphics/glow.fs", SavedKind::Other},
      {"data/noise1.png", SavedKind::Other},
      {"data/graphics/sub/noise1.png", SavedKind::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(classifySaved(c.path, paths), c.kind) << c.path;
}

// WatchedPaths::of looks up each path as the folder actually spells it, so "data/script.txt"
// resolves to "Data/Script.txt", and scriptFolder() is that file's parent.
TEST(SavedPaths, TheWatchedPathsAreTheOnesTheProgramReadsFoundWithoutRegardToCase) {
  TempWorkFolder dir{"lh-reload"};
  fs::create_directories("Data/Shaders");
  fs::create_directories("Data/graphics");
  writeFile("Data/Script.txt", "");
  const WatchedPaths paths = WatchedPaths::of("data/script.txt");
  EXPECT_EQ(paths.script, "Data/Script.txt");
  EXPECT_EQ(paths.scriptFolder(), "Data");
  EXPECT_EQ(paths.shaders, "Data/Shaders");
  EXPECT_EQ(paths.graphics, "Data/graphics");
}

// Params and SyncManager are cleared before and after each test, so names that other tests defined
// or looked up cannot add lines to a report.
class ReloadReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Params::instance().reset();
    democore::SyncManager::instance().clear();
  }
  void TearDown() override {
    Params::instance().reset();
    democore::SyncManager::instance().clear();
  }
  CapturedLog log{kLogTime};
  ReloadReport report;
};

// Between begin() and frameDone() the report keeps the lookup failures and the "!!" parse lines,
// in the order they were logged. Progress lines such as "loading script" or "Parsing done!" are
// dropped.
TEST_F(ReloadReportTest, ScriptErrorsAndMissingNamesAreKeptAndOtherEntriesAreNot) {
  report.begin();
  // The real failures, so the report follows the texts the program writes.
  Params::instance().getFloat("camera", "distance");
  democore::SyncManager::instance().getTriggerList("camtrigger");
  democore::SyncManager::instance().getEvent("verse");
  ShaderManager::instance().getShader("glow");
  logEntry("!! parse error on line(3) : syntax error");
  logEntry("!! parse warning on line(4) : number 2.22e5 read as 2");
  logEntry("loading script data/script.txt");
  logEntry("reload: data/script.txt changed");
  logEntry("Parsing done!");
  report.frameDone(1000);
  EXPECT_EQ(report.lines(1000), (std::vector<std::string>{
                                    "trying to get float \"distance\" from params though it doesn't exist!",
                                    "Cannot find triggers camtrigger!",
                                    "Cannot find event verse!",
                                    "Cannot find shader glow!",
                                    "!! parse error on line(3) : syntax error",
                                    "!! parse warning on line(4) : number 2.22e5 read as 2",
                                }));
}

// The window is half-open. With frameDone(1000), lines still show at 1000 + kShowMs - 1 and are
// gone at 1000 + kShowMs. A frameDone with no begin() since does not restart it. The listening()
// check shows that later log entries are no longer collected.
TEST_F(ReloadReportTest, LinesStayForFiveSecondsAfterTheFrameAndListeningEndsWithIt) {
  report.begin();
  logEntry("!! parse error on line(3) : syntax error");
  EXPECT_EQ(report.lines(0).size(), 1u) << "shown while the reload's frame runs";
  report.frameDone(1000);
  EXPECT_FALSE(report.listening());
  logEntry("Cannot find shader later!");  // a later frame's lookup is not the reload's
  EXPECT_EQ(report.lines(1000 + ReloadReport::kShowMs - 1),
            std::vector<std::string>{"!! parse error on line(3) : syntax error"});
  EXPECT_TRUE(report.lines(1000 + ReloadReport::kShowMs).empty());
  report.frameDone(9000);  // no reload since: nothing changes
  EXPECT_TRUE(report.lines(9000).empty());

  // A new reload replaces the old report.
  report.begin();
  logEntry("Cannot find event verse!");
  report.frameDone(20000);
  EXPECT_EQ(report.lines(20000), std::vector<std::string>{"Cannot find event verse!"});
}

TEST_F(ReloadReportTest, ManyProblemsEndInOneLineThatCountsTheRest) {
  report.begin();
  for (int i = 0; i < 20; ++i) logEntry("!! parse error on line(", i + 1, ") : syntax error");
  logEntry("!! parse error on line(1) : syntax error");  // the same again is not counted
  report.frameDone(0);
  const std::vector<std::string> lines = report.lines(0);
  ASSERT_EQ(lines.size(), ReloadReport::kMaxLines + 1);
  EXPECT_EQ(lines.front(), "!! parse error on line(1) : syntax error");
  EXPECT_EQ(lines.back(), "... and 12 more in log.txt");
}

// A folder the program could run in: a script, and folders for shaders and
// pictures (no shader pairs, so no GL is needed).
class SavedScriptTest : public ::testing::Test {
 protected:
  // The script must exist before readScript(). The first read runs under its own captured log so
  // its entries stay out of the tests' logs. The listener starts a report on every reload the demo
  // makes, not only on saves, which is what the F1 test relies on.
  void SetUp() override {
    fs::create_directories("data/shaders");
    fs::create_directories("data/graphics");
    writeFile("data/script.txt", kGoodScript);
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    ShaderManager::instance().clear();
    {
      CapturedLog quiet{kLogTime};
      demo.readScript();
    }
    saves = std::make_unique<ReloadOnSave>(&demo, WatchedPaths::of("data/script.txt"));
    demo.setReloadListener([this] { saves->report().begin(); });
  }
  // The listener is removed before `saves` is destroyed because the lambda reads `saves` through
  // `this`. Developer mode is set back on for the tests that follow.
  void TearDown() override {
    demo.setReloadListener(nullptr);
    saves.reset();
    Params::instance().reset();
    democore::SyncManager::instance().clear();
    ShaderManager::instance().clear();
    DemoSystem::instance().setDevMode(true);
  }
  // Saves the script as most editors do: a temporary renamed over it.
  void save(const std::string& text) {
    // Renaming over the file makes the watcher see the file replaced, not written in place.
    writeFile("data/.script.txt.part", text);
    fs::rename("data/.script.txt.part", "data/script.txt");
  }
  // Polls until the save settles, then ends the frame into a fresh overlay.
  int settle(std::int64_t now) {
    // The first poll sees the change but must report no reload yet. The second, kSettleMs later,
    // returns the reload count. For example, settle(5000) polls at 5000 and then at 5000 +
    // kSettleMs.
    EXPECT_EQ(saves->poll(now), 0);
    return saves->poll(now + FileWatcher::kSettleMs);
  }
  std::vector<std::string> overlayAt(std::int64_t now) {
    DebugOverlay& overlay = DebugOverlay::instance();
    // Cleared first, so the returned lines are only what frameDone writes at `now`.
    overlay.clear();
    saves->frameDone(overlay, now);
    return overlay.lines();
  }

  static constexpr const char* kGoodScript = "namespace probe\n{\nint value = 1\n}\n";
  TempWorkFolder dir{"lh-reload"};
  ScriptDemo demo{"data/script.txt"};
  std::unique_ptr<ReloadOnSave> saves;
};

TEST_F(SavedScriptTest, ASavedScriptIsReadAgainWithOneLogLine) {
  CapturedLog log{kLogTime};
  save("namespace probe\n{\nint value = 2\n}\n");
  // One save gives exactly one reload and one of each log line. A clean script leaves the overlay
  // empty.
  EXPECT_EQ(settle(5000), 1);
  EXPECT_EQ(log.entryCount("reload: data/script.txt changed"), 1);
  EXPECT_EQ(log.entryCount("loading script data/script.txt"), 1);
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 2);
  EXPECT_TRUE(overlayAt(5150).empty());
}

TEST_F(SavedScriptTest, AScriptWithAParseErrorShowsItInTheDebugTextForFiveSeconds) {
  CapturedLog log{kLogTime};
  save("namespace probe\n{\nint value = 3\nfloat\n}\n");
  EXPECT_EQ(settle(5000), 1);
  const std::string error = "!! parse error on line(4) : syntax error";
  ASSERT_TRUE(log.hasEntry(error)) << log.text();
  const std::vector<std::string> shown = overlayAt(5150);
  EXPECT_TRUE(containsLine(shown, error)) << ::testing::PrintToString(shown);
  EXPECT_TRUE(containsLine(overlayAt(5150 + ReloadReport::kShowMs - 1), error));
  EXPECT_FALSE(containsLine(overlayAt(5150 + ReloadReport::kShowMs), error));
}

TEST_F(SavedScriptTest, AScriptThatIsGoneIsNotReloadedUntilItComesBack) {
  CapturedLog log{kLogTime};
  // A deleted script causes no reload and no "cannot open" error, and the old parameters stay.
  // Writing the file again is reloaded at the next settle.
  fs::remove("data/script.txt");
  EXPECT_EQ(settle(5000), 0);
  EXPECT_FALSE(log.contains("reload:"));
  EXPECT_FALSE(log.contains("cannot open script file"));
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 1) << "the parameters stay as they were";

  writeFile("data/script.txt", "namespace probe\n{\nint value = 4\n}\n");
  EXPECT_EQ(settle(6000), 1);
  EXPECT_EQ(Params::instance().getInt("probe", "value"), 4);
}

TEST_F(SavedScriptTest, AFileReplacedByOneThatCannotBeReadIsSaidOnScreenAndChangesNothing) {
  struct Case {
    const char* what;
    const char* path;
    const char* shown;
  } cases[] = {
      {"a script replaced by a FIFO", "data/script.txt", "cannot reload data/script.txt: not a regular file"},
      {"a picture replaced by a FIFO", "data/graphics/noise1.png",
       "cannot reload data/graphics/noise1.png: not a regular file"},
  };
  // Each case starts 100000 ms after the last one, so its polls and frames come later than
  // anything the previous case did.
  std::int64_t now = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedLog log{kLogTime};
    fs::remove(c.path);
    // A FIFO takes the file's place. The overlay line is matched as a prefix because the shown
    // message may go on past the expected text.
    ASSERT_EQ(::mkfifo(c.path, 0644), 0);
    settle(now);
    const std::vector<std::string> shown = overlayAt(now + FileWatcher::kSettleMs);
    bool found = false;
    for (const std::string& line : shown) found = found || line.rfind(c.shown, 0) == 0;
    EXPECT_TRUE(found) << ::testing::PrintToString(shown) << log.text();
    EXPECT_EQ(Params::instance().getInt("probe", "value"), 1);
    // The FIFO is removed so the next case starts without it.
    fs::remove(c.path);
    now += 100000;
  }
}

TEST_F(SavedScriptTest, APictureThatCannotBeDecodedIsSaidOnScreen) {
  CapturedLog log{kLogTime};
  // The bytes are not an image, so decoding fails. The message stays on screen and says the
  // texture was kept.
  writeFile("data/graphics/noise1.png", "not a png at all");
  settle(5000);
  const std::vector<std::string> shown = overlayAt(5000 + FileWatcher::kSettleMs);
  EXPECT_TRUE(containsLine(shown, "cannot reload picture data/graphics/noise1.png: it could not be read or decoded "
                                  "(see log.txt); the texture stays as it was"))
      << ::testing::PrintToString(shown) << log.text();
}

TEST_F(SavedScriptTest, OtherFilesOfTheFoldersReloadNothing) {
  CapturedLog log{kLogTime};
  // Files that are not classified as a script, shader or picture settle to zero reloads and log no
  // "reload:".
  writeFile("data/poemdisk.txt", "poems");
  writeFile("data/graphics/readme.txt", "notes");
  writeFile("data/shaders/notes.md", "notes");
  EXPECT_EQ(settle(5000), 0);
  EXPECT_FALSE(log.contains("reload:"));
}

TEST_F(SavedScriptTest, F1ReloadsReportTheirProblemsToo) {
  // No save is polled here. The report starts only through the reload listener that reloadScript
  // triggers, so the parse error still reaches the overlay.
  writeFile("data/script.txt", "namespace probe\n{\nint value\n}\n");
  CapturedLog log{kLogTime};
  demo.reloadScript();  // what F1 calls
  EXPECT_TRUE(containsLine(overlayAt(0), "!! parse error on line(3) : syntax error")) << log.text();
}

}  // namespace
