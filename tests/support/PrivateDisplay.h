#pragma once
// An X server of the test's own (Xvfb on a free display number), so keys
// sent to a program cannot reach windows of tests running beside it, and
// xdotool to drive it. With a frame-buffer folder the server keeps its
// screen in a file there, which Screenshot reads.

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

// True when the xdotool program can be run.
bool xdotoolAvailable();
// True when both Xvfb and xdotool can be run.
bool xvfbAndXdotoolAvailable();

class PrivateDisplay {
 public:
  // screen: "WIDTHxHEIGHTxDEPTH". fbDir: where the server keeps its screen
  // (empty: nowhere, and grab() fails).
  explicit PrivateDisplay(const std::string& screen = "1920x1080x24", const std::filesystem::path& fbDir = {});
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool running() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // Runs a shell command with this display; returns its standard output.
  std::string run(const std::string& command, int* status = nullptr) const;
  // Runs xdotool with these arguments, its output discarded; returns its status.
  int xdotool(const std::string& args) const;
  // The screen as RGB rows, top first, from the server's frame-buffer file.
  bool grab(int& width, int& height, std::vector<unsigned char>& rgb) const;

 private:
  std::filesystem::path fbDir_;
  pid_t pid_ = -1;
  std::string name_;
};

// A picture of a PrivateDisplay's screen, RGB rows top first.
class Screenshot {
 public:
  bool take(const PrivateDisplay& display) { return display.grab(width, height, rgb); }
  std::array<int, 3> at(int x, int y) const;
  // The mean brightness of a rectangle, 0..255.
  double brightness(int x, int y, int w, int h) const;
  // Pixels of a rectangle that are clearly red.
  int redPixels(int x, int y, int w, int h) const;
  // Saves the picture beside the program under test, for a person to look
  // at, as PNG or binary PPM; returns the path.
  std::string savePng(const std::string& name) const;
  std::string savePpm(const std::string& name) const;

  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};
