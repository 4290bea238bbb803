#pragma once
// The built program started in the background in a folder of its own, for
// tests that talk to it while it runs (type into its dialog, press keys in
// its window) and then wait for it. Its log and standard error stay in the
// folder. It is killed if it is still running when the object goes.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class PrivateDisplay;

class LiveProgram {
 public:
  // display: the DISPLAY of the program; empty starts it with no display.
  LiveProgram(const std::filesystem::path& folder, const std::vector<std::string>& args, const std::string& display);
  ~LiveProgram();
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  // Sends a signal to the program (SIGINT as Ctrl+C would, SIGTERM).
  void sendSignal(int signal) const;
  // Waits for the program to end; false when it did not within the time.
  bool wait(int seconds);
  // The exit status, 128 + the signal when one ended it, -1 while unknown.
  int exitCode() const { return exitCode_; }
  std::string logText() const;
  std::vector<std::string> logLines() const;
  // Waits until the log holds this text; false when it did not in time.
  bool waitForLog(const std::string& text, int seconds) const;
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

// A data folder for running the program in developer mode: the repository's
// pictures, fonts and shaders, its script without the generated sync part,
// a developer-mode configuration and timeline of our own, then `extraScript`.
// With no song in it the demo runs on the system clock.
void makeDeveloperDataFolder(const std::filesystem::path& folder, const std::string& extraScript);
