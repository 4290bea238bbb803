#pragma once
// FileWatcher: tells which files of a few folders were saved, once the
// saving is over. Linux inotify underneath; the descriptor never blocks, so
// poll() can run in every frame.
//
// Folders are watched, not files, because editors save in three ways and
// only a folder sees all of them: writing the file in place, writing a
// temporary and renaming it over the file (the file's own watch would stay
// on the replaced inode), and deleting the file and creating it anew. A
// save is many events (create, modify, close, ...); a path is reported once
// it has settled: no event has come for it for kSettleMs, and its size,
// modification and change times are the ones seen with its last event.
// The wait is measured from when the file last changed, not from when the
// event was read: after a frame that took seconds, a save made at its start
// has settled long since and is reported at once.
//
// Watching survives what happens to the folders: a watched folder that is
// removed and comes back, is replaced by another (a fresh copy, a symlink
// to elsewhere) or renamed away is watched again by its name, and every
// file in it is reported as changed (what it holds may be all new). When
// the kernel's event queue overflows, every file of every folder is
// reported. Each change in what is watched is a note (takeNotes), and
// problems() names the folders not watched now and why.
//
// Use: construct; watchFolder for each folder; poll() once per frame (or
// poll(nowMs) with a clock of the caller's, as the tests do). Each path
// comes back as the folder given to watchFolder, '/' and the file's name.
//
// What it does NOT do: look into subfolders, report folders, or say what
// happened to a file (it may be gone by the time it is reported: the caller
// looks). Editors' temporary and backup names (isTemporaryName) are left
// out; the rename of a temporary onto the real name is seen as a change of
// the real name.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

class FileWatcher {
 public:
  // Long enough to span the pauses of an editor or a tool writing a file in
  // pieces; short enough that a save shows before the author looks up.
  static constexpr std::int64_t kSettleMs = 400;
  // How often folders that are not watched, or may have been replaced, are
  // looked at again.
  static constexpr std::int64_t kRecheckMs = 1000;

  FileWatcher();
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // False when inotify could not be had (the watcher then reports nothing;
  // openProblem says why).
  bool isOpen() const { return fd_ >= 0; }
  const std::string& openProblem() const { return openProblem_; }
  // Starts watching the files of a folder (a file-system path). False, with
  // the reason in `problem`, when the folder cannot be watched now; it is
  // tried again by poll, and watched once it can be.
  bool watchFolder(const std::string& folder, std::string* problem = nullptr);

  // Reads the events that arrived (never waits for one) and returns the
  // paths that have settled by nowMs, each once, sorted. nowMs is any
  // monotonic millisecond clock.
  std::vector<std::string> poll(std::int64_t nowMs);
  // The same on the system's monotonic clock.
  std::vector<std::string> poll();

  // Paths seen but not yet settled.
  std::size_t pendingCount() const { return pending_.size(); }
  // What changed in the watching since the last call, one line each
  // ("stopped watching X: ...", "watching X again", an overflow).
  std::vector<std::string> takeNotes();
  // One line for each folder that is not watched now, with the reason.
  std::vector<std::string> problems() const;

  // Names editors use for swap files, backups and temporaries: hidden
  // names (".x", ".x.swp", ".goutputstream-..."), "x~", "#x#", "x.swp",
  // "x.swx", "x.tmp" and vim's probe file "4913".
  static bool isTemporaryName(const std::string& name);

  // The reason for a failed inotify call, as an author can act on it (the
  // system's own text for a full watch table is "No space left on device").
  static std::string reasonFor(int error);

 private:
  struct Folder {
    int wd = -1;  // -1: not watched now
    dev_t device = 0;
    ino_t inode = 0;
    std::string problem;  // why it is not watched
  };
  struct Pending {
    std::int64_t at = 0;  // when the file last changed, on the caller's clock
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
  };

  void readEvents(std::int64_t nowMs);
  bool arm(const std::string& path, Folder& folder);
  void recheckFolders(std::int64_t nowMs);
  void markChanged(const std::string& path, std::int64_t nowMs);
  void markFolderChanged(const std::string& path, std::int64_t nowMs);

  int fd_ = -1;
  std::string openProblem_;
  std::map<std::string, Folder> folders_;       // folder path -> its watch
  std::map<std::string, Pending> pending_;      // path -> its last change
  std::vector<std::string> notes_;
  std::int64_t lastRecheck_ = 0;
  bool recheckedOnce_ = false;
};

}  // namespace platform
