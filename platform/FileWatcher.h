#pragma once
// FileWatcher: tells which files of a few folders were saved, once the
// saving is over. Linux inotify underneath; the descriptor never blocks, so
// poll() can run in every frame.
//
// Folders are watched, not files, because editors save in three ways and
// only a folder sees all of them: writing the file in place, writing a
// temporary and renaming it over the file (the file's own watch would stay
// on the replaced inode), and deleting the file and creating it anew. A
// save is many events (create, modify, close, ...); a path is reported once,
// when no event has come for it for kSettleMs.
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

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

class FileWatcher {
 public:
  static constexpr std::int64_t kSettleMs = 150;

  FileWatcher();
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // False when inotify could not be had (the watcher then reports nothing).
  bool isOpen() const { return fd_ >= 0; }
  // Starts watching the files of a folder (a file-system path). False, with
  // the reason in `problem`, when the folder cannot be watched.
  bool watchFolder(const std::string& folder, std::string* problem = nullptr);

  // Reads the events that arrived (never waits for one) and returns the
  // paths whose last event is at least kSettleMs before nowMs, each once,
  // sorted. nowMs is any monotonic millisecond clock.
  std::vector<std::string> poll(std::int64_t nowMs);
  // The same on the system's monotonic clock.
  std::vector<std::string> poll();

  // Paths seen but not yet settled.
  std::size_t pendingCount() const { return pending_.size(); }

  // Names editors use for swap files, backups and temporaries: hidden
  // names (".x", ".x.swp", ".goutputstream-..."), "x~", "#x#", "x.swp",
  // "x.swx", "x.tmp" and vim's probe file "4913".
  static bool isTemporaryName(const std::string& name);

 private:
  void readEvents(std::int64_t nowMs);

  int fd_ = -1;
  std::map<int, std::string> folders_;              // watch descriptor -> folder
  std::map<std::string, std::int64_t> pending_;     // path -> time of its last event
};

}  // namespace platform
