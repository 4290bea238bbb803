#pragma once
// Helpers for the dialog tests that need a display or the real program:
// running a command, starting the program in a folder of its own and
// waiting for it, and reading its log.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// True when an X display is named in the environment.
bool displayAvailable();
// True when the xdotool program can be run.
bool xdotoolAvailable();

// Runs a shell command; returns its standard output, and its exit status in status.
std::string runCommand(const std::string& command, int* status = nullptr);

// A temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The built program, started in a folder with a given command line.
class ProgramRun {
 public:
  // withoutDisplay: the program is started with no display in its environment.
  ProgramRun(const std::filesystem::path& folder, const std::vector<std::string>& args, bool withoutDisplay = false);
  ~ProgramRun();

  // Waits for the program to end; false when it did not within the time.
  bool wait(int seconds);
  int exitCode() const { return exitCode_; }
  std::vector<std::string> logLines() const;
  std::string standardError() const;
  // The id of the first window with exactly this title, or "" after the time.
  std::string findWindow(const std::string& title, int seconds) const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int exitCode_ = -1;
};
