#pragma once
// The program's command line. Without options the program behaves as it
// always has: the configuration dialog, then the demo. Options are additions
// for users and tests.

#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool version = false;
  bool noDialog = false;
  int modeWidth = 0;   // 0: not given
  int modeHeight = 0;
  int windowed = -1;   // -1 not given, 0 --fullscreen, 1 --windowed
  int samples = -1;    // -1 not given
  bool mute = false;
  bool alternative = false;
  long frames = -1;    // -1: no limit
  int startMs = -1;    // -1: not given
  std::string capturePath;
  bool replace = false;  // a frames folder may hold an earlier capture's frames
  bool resume = false;   // a frames folder keeps its complete frames; the rest are rendered
  int crf = 23;          // x264 quality of a video capture (0: lossless)
  bool sharp = false;    // post-processing targets sized for the output, not 1024
  int fps = 60;
  int endMs = -1;
  std::string dataFolder;  // --data: the production's data folder; empty: look it up
  bool poemdisk = false;
  std::string poemdiskScript = "data/poemdisk.txt";
};

// Parses argv. On a bad option returns false with a one-line reason in error.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

// The usage text printed by --help and after a bad option.
std::string usageText();

// The options of this run (defaults until main has parsed them).
const CommandLine& commandLine();
void setCommandLine(const CommandLine& options);
