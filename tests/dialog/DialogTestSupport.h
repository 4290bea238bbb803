#pragma once
// Helpers for the dialog tests that need a display or the real program:
// running a command, starting the program in a folder of its own and
// waiting for it, and reading its log.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// True when the xdotool program can be run.
bool xdotoolAvailable();

// Runs a shell command; returns its standard output, and its exit status in status.
std::string runCommand(const std::string& command, int* status = nullptr);

// An X server of the test's own (Xvfb, 1920x1080), so keys sent to the
// program cannot reach windows of tests running beside it.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  bool running() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // Runs a shell command with this display.
  std::string run(const std::string& command, int* status = nullptr) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
};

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
  // display: the DISPLAY of the program; empty starts it with no display.
  ProgramRun(const std::filesystem::path& folder, const std::vector<std::string>& args, const std::string& display);
  ~ProgramRun();

  // Waits for the program to end; false when it did not within the time.
  bool wait(int seconds);
  int exitCode() const { return exitCode_; }
  std::vector<std::string> logLines() const;
  std::string standardError() const;
  // The id of the program's first window with exactly this title, or ""
  // when none appeared in time.
  std::string findWindow(const PrivateDisplay& display, const std::string& title, int seconds) const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  pid_t startedPid_ = -1;
  int exitCode_ = -1;
};
