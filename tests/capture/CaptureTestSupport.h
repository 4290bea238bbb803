#pragma once
// Helpers of the capture tests: folder listings, a PATH set for the length
// of a test, and running the program with environment lines of its own.

#include <filesystem>
#include <string>
#include <vector>

namespace capturetest {

// The names in a folder (files and folders, not hidden ones excluded), sorted.
std::vector<std::string> filesIn(const std::filesystem::path& folder);

// Sets PATH while the object lives.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value);
  ~ScopedPath();

 private:
  std::string previous_;
  bool had_;
};

struct ProgramRun {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string errors;  // what it wrote to standard error
};

// Runs the program in `folder` (which gets a link to the repository's data)
// with the arguments, each passed as one word, and `environment` lines
// ("NAME=value") added to its environment.
ProgramRun runProgram(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {});

// True when an X display is there for the program to open its window.
bool displayAvailable();

}  // namespace capturetest
