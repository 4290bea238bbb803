#include "platform/FileWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// What a save can look like from the folder: written in place (modify,
// close after writing), renamed onto the name, created anew. A delete
// counts too, so a delete followed by a create settles as one change.
constexpr std::uint32_t kSaveEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

bool endsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

FileWatcher::FileWatcher() { fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC); }

FileWatcher::~FileWatcher() {
  // Closing the descriptor ends every watch on it.
  if (fd_ >= 0) ::close(fd_);
}

bool FileWatcher::watchFolder(const std::string& folder, std::string* problem) {
  if (fd_ < 0) {
    if (problem) *problem = "inotify is not available";
    return false;
  }
  const int wd = inotify_add_watch(fd_, folder.c_str(), kSaveEvents | IN_ONLYDIR);
  if (wd < 0) {
    if (problem) *problem = std::strerror(errno);
    return false;
  }
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  folders_[wd] = path;
  return true;
}

bool FileWatcher::isTemporaryName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name == "4913") return true;
  if (name.size() >= 2 && name.front() == '#' && name.back() == '#') return true;
  return endsWith(name, "~") || endsWith(name, ".swp") || endsWith(name, ".swx") || endsWith(name, ".tmp");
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
      // A removed folder ends its watch; forget it so a reused descriptor
      // number cannot be taken for it.
      if (event->mask & IN_IGNORED) {
        folders_.erase(event->wd);
        continue;
      }
      if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
      const auto folder = folders_.find(event->wd);
      if (folder == folders_.end()) continue;
      const std::string name(event->name);  // NUL-padded by the kernel
      if (isTemporaryName(name)) continue;
      pending_[folder->second + "/" + name] = nowMs;
    }
  }
}

std::vector<std::string> FileWatcher::poll(std::int64_t nowMs) {
  readEvents(nowMs);
  std::vector<std::string> settled;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (nowMs - it->second >= kSettleMs) {
      settled.push_back(it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  return settled;
}

std::vector<std::string> FileWatcher::poll() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return poll(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace platform
