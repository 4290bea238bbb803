// Every kind of file the program reads by name, put in the place of that
// file as something that is no sane file of its kind: a FIFO (which used to
// hang the program before its first frame), a device that never ends and a
// sparse file just over the kind's size limit. Each read must give up at
// once with one log line that says why. The log file itself gets the same
// care: a log that cannot be written is reported on standard error.

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "app/Sound.h"
#include "render/FontManager.h"
#include "render/Image.h"
#include "render/Mesh.h"
#include "render/ObjReader.h"
#include "math/Spline.h"
#include "app/SplineFiles.h"
#include "base/Files.h"
#include "platform/SongOutput.h"
#include "poemdisk/Jukebox.h"
#include "script/PoemRecords.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "base/Log.h"
#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"
#include "app/DemoSystem.h"

namespace {

namespace fs = std::filesystem;

// Opens the other end of a FIFO when the code under test is still stuck on
// it after a few seconds, so that a read that blocks fails the test instead
// of hanging it. rescued() tells whether that was needed.
class FifoRescue {
 public:
  enum class Stuck { Reading, Writing };

  FifoRescue(std::string path, Stuck stuck) : path_(std::move(path)), stuck_(stuck) {
    thread_ = std::thread([this] { watch(); });
  }
  ~FifoRescue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  bool rescued() const { return rescued_; }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
    rescued_ = true;
    // A reader waits in open() for a writer; a writer for a reader. Opening
    // the other end lets its open() return (a reader then sees the end).
    while (!done_) {
      const int fd = ::open(path_.c_str(), (stuck_ == Stuck::Reading ? O_WRONLY : O_RDONLY) | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        if (stuck_ == Stuck::Writing) break;
      }
      wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
    }
  }

  std::string path_;
  Stuck stuck_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> rescued_{false};
  std::thread thread_;
};

// A song output that takes whatever it is given.
class SilentSongOutput : public audio::SongOutput {
 public:
  audio::BackendResult open() override { return {}; }
  audio::BackendResult load(const void*, size_t) override { return {}; }
  int lengthMs() const override { return 0; }
  audio::BackendResult play(float) override { return {}; }
  void stop() override {}
  void release() override {}
  void service() override {}
};

struct FileKind {
  const char* name;
  const char* file;  // relative to the working folder
  std::uint64_t limit;
  std::function<void()> read;         // reads the file the way the program does
  std::string failure;                // the log text that comes before the reason
};

const std::vector<FileKind>& fileKinds() {
  static const std::vector<FileKind> kinds = {
      {"Script", "data/script.txt", files::kTextLimit,
       [] {
         EngineScriptSinks sinks(DemoSystem::instance(), nullptr);
         ScriptLoader(sinks).load("data/script.txt", nullptr);
       },
       "ScriptLoader::readFile() - cannot open file data/script.txt for reading!"},
      {"FontDescription", "data/fonts/din.fnt", files::kTextLimit,
       [] { FontManager::instance().addFont("din", "data/fonts/din.fnt", "din.png"); },
       "Could not open file data/fonts/din.fnt for reading"},
      {"Spline", "data/splines/curve.txt", files::kTextLimit,
       [] {
         demomath::Spline spline;
         splinefiles::loadSpline("curve", &spline);
       },
       "Could not open file data\\splines\\curve.txt for reading"},
      {"Poem", "data/poems/verse.txt", files::kTextLimit,
       [] {
         Poem poem;
         poem.filename = "verse.txt";
         poem.readText();
       },
       "Could not open file data\\poems\\verse.txt for reading"},
      {"Song", "data/audio/song.ogg", files::kSongLimit,
       [] { SoundStream().load("data\\audio\\song.ogg"); }, "Cannot load sound stream data\\audio\\song.ogg"},
      {"JukeboxSong", "data/audio/song.ogg", files::kSongLimit,
       [] {
         poemdisk::Jukebox jukebox(std::make_unique<SilentSongOutput>());
         jukebox.addSong({"Song", "song.ogg", "someone"});
         jukebox.requestSong(0);
       },
       "Cannot load sound stream data\\audio\\song.ogg"},
      {"Image", "data/graphics/picture.png", files::kImageLimit,
       [] {
         Image image;
         loadImageFile("data\\graphics\\picture.png", ImageVariant::Png, image);
       },
       "cannot read the file"},
      {"Mesh", "data/meshes/shape.obj", files::kMeshLimit, [] { readObj("data\\meshes\\shape.obj"); },
       "Could not open file data\\meshes\\shape.obj for reading"},
  };
  return kinds;
}

struct Oddity {
  const char* name;
  // Puts the odd thing at `path`, given the kind's size limit.
  std::function<void(const std::string& path, std::uint64_t limit)> make;
  bool isFifo;
  std::function<std::string(std::uint64_t limit)> reason;
};

std::string megabytes(std::uint64_t limit) { return "larger than " + std::to_string(limit / files::kMiB) + " MB"; }

const std::vector<Oddity>& oddities() {
  static const std::vector<Oddity> list = {
      {"Fifo", [](const std::string& path, std::uint64_t) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, true,
       [](std::uint64_t) { return std::string("not a regular file"); }},
      {"EndlessDevice", [](const std::string& path, std::uint64_t) { fs::create_symlink("/dev/zero", path); },
       false, [](std::uint64_t) { return std::string("not a regular file"); }},
      // Sparse: one byte over the limit, with no disk space behind it.
      {"OneByteOverTheLimit",
       [](const std::string& path, std::uint64_t limit) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(limit + 1)), 0);
         ::close(fd);
       },
       false, megabytes},
  };
  return list;
}

TEST(FilesReadByName, RefuseWhatIsNoFileOrTooLargeWithOneLogLine) {
  for (const FileKind& kind : fileKinds()) {
    for (const Oddity& oddity : oddities()) {
      SCOPED_TRACE(std::string(kind.name) + " as " + oddity.name);
      TempWorkFolder folder("lh-kinds");
      fs::create_directories(fs::path(kind.file).parent_path());
      oddity.make(kind.file, kind.limit);
      if (HasFatalFailure()) return;

      CapturedLog log;
      bool rescued = false;
      {
        FifoRescue rescue(folder.file(kind.file), FifoRescue::Stuck::Reading);
        kind.read();
        rescued = rescue.rescued();
      }
      EXPECT_FALSE(rescued) << "the read waited on the FIFO";
      const std::string line = kind.failure + " (" + oddity.reason(kind.limit) + ")\n";
      EXPECT_EQ(log.occurrences(line), 1) << log.text();
    }
  }
}

TEST(FilesReadByName, ReadWholeFilesUpToTheirLimit) {
  TempWorkFolder folder("lh-kinds");
  const std::string bytes(1000, 'x');
  folder.write("exact.bin", bytes);
  std::string content;
  std::string refusal = "stale";
  EXPECT_TRUE(files::readAll("exact.bin", content, 1000, &refusal));
  EXPECT_EQ(content, bytes);
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(files::readAll("exact.bin", content, 999, &refusal));
  EXPECT_EQ(refusal, "larger than 999 bytes");
  // A missing file has no reason: the caller's own "cannot open" text is
  // the whole story.
  EXPECT_FALSE(files::readAll("missing.bin", content, 1000, &refusal));
  EXPECT_EQ(refusal, "");
}

TEST(FilesReadByName, SongAndJukeboxNamesStayInsideTheAudioFolder) {
  TempWorkFolder folder("lh-kinds");
  folder.write("secret.ogg", "outside the audio folder");
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"song.ogg", true}, {".hidden.ogg", true}, {"../secret.ogg", false}, {"..\\secret.ogg", false},
      {"..", false},      {".", false},          {"", false},              {"/etc/passwd", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files::isPlainFileName(c.name), c.plain) << c.name;
  }

  CapturedLog log;
  poemdisk::Jukebox jukebox(std::make_unique<SilentSongOutput>());
  jukebox.addSong({"Escape", "../secret.ogg", "someone"});
  jukebox.requestSong(0);
  EXPECT_TRUE(log.contains("song file name is not a plain file name: ../secret.ogg\n")) << log.text();
  EXPECT_FALSE(log.contains("Cannot load sound stream")) << log.text();
  EXPECT_EQ(jukebox.state(), 0);
}

// ---- the log file ----------------------------------------------------------

TEST(LogFileOpening, ALogThatCannotBeWrittenIsReportedOnceOnStandardError) {
  // A FIFO whose reader went away must not kill the test with SIGPIPE.
  const auto previousPipe = std::signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
  } cases[] = {
      {"Folder", [](const std::string& path) { fs::create_directory(path); }, "Is a directory"},
      // A link is not followed, whatever it points at: a device, or a file
      // of the user's that someone who may write the folder chose.
      {"LinkToADevice", [](const std::string& path) { fs::create_symlink("/dev/null", path); },
       "a symbolic link, not a regular file"},
      {"LinkToAFileOfTheUser",
       [](const std::string& path) {
         const fs::path victim = fs::path(path).parent_path() / "victim.txt";
         std::ofstream(victim) << "mine\n";
         fs::create_symlink(victim, path);
       },
       "a symbolic link, not a regular file"},
      {"FifoWithoutReader", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "No such device or address"},
      {"MissingFolder", [](const std::string&) {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("lh-log");
    const std::string path =
        c.name == std::string("MissingFolder") ? folder.file("gone/log.txt") : folder.file("log.txt");
    c.make(path);
    bool rescued = false;
    bool opened = true;
    testing::internal::CaptureStderr();
    {
      FifoRescue rescue(path, FifoRescue::Stuck::Writing);
      opened = logging::open(path);
      rescued = rescue.rescued();
    }
    logEntry("dropped");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(rescued) << "opening the log waited on the FIFO";
    EXPECT_FALSE(opened);
    EXPECT_EQ(errors, "lumenhaven: cannot write the log " + path + ": " + c.reason + "; running without a log\n");
    const fs::path victim = fs::path(folder.file("victim.txt"));
    if (fs::exists(victim)) {
      EXPECT_EQ(readFile(victim), "mine\n");
    }
  }
  std::signal(SIGPIPE, previousPipe);
}

TEST(LogFileOpening, ARegularFileIsEmptiedAndWrittenEntryByEntry) {
  TempFolder folder("lh-log");
  const std::string path = folder.write("log.txt", "an old run's log\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(logging::open(path));
  logEntry("first");
  EXPECT_EQ(readFile(path).find("an old run"), std::string::npos);
  EXPECT_NE(readFile(path).find("     first\n"), std::string::npos);
  logging::open(folder.file("gone/log.txt"));  // back to dropping entries
  testing::internal::GetCapturedStderr();
}

}  // namespace
