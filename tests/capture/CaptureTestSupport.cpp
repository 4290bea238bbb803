/*
 * Test helpers that start the program and outside tools as child processes and look at what they
 * leave. runProgram forks, gives the child its folder, extra environment lines, standard streams
 * and an optional file-size limit, then execs the binary. The parent waits for it and reads
 * standard error back from a file in the run folder. OwnXServer starts Xvfb, learns its display
 * number through a pipe and reaps it in stop or the destructor. ScopedPath swaps PATH for its
 * lifetime.
 */
#include "CaptureTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/CapturePlan.h"
#include "support/TextFiles.h"

namespace capturetest {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // Errors are swallowed, so a missing or unreadable folder gives an empty list instead of an
  // exception.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name != kCaptureRecordName) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

ScopedPath::ScopedPath(const std::string& value) {
  const char* previous = std::getenv("PATH");
  // Remembering whether PATH existed at all lets the destructor unset it rather than set it to an
  // empty value.
  had_ = previous != nullptr;
  if (previous) previous_ = previous;
  setenv("PATH", value.c_str(), 1);
}

ScopedPath::~ScopedPath() {
  if (had_) {
    setenv("PATH", previous_.c_str(), 1);
  } else {
    unsetenv("PATH");
  }
}

ProgramRun runProgram(const fs::path& folder, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment, long fileSizeLimit) {
  std::error_code ignored;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder / "data", ignored);
  const std::string errorsPath = (folder / "stderr.txt").string();
  std::vector<std::string> words = {LH_BINARY_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into words, which lives until execv, so they stay valid.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;

  const pid_t pid = fork();
  if (pid == 0) {
    // Status 126 (chdir failed) and 127 (execv failed) set setup failures apart from the program's
    // own statuses.
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (std::string& line : env) putenv(&line[0]);
    const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(errors, 2);
    if (fileSizeLimit > 0) {
      // Ignored, the signal turns into a failing write with EFBIG, which
      // the writer sees as it would a full disk.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  // status stays -1 when fork or waitpid fails or the child dies by a signal.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.errors = readFile(errorsPath);
  fs::remove(errorsPath, ignored);
  return run;
}

OwnXServer::OwnXServer() {
  int ready[2];
  if (pipe(ready) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(nothing, 2);
    // pipe() does not set close-on-exec, so this write end survives execlp and Xvfb writes its
    // display number into it.
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, the read below sees end-of-file if Xvfb exits or never
  // starts.
  close(ready[1]);
  if (pid < 0) {
    close(ready[0]);
    return;
  }
  pid_ = pid;
  // The server writes its display number once it takes clients.
  std::string number;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (number.empty()) {
    stop(SIGKILL);
    return;
  }
  display_ = ":" + number;
}

OwnXServer::~OwnXServer() { stop(SIGKILL); }

void OwnXServer::stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // 600 polls of 100 ms make the one-minute grace; after that the server is killed outright and
  // reaped with a blocking wait.
  for (int i = 0; i < 600; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(100000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string probe(const fs::path& file, const std::string& options) {
  const std::string command = "ffprobe -v error " + options + " '" + file.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  return output;
}

bool displayAvailable() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace capturetest
