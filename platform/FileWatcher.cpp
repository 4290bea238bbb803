#include "platform/FileWatcher.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// What a save can look like from the folder: written in place (modify,
// close after writing), renamed onto the name, created anew. A delete
// counts too, so a delete followed by a create settles as one change. The
// folder's own removal or move ends its watch (it is looked for again).
constexpr std::uint32_t kSaveEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;

bool endsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t wallClockNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

FileWatcher::FileWatcher() {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) openProblem_ = reasonFor(errno);
}

FileWatcher::~FileWatcher() {
  // Closing the descriptor ends every watch on it.
  if (fd_ >= 0) ::close(fd_);
}

std::string FileWatcher::reasonFor(int error) {
  switch (error) {
    case ENOSPC:
      return "the system's limit of watched folders is reached (fs.inotify.max_user_watches)";
    case EMFILE:
      return "the system's limit of inotify instances is reached (fs.inotify.max_user_instances)";
    case ENOENT:
      return "the folder is not there";
    case ENOTDIR:
      return "not a folder";
    default:
      return std::strerror(error);
  }
}

bool FileWatcher::arm(const std::string& path, Folder& folder) {
  const int wd = inotify_add_watch(fd_, path.c_str(), kSaveEvents | IN_ONLYDIR);
  if (wd < 0) {
    folder.wd = -1;
    folder.problem = reasonFor(errno);
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
  }
  folder.wd = wd;
  folder.problem.clear();
  return true;
}

bool FileWatcher::watchFolder(const std::string& folderPath, std::string* problem) {
  const std::string path = withoutTrailingSlash(folderPath);
  Folder folder;
  bool ok = false;
  if (fd_ < 0) {
    folder.problem = "inotify is not available: " + openProblem_;
  } else {
    ok = arm(path, folder);
  }
  if (!ok && problem) *problem = folder.problem;
  folders_[path] = folder;
  return ok;
}

bool FileWatcher::isTemporaryName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name == "4913") return true;
  if (name.size() >= 2 && name.front() == '#' && name.back() == '#') return true;
  return endsWith(name, "~") || endsWith(name, ".swp") || endsWith(name, ".swx") || endsWith(name, ".tmp");
}

void FileWatcher::markChanged(const std::string& path, std::int64_t nowMs) {
  Pending pending;
  pending.at = nowMs;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    pending.size = st.st_size;
    pending.mtimeNs = nanoseconds(st.st_mtim);
    pending.ctimeNs = nanoseconds(st.st_ctim);
    // The event may have waited a long time to be read (a slow frame): a
    // file that last changed longer than the settle time ago counts from
    // that change, not from now.
    const std::int64_t ageMs = (wallClockNs() - pending.ctimeNs) / 1000000;
    if (ageMs >= kSettleMs) pending.at = nowMs - ageMs;
  }
  pending_[path] = pending;
}

void FileWatcher::markFolderChanged(const std::string& path, std::int64_t nowMs) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (isTemporaryName(name)) continue;
    const std::string file = path + "/" + name;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    markChanged(file, nowMs);
    pending_[file].at = nowMs;  // what a new folder holds may still be arriving
  }
  ::closedir(dir);
}

void FileWatcher::readEvents(std::int64_t nowMs) {
  if (fd_ < 0) return;
  // Aligned as the kernel's records are; one read takes as many whole
  // events as fit.
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more to read now
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        // Events were lost: any file may have changed.
        notes_.push_back("too many file events at once (the event queue overflowed): reading every watched file again");
        for (const auto& folder : folders_) {
          if (folder.second.wd >= 0) markFolderChanged(folder.first, nowMs);
        }
        continue;
      }
      auto folder = std::find_if(folders_.begin(), folders_.end(),
                                 [&](const auto& entry) { return entry.second.wd == event->wd; });
      if (folder == folders_.end()) continue;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The folder went (or moved away, taking the watch with it): its
        // name is looked for again at the next check.
        if (event->mask & IN_MOVE_SELF) inotify_rm_watch(fd_, folder->second.wd);
        folder->second.wd = -1;
        folder->second.problem = "the folder was removed or moved away";
        notes_.push_back("stopped watching " + folder->first + " for saves: " + folder->second.problem +
                         "; watching it again when it is back");
        lastRecheck_ = nowMs - kRecheckMs;  // look for it at once
        continue;
      }
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const std::string name(event->name);  // NUL-padded by the kernel
      if (isTemporaryName(name)) continue;
      markChanged(folder->first + "/" + name, nowMs);
    }
  }
}

void FileWatcher::recheckFolders(std::int64_t nowMs) {
  if (fd_ < 0) return;
  if (recheckedOnce_ && nowMs - lastRecheck_ < kRecheckMs) return;
  recheckedOnce_ = true;
  lastRecheck_ = nowMs;
  for (auto& entry : folders_) {
    const std::string& path = entry.first;
    Folder& folder = entry.second;
    struct stat st {};
    const bool there = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (folder.wd >= 0 && there && st.st_dev == folder.device && st.st_ino == folder.inode) continue;
    const bool wasWatched = folder.wd >= 0;
    if (wasWatched) {
      // The name now leads to another folder (a fresh copy, a symlink) or
      // to none: the old watch sees nothing the program reads.
      inotify_rm_watch(fd_, folder.wd);
      folder.wd = -1;
    }
    if (arm(path, folder)) {
      notes_.push_back((wasWatched ? "the folder " + path + " was replaced: watching the new one for saves"
                                   : "watching " + path + " for saves again"));
      markFolderChanged(path, nowMs);
    } else if (wasWatched) {
      // (A folder already known to be away is said once, when it went.)
      notes_.push_back("stopped watching " + path + " for saves: " + folder.problem);
    }
  }
}

std::vector<std::string> FileWatcher::poll(std::int64_t nowMs) {
  readEvents(nowMs);
  recheckFolders(nowMs);
  std::vector<std::string> settled;
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& pending = it->second;
    if (nowMs - pending.at < kSettleMs) {
      ++it;
      continue;
    }
    // Still as it was with its last event? A write whose event is not read
    // yet shows here first.
    struct stat st {};
    if (::stat(it->first.c_str(), &st) == 0 &&
        (st.st_size != pending.size || nanoseconds(st.st_mtim) != pending.mtimeNs ||
         nanoseconds(st.st_ctim) != pending.ctimeNs)) {
      markChanged(it->first, nowMs);
      if (nowMs - pending_[it->first].at < kSettleMs) {
        ++it;
        continue;
      }
    }
    settled.push_back(it->first);
    it = pending_.erase(it);
  }
  return settled;
}

std::vector<std::string> FileWatcher::poll() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return poll(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::vector<std::string> FileWatcher::takeNotes() {
  std::vector<std::string> notes;
  notes.swap(notes_);
  return notes;
}

std::vector<std::string> FileWatcher::problems() const {
  std::vector<std::string> lines;
  if (fd_ < 0) lines.push_back("not watching for saves: inotify is not available: " + openProblem_);
  for (const auto& entry : folders_) {
    if (entry.second.wd < 0 && fd_ >= 0) lines.push_back("not watching " + entry.first + " for saves: " + entry.second.problem);
  }
  return lines;
}

}  // namespace platform
