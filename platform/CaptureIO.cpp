#include "platform/CaptureIO.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

extern char** environ;

namespace platform {

std::string systemError(int error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text ? text : "unknown error";
}

std::string findProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string folders = path;
  size_t begin = 0;
  while (begin <= folders.size()) {
    size_t end = folders.find(':', begin);
    if (end == std::string::npos) end = folders.size();
    // An empty entry means the working directory.
    const std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
    const std::string candidate = folder + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    begin = end + 1;
  }
  return {};
}

// ---- PipedProcess -----------------------------------------------------------

PipedProcess::~PipedProcess() { kill(); }

bool PipedProcess::start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
  // A write into a pipe whose reader has gone must come back as EPIPE, not
  // end this process.
  std::signal(SIGPIPE, SIG_IGN);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error = "cannot make a pipe: " + systemError(errno);
    return false;
  }
  errors_ = memfd_create("capture-errors", MFD_CLOEXEC);
  if (errors_ < 0) {
    error = "cannot keep the program's errors: " + systemError(errno);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors_, 2);
  // Nothing else of ours (the X connection, the audio device) goes along.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (result != 0) {
    error = "cannot run " + program + ": " + systemError(result);
    close(pipeEnds[1]);
    close(errors_);
    errors_ = -1;
    return false;
  }
  pid_ = pid;
  input_ = pipeEnds[1];
  return true;
}

bool PipedProcess::write(const void* data, size_t size, std::string& error) {
  if (input_ < 0) {
    error = "the program is not running";
    return false;
  }
  return writeAll(input_, data, size, error);
}

bool PipedProcess::finish(std::string& error) {
  if (pid_ <= 0) {
    error = "the program is not running";
    return false;
  }
  if (input_ >= 0) close(input_);
  input_ = -1;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  pid_ = -1;
  if (waited < 0) {
    error = "cannot wait for the program: " + systemError(errno);
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (WIFEXITED(status)) {
    error = "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    error = "was ended by signal " + std::to_string(WTERMSIG(status));
  } else {
    error = "ended abnormally";
  }
  const std::string last = lastErrorLine();
  if (!last.empty()) error += ": " + last;
  return false;
}

void PipedProcess::kill() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (errors_ >= 0) close(errors_);
  errors_ = -1;
}

std::string PipedProcess::lastErrorLine() const {
  if (errors_ < 0) return {};
  const off_t size = lseek(errors_, 0, SEEK_END);
  if (size <= 0) return {};
  const off_t from = size > 4096 ? size - 4096 : 0;
  std::string text(static_cast<size_t>(size - from), '\0');
  const ssize_t got = pread(errors_, &text[0], text.size(), from);
  if (got <= 0) return {};
  text.resize(static_cast<size_t>(got));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const size_t lineStart = text.find_last_of("\r\n");
  return lineStart == std::string::npos ? text : text.substr(lineStart + 1);
}

bool runForOutput(const std::string& program, const std::vector<std::string>& args, std::string& output,
                  std::string& error) {
  output.clear();
  const int out = memfd_create("program-output", MFD_CLOEXEC);
  const int err = memfd_create("program-errors", MFD_CLOEXEC);
  if (out < 0 || err < 0) {
    error = "cannot keep the output of " + program + ": " + systemError(errno);
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  bool ok = false;
  if (result != 0) {
    error = "cannot run " + program + ": " + systemError(result);
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    auto readAllOf = [](int fd) {
      std::string text;
      const off_t size = lseek(fd, 0, SEEK_END);
      if (size > 0) {
        text.resize(static_cast<size_t>(std::min<off_t>(size, 1 << 20)));
        const ssize_t got = pread(fd, &text[0], text.size(), 0);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
      }
      return text;
    };
    output = readAllOf(out);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ok = true;
    } else {
      error = WIFEXITED(status) ? program + " exited with status " + std::to_string(WEXITSTATUS(status))
                                : program + " was ended by signal " + std::to_string(WTERMSIG(status));
      std::string errors = readAllOf(err);
      while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r' || errors.back() == ' '))
        errors.pop_back();
      const size_t lineStart = errors.find_last_of("\r\n");
      const std::string last = lineStart == std::string::npos ? errors : errors.substr(lineStart + 1);
      if (!last.empty()) error += ": " + last;
    }
  }
  close(out);
  close(err);
  return ok;
}

namespace {

// The process holding an flock on the file fd is open on, from /proc/locks
// (lines like "3: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the
// process and the inode of each lock); 0 when it cannot be told.
long flockHolder(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return 0;
  FILE* locks = fopen("/proc/locks", "re");
  if (!locks) return 0;
  char line[256];
  const std::string inode = ":" + std::to_string(static_cast<unsigned long>(info.st_ino));
  long holder = 0;
  while (fgets(line, sizeof line, locks)) {
    char kind[16], mode[16], access[16], where[64];
    long pid = 0;
    if (sscanf(line, "%*[^:]: %15s %15s %15s %ld %63s", kind, mode, access, &pid, where) != 5) continue;
    const std::string place = where;
    if (std::string(kind) == "FLOCK" && place.size() > inode.size() &&
        place.compare(place.size() - inode.size(), inode.size(), inode) == 0 && pid > 0) {
      holder = pid;
      break;
    }
  }
  fclose(locks);
  return holder;
}

}  // namespace

bool lockOutputFile(int fd, long& holder) {
  holder = 0;
  // A POSIX record lock, not flock alone: its holder's process id can be
  // asked for, so a refused writer can name the one that is writing.
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &lock) == 0) {
    // And an flock too: the shell scripts that write the same video
    // (scripts/export, while it renders and joins) can take only that
    // kind, and hold it on this file for as long as they write it.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    holder = flockHolder(fd);
    lock.l_type = F_UNLCK;
    fcntl(fd, F_SETLK, &lock);
    return false;
  }
  struct flock probe;
  std::memset(&probe, 0, sizeof probe);
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) holder = probe.l_pid;
  return false;
}

bool lockOutputFolder(int fd, long& holder) {
  holder = 0;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  holder = flockHolder(fd);
  return false;
}

// ---- StopSignals -------------------------------------------------------------

namespace {

volatile sig_atomic_t g_stopSignal = 0;
const int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void noteStopSignal(int signal) { g_stopSignal = signal; }

}  // namespace

void StopSignals::install() {
  if (installed_) return;
  g_stopSignal = 0;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted calls: a write to ffmpeg or a wait for a buffer goes on, and
  // the frame loop sees the flag at its next end test.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &saved_[i]);
  installed_ = true;
}

void StopSignals::restore() {
  if (!installed_) return;
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
  installed_ = false;
}

int StopSignals::caught() { return g_stopSignal; }

std::string StopSignals::name(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  if (signal == SIGHUP) return "SIGHUP";
  return "signal " + std::to_string(signal);
}

// ---- DisplayLossGuard ---------------------------------------------------------

namespace {

// Xlib's types, kept opaque: SDL loads the library itself, so it is looked
// up at run time instead of being linked.
using XIOErrorHandler = int (*)(void* display);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);

void (*g_displayLost)() = nullptr;
XIOErrorHandler g_previousIOHandler = nullptr;

SetIOErrorHandler xlibSetIOErrorHandler() {
  // RTLD_NOLOAD: only a library that is already in the process.
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
  dlclose(library);  // still loaded: SDL holds it
  return set;
}

extern "C" int onDisplayLost(void* display) {
  if (g_displayLost) g_displayLost();
  // Not reached while a guard is installed; otherwise Xlib's own ending.
  return g_previousIOHandler ? g_previousIOHandler(display) : 0;
}

}  // namespace

void DisplayLossGuard::install(void (*lost)()) {
  if (installed_) return;
  const SetIOErrorHandler set = xlibSetIOErrorHandler();
  if (!set) return;
  g_displayLost = lost;
  g_previousIOHandler = set(onDisplayLost);
  installed_ = true;
}

void DisplayLossGuard::restore() {
  if (!installed_) return;
  g_displayLost = nullptr;
  if (const SetIOErrorHandler set = xlibSetIOErrorHandler()) set(g_previousIOHandler);
  installed_ = false;
}

// ---- files ------------------------------------------------------------------

bool writeAll(int fd, const void* data, size_t size, std::string& error) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = systemError(errno);
      return false;
    }
    if (written == 0) {
      error = systemError(ENOSPC);
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

int openOutputFile(const std::string& path, bool truncate, std::string& error) {
  // O_NONBLOCK: opening a FIFO for writing would wait for a reader; this way
  // it fails at once (or opens and is refused below). O_NOFOLLOW: a link at
  // the name must not send the output elsewhere.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int cause = errno;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error = path + " is not a regular file";
    } else {
      error = "cannot write " + path + ": " + systemError(cause);
    }
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = path + " is not a regular file";
    return -1;
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    error = "cannot write " + path + ": " + systemError(errno);
    close(fd);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string& error) {
  const std::string partial = path + ".part";
  const int fd = openOutputFile(partial, true, error);
  if (fd < 0) return false;
  std::string reason;
  bool ok = writeAll(fd, data, size, reason);
  // On disk before it takes the final name: after a power cut a file
  // under that name holds all of its bytes, not a hole.
  if (ok && fsync(fd) != 0) {
    reason = systemError(errno);
    ok = false;
  }
  // Some file systems report a full disk only when the file is closed.
  if (close(fd) != 0 && ok) {
    reason = systemError(errno);
    ok = false;
  }
  if (ok && rename(partial.c_str(), path.c_str()) != 0) {
    reason = systemError(errno);
    ok = false;
  }
  if (!ok) {
    unlink(partial.c_str());
    error = "cannot write " + path + ": " + reason;
  }
  return ok;
}

// ---- PNG --------------------------------------------------------------------

namespace {

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value >> 24);
  out[at + 1] = static_cast<uint8_t>(value >> 16);
  out[at + 2] = static_cast<uint8_t>(value >> 8);
  out[at + 3] = static_cast<uint8_t>(value);
}

// Appends a chunk whose data is already in place after room for its length
// and type: fills those in and appends the CRC of type and data.
void closeChunk(std::vector<uint8_t>& out, size_t start, const char* type) {
  const size_t length = out.size() - start - 8;
  put32(out, start, static_cast<uint32_t>(length));
  std::memcpy(&out[start + 4], type, 4);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), &out[start + 4], static_cast<uInt>(length + 4));
  out.resize(out.size() + 4);
  put32(out, out.size() - 4, static_cast<uint32_t>(crc));
}

size_t openChunk(std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + 8);
  return start;
}

}  // namespace

bool encodePng(const uint8_t* rgb, int width, int height, int level, std::vector<uint8_t>& out,
               std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "cannot hold a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
    return false;
  }
  level = level < 0 ? 0 : level > 9 ? 9 : level;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const size_t rawBytes = (rowBytes + 1) * static_cast<size_t>(height);

  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  // Rendered frames compress well enough with the Sub filter on every row
  // (each pixel minus its left neighbour) and run-length matches, at about
  // half the time of trying every filter per row with a full match search;
  // the higher levels are for when size matters more than time.
  const int strategy = level <= 3 ? Z_RLE : Z_DEFAULT_STRATEGY;
  if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) {
    error = "cannot encode a PNG: zlib could not start";
    return false;
  }
  const uint8_t filter = level == 0 ? 0 : 1;  // None when nothing is compressed, else Sub

  out.clear();
  out.reserve(64 + deflateBound(&stream, static_cast<uLong>(rawBytes)));
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.assign(kSignature, kSignature + 8);

  size_t chunk = openChunk(out);
  out.resize(out.size() + 13);
  put32(out, chunk + 8, static_cast<uint32_t>(width));
  put32(out, chunk + 12, static_cast<uint32_t>(height));
  out[chunk + 16] = 8;  // bits per sample
  out[chunk + 17] = 2;  // RGB
  // deflate, the five row filters, no interlace
  out[chunk + 18] = out[chunk + 19] = out[chunk + 20] = 0;
  closeChunk(out, chunk, "IHDR");

  chunk = openChunk(out);
  size_t written = out.size();
  out.resize(written + deflateBound(&stream, static_cast<uLong>(rawBytes)));
  std::vector<uint8_t> row(rowBytes + 1);
  row[0] = filter;
  bool finished = false;
  bool failed = false;
  for (int y = 0; y < height && !failed; ++y) {
    const uint8_t* from = rgb + static_cast<size_t>(y) * rowBytes;
    uint8_t* to = row.data() + 1;
    if (filter == 1) {
      std::memcpy(to, from, 3);
      for (size_t i = 3; i < rowBytes; ++i) to[i] = static_cast<uint8_t>(from[i] - from[i - 3]);
    } else {
      std::memcpy(to, from, rowBytes);
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // Runs until zlib has taken the row (and, at the end, written its last
    // bytes); the buffer grows should the bound ever fall short.
    for (;;) {
      if (out.size() == written) out.resize(out.size() + rowBytes + 64);
      const size_t room = std::min<size_t>(out.size() - written, 1u << 30);
      stream.next_out = &out[written];
      stream.avail_out = static_cast<uInt>(room);
      const int result = deflate(&stream, flush);
      written += room - stream.avail_out;
      if (result == Z_STREAM_END) {
        finished = true;
        break;
      }
      if (result != Z_OK && result != Z_BUF_ERROR) {
        failed = true;
        break;
      }
      if (stream.avail_in == 0 && flush == Z_NO_FLUSH) break;
    }
  }
  deflateEnd(&stream);
  if (!finished) {
    error = "cannot encode a PNG: zlib failed";
    out.clear();
    return false;
  }
  const size_t dataEnd = written;
  out.resize(dataEnd);
  closeChunk(out, chunk, "IDAT");
  closeChunk(out, openChunk(out), "IEND");
  return true;
}

}  // namespace platform
