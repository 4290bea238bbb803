// The file watcher on a real inotify descriptor in a temporary folder: each
// way an editor saves is reported once, after the writes have settled, and
// nothing else is.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileWatcher.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace fs = std::filesystem;
using platform::FileWatcher;

namespace {

using Paths = std::vector<std::string>;

// Writes in several system calls, as an editor writing a large file does.
void writeInPieces(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  for (const char* piece : {"first = 1\n", "second = 2\n", "third = 3\n"}) {
    ASSERT_GT(::write(fd, piece, std::char_traits<char>::length(piece)), 0);
  }
  ::close(fd);
}

int openDescriptors() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir.path() / "script.txt", "old = 0\n");
    ASSERT_TRUE(watcher.isOpen());
    ASSERT_TRUE(watcher.watchFolder(folder()));
  }
  std::string folder() const { return dir.path().string(); }
  std::string file(const std::string& name) const { return folder() + "/" + name; }

  TempFolder dir{"lh-watch"};
  FileWatcher watcher;
};

TEST_F(FileWatcherTest, EachWayOfSavingIsReportedOnceAfterTheWritesSettle) {
  const fs::path script = dir.path() / "script.txt";
  struct Case {
    const char* style;
    std::function<void()> save;
  } cases[] = {
      {"written in place", [&] { writeInPieces(script, O_TRUNC); }},
      {"written to a hidden temporary and renamed over",
       [&] {
         writeInPieces(dir.path() / ".goutputstream-X1Y2", O_CREAT | O_TRUNC);
         fs::rename(dir.path() / ".goutputstream-X1Y2", script);
       }},
      {"written to a .tmp and renamed over",
       [&] {
         writeInPieces(dir.path() / "script.txt.tmp", O_CREAT | O_TRUNC);
         fs::rename(dir.path() / "script.txt.tmp", script);
       }},
      {"deleted and created anew",
       [&] {
         fs::remove(script);
         writeInPieces(script, O_CREAT | O_TRUNC);
       }},
      {"backed up, deleted and created anew",
       [&] {
         fs::copy_file(script, dir.path() / "script.txt~", fs::copy_options::overwrite_existing);
         fs::remove(script);
         writeInPieces(script, O_CREAT | O_TRUNC);
       }},
  };
  std::int64_t now = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    c.save();
    EXPECT_EQ(watcher.poll(now), Paths{}) << "reported before the writes settled";
    EXPECT_EQ(watcher.poll(now + FileWatcher::kSettleMs - 1), Paths{});
    EXPECT_EQ(watcher.poll(now + FileWatcher::kSettleMs), Paths{file("script.txt")});
    EXPECT_EQ(watcher.poll(now + 10 * FileWatcher::kSettleMs), Paths{}) << "reported twice";
    now += 100000;
  }
}

TEST_F(FileWatcherTest, AnEventDuringTheWaitStartsItAgain) {
  writeInPieces(dir.path() / "script.txt", O_TRUNC);
  EXPECT_EQ(watcher.poll(1000), Paths{});
  writeInPieces(dir.path() / "script.txt", O_APPEND);
  EXPECT_EQ(watcher.poll(1100), Paths{});
  EXPECT_EQ(watcher.poll(1249), Paths{}) << "settled from the first write, not the last";
  EXPECT_EQ(watcher.poll(1250), Paths{file("script.txt")});
}

TEST_F(FileWatcherTest, SeveralFilesSavedTogetherAreEachReportedOnce) {
  writeFile(dir.path() / "glow.vs", "a");
  writeFile(dir.path() / "glow.fs", "b");
  writeInPieces(dir.path() / "script.txt", O_TRUNC);
  EXPECT_EQ(watcher.poll(0), Paths{});
  EXPECT_EQ(watcher.poll(FileWatcher::kSettleMs),
            (Paths{file("glow.fs"), file("glow.vs"), file("script.txt")}));
  EXPECT_EQ(watcher.pendingCount(), 0u);
}

TEST_F(FileWatcherTest, EditorsTemporariesSubfoldersAndUnwatchedFoldersAreLeftOut) {
  for (const char* name : {".script.txt.swp", "script.txt~", "4913", "#script.txt#", "notes.tmp", "x.swx"}) {
    writeFile(dir.path() / name, "scratch");
  }
  fs::create_directory(dir.path() / "sub");
  writeFile(dir.path() / "sub" / "inner.txt", "below the watched folder");
  TempFolder other{"lh-watch-other"};
  writeFile(other.path() / "script.txt", "elsewhere");
  EXPECT_EQ(watcher.poll(0), Paths{});
  EXPECT_EQ(watcher.poll(10 * FileWatcher::kSettleMs), Paths{});
  EXPECT_EQ(watcher.pendingCount(), 0u);
}

TEST(FileWatcherNames, TemporaryNamesAreTheOnesEditorsUse) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {".script.txt.swp", true}, {".goutputstream-ABC123", true}, {"script.txt~", true},
      {"glow.fs.swp", true},     {"glow.fs.swx", true},           {"glow.tmp", true},
      {"#script.txt#", true},    {"4913", true},                  {"script.txt", false},
      {"glow.fs", false},        {"noise1.png", false},           {"tmp.png", false},
      {"swp.fs", false},         {"4913.png", false},             {"#hash.png", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileWatcher::isTemporaryName(c.name), c.temporary) << c.name;
}

TEST(FileWatcherLife, AFolderThatIsNotThereIsRefusedWithTheReason) {
  FileWatcher watcher;
  std::string problem;
  EXPECT_FALSE(watcher.watchFolder("/tmp/lh-no-such-folder-for-watching", &problem));
  EXPECT_FALSE(problem.empty());
  TempFolder dir{"lh-watch"};
  const std::string file = dir.write("plain.txt", "x");
  EXPECT_FALSE(watcher.watchFolder(file, &problem)) << "a file is not a folder";
}

TEST(FileWatcherLife, TheDescriptorIsClosedWithTheWatcher) {
  TempFolder dir{"lh-watch"};
  const int before = openDescriptors();
  for (int i = 0; i < 20; ++i) {
    FileWatcher watcher;
    ASSERT_TRUE(watcher.watchFolder(dir.path().string()));
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
