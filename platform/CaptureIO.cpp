#include "platform/CaptureIO.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// ---- StopSignals -------------------------------------------------------------

namespace {

volatile sig_atomic_t g_stopSignal = 0;
const int kStopSignals[2] = {SIGINT, SIGTERM};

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
  for (int i = 0; i < 2; ++i) sigaction(kStopSignals[i], &action, &saved_[i]);
  installed_ = true;
}

void StopSignals::restore() {
  if (!installed_) return;
  for (int i = 0; i < 2; ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
  installed_ = false;
}

int StopSignals::caught() { return g_stopSignal; }

std::string StopSignals::name(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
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

bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string& error) {
  const std::string partial = path + ".part";
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + partial + ": " + systemError(errno);
    return false;
  }
  std::string reason;
  bool ok = writeAll(fd, data, size, reason);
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

bool encodePng(const uint8_t* rgb, int width, int height, int level, std::vector<uint8_t>& out,
               std::string& error) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgb, GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3,
                                               nullptr, nullptr);
  if (!pixbuf) {
    error = "cannot hold a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
    return false;
  }
  const std::string levelText = std::to_string(level < 0 ? 0 : level > 9 ? 9 : level);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* failure = nullptr;
  const gboolean saved =
      gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &failure, "compression", levelText.c_str(), nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    error = std::string("cannot encode a PNG: ") + (failure ? failure->message : "unknown error");
    if (failure) g_error_free(failure);
    g_free(buffer);
    return false;
  }
  out.assign(reinterpret_cast<const uint8_t*>(buffer), reinterpret_cast<const uint8_t*>(buffer) + size);
  g_free(buffer);
  return true;
}

}  // namespace platform
