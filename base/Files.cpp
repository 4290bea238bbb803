/*
 * Maps the engine's '\'-separated, case-blind paths onto the file system and reads and writes
 * whole files through it. resolvePath is the one entry for names: it swaps the separator,
 * redirects a leading "data" to the folder set by setDataFolder, and repairs the case of each
 * component with findCaseInsensitive. openRegular, listDirectory and writeLines all pass their
 * names through it. Reads layer openRegular, readAll, readText and readLines, each adding one
 * step: the descriptor and size limit, the whole bytes, the byte-order mark, and the split lines.
 * Writes go through openRegularForWriting, which refuses anything but a regular file before
 * emptying it.
 */
#include "base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>

#include "base/Log.h"

namespace fs = std::filesystem;

namespace files {

std::string toLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool wildcardMatch(const std::string& pattern, const std::string& name) {
  // Iterative matcher with one backtrack point for the last '*'.
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  // Example: "a*c" against "abxc": 'a' matches, '*' is noted with starN at 1, and 'c' fails on 'b'
  // and then on 'x', each failure retrying one character further on, until 'c' meets 'c'.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match the empty rest, so "abc*" matches "abc"; any other pattern text left over
  // fails.
  return p == pattern.size();
}

namespace {

// Finds an entry of `dir` whose name equals `component` ignoring case.
bool findCaseInsensitive(const fs::path& dir, const std::string& component, std::string& found) {
  std::error_code ec;
  // An empty dir means the working directory; a folder that cannot be listed counts as no match.
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return false;
  const std::string wanted = toLower(component);
  std::vector<std::string> candidates;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (toLower(name) == wanted) candidates.push_back(name);
  }
  if (candidates.empty()) return false;
  std::sort(candidates.begin(), candidates.end());  // the same choice on every run
  found = candidates.front();
  return true;
}

}  // namespace

namespace {
// The only state in this file, read by resolvePath on every call; empty keeps "data" relative to
// the working directory.
std::string g_dataFolder;
}  // namespace

void setDataFolder(const std::string& folder) { g_dataFolder = folder; }

std::string resolvePath(const std::string& enginePath) {
  std::string path = enginePath;
  std::replace(path.begin(), path.end(), '\\', '/');
  // Nothing to resolve; the checks of path[0] and path.back() below need at least one character.
  if (path.empty()) return path;
  // The check after the prefix leaves names such as "database/x" alone; with the folder
  // "/srv/lh/data", "data/graphics/a.png" becomes "/srv/lh/data/graphics/a.png".
  if (!g_dataFolder.empty() && path.compare(0, 4, "data") == 0 && (path.size() == 4 || path[4] == '/'))
    path = g_dataFolder + path.substr(4);

  const bool absolute = path[0] == '/';
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) parts.push_back(part);
  const bool trailingSlash = path.back() == '/';

  fs::path current = absolute ? fs::path("/") : fs::path();
  bool stillExists = true;
  for (const std::string& comp : parts) {
    if (comp.empty() || comp == ".") continue;
    // ".." is appended as it stands, so it goes back up from whatever case-matched folder came
    // before it.
    if (comp == "..") {
      current /= comp;
      continue;
    }
    fs::path exact = current / comp;
    std::error_code ec;
    // Once a component is missing under every spelling, no later one can exist, so the rest are
    // appended as given without listing any more folders.
    if (stillExists && !fs::exists(exact, ec)) {
      std::string found;
      if (findCaseInsensitive(current, comp, found)) {
        current /= found;
        continue;
      }
      stillExists = false;
    }
    current = exact;
  }
  std::string result = current.string();
  if (result.empty()) result = ".";
  // The component walk drops a trailing slash, so it is put back; listDirectory's folder
  // "data/shaders/" keeps its slash this way.
  if (trailingSlash && result.back() != '/') result += '/';
  return result;
}

std::string refusalNote(const std::string& refusal) {
  return refusal.empty() ? std::string() : " (" + refusal + ")";
}

void skipByteOrderMark(std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

namespace {

std::string tooLarge(std::uint64_t limit) {
  std::ostringstream text;
  // A limit of 16 MiB reads "larger than 16 MB"; a limit that is not a whole number of MiB, such
  // as 1500, reads "larger than 1500 bytes".
  if (limit >= kMiB && limit % kMiB == 0) {
    text << "larger than " << limit / kMiB << " MB";
  } else {
    text << "larger than " << limit << " bytes";
  }
  return text.str();
}

}  // namespace

int openRegular(const std::string& enginePath, std::uint64_t limit, std::string& refusal) {
  refusal.clear();
  const std::string path = resolvePath(enginePath);
  // Non-blocking, so that opening a FIFO without a writer returns at once;
  // the type is then checked on what was really opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    // A folder simply is not the file asked for: it fails like a missing
    // file, with the caller's own text.
    if (!S_ISDIR(info.st_mode)) refusal = "not a regular file";
    return -1;
  }
  // Checked on the descriptor before any byte is read; readAll checks again while reading.
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    ::close(fd);
    refusal = tooLarge(limit);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Later reads wait for data as usual; if the flags cannot be read, the descriptor stays
  // non-blocking.
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int openRegularForWriting(const std::string& path, std::string& problem) {
  problem.clear();
  // O_NOFOLLOW: whoever may write the folder must not point the name at
  // another file of ours, which would be emptied and overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    // With O_NOFOLLOW, a symbolic link as the last component fails with ELOOP, which gets its own
    // text; other failures give the system's message.
    problem = errno == ELOOP ? "a symbolic link, not a regular file" : std::strerror(errno);
    return -1;
  }
  // Emptied only once it is known to be a regular file.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (::ftruncate(fd, 0) != 0) {
    problem = std::strerror(errno);
  }
  if (!problem.empty()) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool readAll(const std::string& enginePath, std::string& out, std::uint64_t limit, std::string* refusal) {
  std::string why;
  const int fd = openRegular(enginePath, limit, why);
  // The open's reason is passed on first, and a read error or the size check below may replace it.
  // out is left untouched on any failure, because the bytes are moved into it only at the end.
  if (refusal) *refusal = why;
  if (fd < 0) return false;
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  // The size is checked again while reading: a file may grow after it was
  // measured, and some report no size at all.
  char chunk[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried; any other error ends the read as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      if (refusal) *refusal = std::string("read error: ") + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    // With a limit of 16 MiB, a file that reports 0 bytes but goes on yielding data fails here as
    // soon as the total would pass 16 MiB.
    if (bytes.size() + static_cast<size_t>(n) > limit) {
      ok = false;
      if (refusal) *refusal = tooLarge(limit);
      break;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) return false;
  out = std::move(bytes);
  return true;
}

bool readText(const std::string& enginePath, std::string& out, std::uint64_t limit, std::string* refusal) {
  if (!readAll(enginePath, out, limit, refusal)) return false;
  skipByteOrderMark(out);
  return true;
}

}  // namespace files

void listDirectory(const std::string& pattern, std::vector<std::string>& out, bool wildcard) {
  out.clear();
  std::string full = pattern;
  if (wildcard) full += "*";
  std::replace(full.begin(), full.end(), '\\', '/');
  const size_t slash = full.rfind('/');
  // A pattern without a folder lists the working directory; a folder keeps its trailing '/', which
  // resolvePath preserves.
  const std::string folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? full : full.substr(slash + 1);
  // A pattern ending in a separator, with wildcard off, names no files and leaves out empty.
  if (namePattern.empty()) return;

  std::error_code ec;
  fs::directory_iterator it(files::resolvePath(folder), ec);
  if (ec) return;
  for (const auto& entry : it) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;  // folders are skipped
    const std::string name = entry.path().filename().string();
    if (files::wildcardMatch(namePattern, name)) out.push_back(files::toLower(name));
  }
  // Listings come back in name order: shader pairs are matched by their
  // position in the listing, so the order must not depend on the disk.
  std::sort(out.begin(), out.end());
}

bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase) {
  return readLines(path, out, lowerCase, files::kTextLimit);
}

bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase, std::uint64_t limit) {
  std::string text;
  std::string refusal;
  // out is appended to, not cleared, so the lines of several files can be gathered into one list.
  if (!files::readText(path, text, limit, &refusal)) {
    logEntry("Could not open file ", path, " for reading", files::refusalNote(refusal));
    return false;
  }
  // Lines end at line feeds; a carriage return before one is dropped, and a
  // last line without a line feed still counts.
  size_t at = 0;
  // Example: "a\r\nb\n" gives "a" and "b"; the final line feed adds no empty line, while an empty
  // line between two others is kept.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(lowerCase ? files::toLower(std::move(line)) : std::move(line));
  }
  return true;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string problem;
  const int fd = files::openRegularForWriting(files::resolvePath(path), problem);
  if (fd < 0) return false;
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure rather than being retried, which keeps the loop
    // from spinning.
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // close runs first on every path, so the descriptor is always released; an error from close also
  // fails the write.
  return (::close(fd) == 0) && ok;
}

void splitTokens(const std::string& text, std::vector<std::string>& out) {
  std::istringstream in(text);
  // Appends without clearing out; runs of spaces, tabs or line breaks separate the tokens, so
  // leading and trailing white space yield nothing.
  std::copy(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>(),
            std::back_inserter(out));
}
