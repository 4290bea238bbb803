/*
 * Starts a program the way a terminal job runs and collects its exit status and combined output,
 * plus the small helpers the script tests share. The child sets up its own process group, working
 * folder and standard streams before exec; the parent polls it against a 300 s deadline and reads
 * the output file afterwards. The other functions are a bounded wait, shell quoting, a frame count
 * from ffprobe and a search for .part files.
 */
#include "support/ScriptRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "support/TextFiles.h"

namespace fs = std::filesystem;

// Both child and parent call setpgid, so the group exists before `during` runs or kill(-pid) is
// sent, whichever process the scheduler runs first.
ScriptRun runInGroup(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::function<void(pid_t)>& during, const std::vector<std::string>& unset) {
  // A file of its own: a run may start another while it runs.
  static int runs = 0;
  const fs::path outputFile = folder / (".run-output-" + std::to_string(++runs));
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // In the child, any setup failure exits with 127; the parent then reports 127, and the output
    // is empty when the file was never opened.
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
    const int nullIn = open("/dev/null", O_RDONLY);
    dup2(nullIn, 0);
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const std::string& line : env) putenv(const_cast<char*>(line.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does no PATH search, so args[0] must be a path to the program.
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  if (during) during(pid);
  ScriptRun run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  // Polls every 50 ms instead of blocking so the deadline can be checked. On timeout the negative
  // pid kills the whole group, including anything the script started, before the child is reaped.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << args[0] << " did not end within 300 s";
      break;
    }
    sleepMs(50);
  }
  // A run killed by SIGKILL (9) is reported as 128 + 9 = 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = readFile(outputFile);
  fs::remove(outputFile);
  return run;
}

// Checks every 100 ms, then once more after the deadline, so a condition that became true during
// the last sleep still counts.
bool waitFor(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    sleepMs(100);
  }
  return ready();
}

// Each quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'.
std::string shellQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int decodedFrames(const fs::path& video) {
  int status = 0;
  const std::string out = runCommand(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 " +
          shellQuoted("file:" + video.string()),
      &status);
  // -1 when ffprobe fails or prints nothing; atoi gives 0 for text that is not a number.
  return status == 0 && !out.empty() ? std::atoi(out.c_str()) : -1;
}

std::vector<std::string> partFiles(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code missing;
  // With the error_code overload, a missing folder gives no entries instead of throwing. The name
  // must be longer than ".part", so a file named just ".part" is not counted.
  for (const auto& entry : fs::recursive_directory_iterator(folder, missing)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) found.push_back(entry.path().string());
  }
  return found;
}
