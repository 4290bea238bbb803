#pragma once
// Runs the real program the way a user would, in a folder of its own with a
// copy of the shipped data, and collects what it left behind: exit status,
// log.txt and its standard output and error. A run that does not end within
// its time limit is killed and reported as a hang. Needs a display (the
// tests run under xvfb-run) unless the run is meant to fail without one.

#include <filesystem>
#include <string>
#include <vector>

#include "TextFiles.h"

// The repository's data folder.
std::filesystem::path shippedData();

// A fresh folder under /tmp, removed with everything in it at the end.
class RunFolder {
 public:
  RunFolder();
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path data() const { return path_ / "data"; }
  // Copies the shipped data folder into this folder (real copies, so a
  // case may break any file without touching the repository).
  void copyShippedData() const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exitStatus = -1;    // the program's exit status, -1 when it died of a signal
  int signal = 0;         // the signal that ended it, 0 when it exited
  bool timedOut = false;  // killed after the time limit
  std::string log;        // log.txt
  std::string output;     // standard output, and error unless kept apart
  std::string errors;     // standard error, when kept apart from the output

  bool endedCleanly() const { return !timedOut && signal == 0 && exitStatus == 0; }
  // Text of a sanitizer report in the output, or empty.
  std::string sanitizerReport() const;
  // Everything worth showing when a check fails.
  std::string describe() const;
};

struct RunOptions {
  std::vector<std::string> arguments;
  int timeLimitSeconds = 300;
  // Runs the program as an unprivileged user, so file permissions apply
  // even when the tests run as root.
  bool unprivileged = false;
  // Variables removed from the program's environment (say DISPLAY, to run
  // it without a display), and "NAME=value" lines added to it.
  std::vector<std::string> unsetVariables;
  std::vector<std::string> environment;
  // Keeps standard error apart from standard output, in `errors`.
  bool separateErrors = false;
  // Runs this copy of the program instead of the one built (say one laid
  // out as installed under a prefix).
  std::string program;
};

RunResult runProgram(const RunFolder& folder, const RunOptions& options);
RunResult runProgram(const std::filesystem::path& folder, const RunOptions& options);
// The same with a command line of words separated by spaces, added to the
// arguments of `options`.
RunResult runProgram(const std::filesystem::path& folder, const std::string& commandLine, RunOptions options = {});

// Bytes from a fixed-seed generator: the same "random" file every run.
std::string randomBytes(std::size_t count, unsigned seed);

