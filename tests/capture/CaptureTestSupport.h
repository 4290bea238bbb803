#pragma once
// Helpers of the capture tests: folder listings, a PATH set for the length
// of a test, and running the program with environment lines of its own.

#include <filesystem>
#include <string>
#include <vector>

namespace capturetest {

// The names in a folder (files and folders, hidden ones too), sorted; the
// record a capture keeps beside its frames is left out.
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
// fileSizeLimit > 0: no file the program or its children write may grow
// past that many bytes (a disk that fills up at that point, as far as the
// writer can tell: the write fails with "File too large").
ProgramRun runProgram(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {}, long fileSizeLimit = 0);

// An X server (Xvfb) of the test's own, which the test can end while a
// program uses it. Not running when Xvfb cannot be started.
class OwnXServer {
 public:
  OwnXServer();
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  bool running() const { return pid_ > 0; }
  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  // Sends the server a signal and waits (up to a minute) for it to end.
  void stop(int signal);

 private:
  int pid_ = -1;
  std::string display_;
};

// True when an X display is there for the program to open its window.
bool displayAvailable();

// What ffprobe prints (errors included) for a file with these options.
std::string probe(const std::filesystem::path& file, const std::string& options);

}  // namespace capturetest
