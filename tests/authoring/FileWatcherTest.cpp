// The file watcher on a real inotify descriptor in a temporary folder: each
// way an editor saves is reported once, after the writes have settled, and
// nothing else is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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
  // The mode only matters when flags carry O_CREAT; O_TRUNC rewrites the existing script in place
  // and O_APPEND adds to it, as the tests below need.
  const int fd = ::open(path.c_str(), flags | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  // Three separate write calls give the watcher several modify events for one save, which it has
  // to fold into a single report.
  for (const char* piece : {"first = 1\n", "second = 2\n", "third = 3\n"}) {
    ASSERT_GT(::write(fd, piece, std::char_traits<char>::length(piece)), 0);
  }
  ::close(fd);
}

// The count includes the descriptor the directory iterator holds open while listing /proc/self/fd;
// callers only compare counts taken the same way, so that one cancels out.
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
    // The script is written before the watch starts, so its creation is not an event; every case
    // begins from a file that is already there.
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
    // Nothing may come out at the poll that first reads the events, or one millisecond short of
    // kSettleMs later; the report is pinned to exactly now plus kSettleMs.
    EXPECT_EQ(watcher.poll(now), Paths{}) << "reported before the writes settled";
    EXPECT_EQ(watcher.poll(now + FileWatcher::kSettleMs - 1), Paths{});
    // Only script.txt is reported: the editors' hidden, .tmp and ~ files are left out, and a
    // rename over it or a delete and re-create counts as a save of the script.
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
  // A wait counted from the first write would have ended at 1000 + kSettleMs, 99 ms before this
  // poll, so an empty result shows the second write started the wait again.
  EXPECT_EQ(watcher.poll(1100 + FileWatcher::kSettleMs - 1), Paths{}) << "settled from the first write, not the last";
  EXPECT_EQ(watcher.poll(1100 + FileWatcher::kSettleMs), Paths{file("script.txt")});
}

TEST_F(FileWatcherTest, SeveralFilesSavedTogetherAreEachReportedOnce) {
  writeFile(dir.path() / "glow.vs", "a");
  writeFile(dir.path() / "glow.fs", "b");
  writeInPieces(dir.path() / "script.txt", O_TRUNC);
  EXPECT_EQ(watcher.poll(0), Paths{});
  // The three files come out in one poll, sorted by path (glow.fs before glow.vs) rather than in
  // the order they were written, and nothing stays pending.
  EXPECT_EQ(watcher.poll(FileWatcher::kSettleMs),
            (Paths{file("glow.fs"), file("glow.vs"), file("script.txt")}));
  EXPECT_EQ(watcher.pendingCount(), 0u);
}

TEST_F(FileWatcherTest, EditorsTemporariesSubfoldersAndUnwatchedFoldersAreLeftOut) {
  for (const char* name : {".script.txt.swp", "script.txt~", "4913", "#script.txt#", "notes.tmp", "x.swx"}) {
    writeFile(dir.path() / name, "scratch");
  }
  // The watch covers the folder alone: a file in a new subfolder below it and a file in another
  // temporary folder must not be reported.
  fs::create_directory(dir.path() / "sub");
  writeFile(dir.path() / "sub" / "inner.txt", "below the watched folder");
  TempFolder other{"lh-watch-other"};
  writeFile(other.path() / "script.txt", "elsewhere");
  EXPECT_EQ(watcher.poll(0), Paths{});
  EXPECT_EQ(watcher.poll(10 * FileWatcher::kSettleMs), Paths{});
  EXPECT_EQ(watcher.pendingCount(), 0u);
}

TEST_F(FileWatcherTest, ASaveReadAfterASlowFrameCountsFromWhenTheFileChanged) {
  // The event waits unread, as it does while a frame takes seconds.
  writeInPieces(dir.path() / "script.txt", O_TRUNC);
  // The change time from stat is wall-clock time, so the wait uses the system clock to let twice
  // kSettleMs pass since the change; the 60-second steady-clock deadline keeps it from spinning if
  // the wall clock jumps.
  struct stat st {};
  ASSERT_EQ(::stat(file("script.txt").c_str(), &st), 0);
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::system_clock::now() < changed + std::chrono::milliseconds(2 * FileWatcher::kSettleMs) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // This is the first poll, so the events are read here; a watcher that began its settle wait on
  // reading would answer empty, while one counting from the change reports at once.
  EXPECT_EQ(watcher.poll(50000), Paths{file("script.txt")}) << "reported a settle time after the event was read";
}

TEST_F(FileWatcherTest, AFolderThatGoesIsWatchedAgainWhenItIsBackAndItsFilesAreReported) {
  const fs::path watched = dir.path();
  const fs::path aside = watched.string() + "-aside";
  const fs::path elsewhere = watched.string() + "-elsewhere";
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* stopped;  // a note that says watching stopped, or ""
  } cases[] = {
      {"removed and made again",
       [&] {
         fs::remove_all(watched);
         fs::create_directory(watched);
         writeFile(watched / "script.txt", "back = 1\n");
       },
       "stopped watching"},
      {"moved away and replaced by a fresh copy",
       [&] {
         // An inotify watch follows the inode, so it goes with the moved folder; the fresh folder
         // at the old path needs a watch of its own.
         fs::rename(watched, aside);
         fs::create_directory(watched);
         writeFile(watched / "script.txt", "copy = 1\n");
         fs::remove_all(aside);
       },
       "stopped watching"},
      {"replaced by a symlink to another folder",
       [&] {
         fs::create_directory(elsewhere);
         writeFile(elsewhere / "script.txt", "linked = 1\n");
         fs::remove_all(watched);
         // The path now leads through a link to another folder; the report is still expected under
         // the watched path, not under elsewhere.
         fs::create_directory_symlink(elsewhere, watched);
       },
       "stopped watching"},
  };
  std::int64_t now = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::vector<std::string> notes;
    Paths reported;
    // Up to ten polls, each kRecheckMs apart, give the watcher time to notice the folder went and
    // watch it again; the loop stops at the first report.
    for (int i = 0; i < 10 && reported.empty(); ++i) {
      now += FileWatcher::kRecheckMs;
      for (const std::string& path : watcher.poll(now)) reported.push_back(path);
      for (const std::string& note : watcher.takeNotes()) notes.push_back(note);
    }
    EXPECT_EQ(reported, Paths{file("script.txt")}) << ::testing::PrintToString(notes);
    EXPECT_TRUE(watcher.problems().empty()) << ::testing::PrintToString(watcher.problems());
    // And it is watched: a save in it is seen.
    writeFile(watched / "script.txt", "saved = 1\n");
    EXPECT_EQ(watcher.poll(now + 1), Paths{});
    EXPECT_EQ(watcher.poll(now + 1 + FileWatcher::kSettleMs), Paths{file("script.txt")});
    now += 10 * FileWatcher::kSettleMs;
    if (fs::is_symlink(watched)) {
      fs::remove(watched);
      fs::create_directory(watched);
      fs::remove_all(elsewhere);
    }
  }
}

TEST_F(FileWatcherTest, AFolderThatStaysAwayIsAProblemWithItsReason) {
  fs::remove_all(dir.path());
  std::vector<std::string> notes;
  // Three polls at 0, kRecheckMs and twice that: the folder is missing at each, yet the note must
  // appear only once.
  for (std::int64_t now = 0; now < 3 * FileWatcher::kRecheckMs; now += FileWatcher::kRecheckMs) {
    watcher.poll(now);
    for (const std::string& note : watcher.takeNotes()) notes.push_back(note);
  }
  ASSERT_EQ(notes.size(), 1u) << "said once: " << ::testing::PrintToString(notes);
  EXPECT_NE(notes[0].find("stopped watching " + folder()), std::string::npos) << notes[0];
  // Unlike the note, which takeNotes hands over once, the problem is still listed with its reason
  // after the notes are taken.
  EXPECT_EQ(watcher.problems(), std::vector<std::string>{"not watching " + folder() + " for saves: the folder is not there"});
  fs::create_directory(dir.path());
}

TEST_F(FileWatcherTest, AnOverflowingQueueReportsEveryFile) {
  writeFile(dir.path() / "glow.fs", "a");
  std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
  long limit = 16384;
  limitFile >> limit;
  if (limit > 200000) GTEST_SKIP() << "the event queue is too long to fill here";
  // More events than the queue holds, none read. Two files in turn: the
  // kernel folds an event into the one before it when they are the same.
  const int a = ::open((dir.path() / "noise-a.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  const int b = ::open((dir.path() / "noise-b.bin").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // limit / 2 + 11 rounds of two writes each; with 16384 that is 8203 rounds and 16406 modify
  // events, more than the queue holds even before the create events are counted.
  for (long i = 0; i <= limit / 2 + 10; ++i) {
    ASSERT_EQ(::write(a, "x", 1), 1);
    ASSERT_EQ(::write(b, "x", 1), 1);
  }
  ::close(a);
  ::close(b);
  Paths reported;
  std::int64_t now = 0;
  for (int i = 0; i < 5; ++i, now += FileWatcher::kSettleMs) {
    for (const std::string& path : watcher.poll(now)) reported.push_back(path);
  }
  // script.txt was not touched after the watch began, yet it is expected: after an overflow every
  // file in the folder is reported, sorted by path.
  EXPECT_EQ(reported, (Paths{file("glow.fs"), file("noise-a.bin"), file("noise-b.bin"), file("script.txt")}));
  const std::vector<std::string> notes = watcher.takeNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("overflowed"), std::string::npos) << notes[0];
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
  // The false cases hold the same fragments elsewhere (tmp as a stem, swp before the extension,
  // 4913 with an extension, # only at the start), so a match depends on where the fragment sits.
  for (const Case& c : cases) EXPECT_EQ(FileWatcher::isTemporaryName(c.name), c.temporary) << c.name;
}

TEST(FileWatcherLife, AFolderThatIsNotThereIsRefusedWithTheReason) {
  // The system's text for a full watch table would send the author to look
  // at the disk.
  EXPECT_NE(FileWatcher::reasonFor(ENOSPC).find("fs.inotify.max_user_watches"), std::string::npos);
  FileWatcher watcher;
  std::string problem;
  // watchFolder refuses, with a filled-in reason, both a path that does not exist and, below, a
  // path that is a plain file.
  EXPECT_FALSE(watcher.watchFolder("/tmp/lh-no-such-folder-for-watching", &problem));
  EXPECT_FALSE(problem.empty());
  TempFolder dir{"lh-watch"};
  const std::string file = dir.write("plain.txt", "x");
  EXPECT_FALSE(watcher.watchFolder(file, &problem)) << "a file is not a folder";
}

TEST(FileWatcherLife, TheDescriptorIsClosedWithTheWatcher) {
  TempFolder dir{"lh-watch"};
  // Each live watcher adds exactly one descriptor, and twenty rounds must leave the count where it
  // started, so a descriptor kept after destruction would show.
  const int before = openDescriptors();
  for (int i = 0; i < 20; ++i) {
    FileWatcher watcher;
    ASSERT_TRUE(watcher.watchFolder(dir.path().string()));
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
