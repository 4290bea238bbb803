#include "CaptureTestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TextFiles.h"

namespace capturetest {

namespace fs = std::filesystem;

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ScopedPath::ScopedPath(const std::string& value) {
  const char* previous = std::getenv("PATH");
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
                      const std::vector<std::string>& environment) {
  std::error_code ignored;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder / "data", ignored);
  const std::string errorsPath = (folder / "stderr.txt").string();
  std::vector<std::string> words = {LH_BINARY_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (std::string& line : env) putenv(&line[0]);
    const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(errors, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.errors = readFile(errorsPath);
  fs::remove(errorsPath, ignored);
  return run;
}

bool displayAvailable() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace capturetest
