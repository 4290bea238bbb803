/*
 * Provides the test helpers built on child processes. runCommand reads a shell command's output
 * through popen. PrivateDisplay forks an Xvfb server and reads its display number back through a
 * pipe. ScratchFolder makes a folder under /tmp and deletes it on destruction. ProgramRun forks
 * the built program into a given folder with a filtered environment and sends its stderr to a file
 * there; logLines, standardError and findWindow then read that folder and the display.
 */
#include "DialogTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

bool xdotoolAvailable() {
  int status = -1;
  // `command -v` exits 0 only when xdotool is found; status stays -1 if popen itself fails.
  runCommand("command -v xdotool >/dev/null 2>&1", &status);
  return status == 0;
}

std::string runCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int result = pclose(pipe);
  // A shell ended by a signal reports -1, the same as a popen failure.
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  const std::string fdText = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // With -displayfd, Xvfb picks a free display number and writes it, ended by a newline, to the
    // inherited write end of the pipe.
    execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only when exec fails, for example when Xvfb is not installed. The pipe then closes
    // unwritten, so name_ stays empty and running() is false.
    _exit(127);
  }
  // The parent must drop its copy of the write end; otherwise read would never see end of file
  // when the child exits without writing.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // Each byte may take up to 20 s to arrive. A timeout, end of file or newline ends the loop, so
  // "99\n" gives ":99".
  while (poll(&wait, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
  // pid_ stays -1 when pipe fails, and is negative when fork fails; neither case is killed.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string PrivateDisplay::run(const std::string& command, int* status) const {
  // The prefix sets DISPLAY for that one command only.
  return runCommand("DISPLAY=" + name_ + " " + command, status);
}

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/lh-dialog-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? made : "";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

ProgramRun::ProgramRun(const std::filesystem::path& folder, const std::vector<std::string>& args,
                       const std::string& display)
    : folder_(folder) {
  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are made.
  std::vector<std::string> argStore{LH_BINARY_PATH};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // All inherited display variables are dropped, so the child reaches only the given display, or
    // none when display is empty.
    if (entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("NO_AT_BRIDGE=", 0) == 0 ||
        entry.rfind("DISPLAY=", 0) == 0)
      continue;
    envStore.push_back(entry);
  }
  if (!display.empty()) envStore.push_back("DISPLAY=" + display);
  // No accessibility bus runs under the test server; do not wait for one.
  envStore.push_back("NO_AT_BRIDGE=1");
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string folderText = folder.string();
  const std::string errPath = (folder / "stderr.txt").string();
  pid_ = fork();
  if (pid_ == 0) {
    // The program writes log.txt in its working folder, which is where logLines reads it.
    if (chdir(folderText.c_str()) != 0) _exit(127);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    const int out = open("/dev/null", O_WRONLY);
    if (out >= 0) dup2(out, 1);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // startedPid_ survives wait resetting pid_, so findWindow can still match windows by process.
  startedPid_ = pid_;
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    // A child that wait did not reap is killed outright rather than asked to stop.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ProgramRun::wait(int seconds) {
  if (pid_ <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // A death by signal maps to 128 plus the signal number, the same as a shell reports it.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::vector<std::string> ProgramRun::logLines() const {
  std::vector<std::string> lines;
  std::ifstream in(folder_ / "log.txt");
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string ProgramRun::standardError() const {
  std::ifstream in(folder_ / "stderr.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ProgramRun::findWindow(const PrivateDisplay& display, const std::string& title, int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string ids = display.run("xdotool search --all --pid " + std::to_string(startedPid_) + " --name '^" +
                                  title + "$' 2>/dev/null");
    const size_t end = ids.find('\n');
    // Only the first id is returned; an empty first line counts as not found, and the search
    // retries every 100 ms.
    if (end != std::string::npos && end > 0) return ids.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}
