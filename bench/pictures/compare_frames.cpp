// Compares two captures of the demo frame by frame (see FrameCompare.h for
// what counts as the same picture). Prints one line per frame that differs,
// then always the worst frame and a count.
//
//   compare_frames BASE_DIR NEW_DIR [--fps N] [--start MS]
//
// Exit status: 0 when every frame is the same picture, 1 when any frame
// differs or is missing on one side, 2 for bad arguments or unreadable
// folders.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FrameCompare.h"

namespace {

bool parseInt(const char* text, long low, long high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

int usage(const char* problem) {
  std::fprintf(stderr, "compare_frames: %s\nusage: compare_frames BASE_DIR NEW_DIR [--fps N] [--start MS]\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders;
  int fps = 2;
  int startMs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fps" || arg == "--start") {
      if (i + 1 >= argc) return usage(("missing value for " + arg).c_str());
      const bool ok = arg == "--fps" ? parseInt(argv[++i], 1, 1000, fps) : parseInt(argv[++i], 0, 1 << 30, startMs);
      if (!ok) return usage(("bad value for " + arg).c_str());
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage(("unknown option " + arg).c_str());
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() != 2) return usage("two folders are needed");

  std::vector<framecompare::FrameResult> results;
  std::string error;
  const int threads = std::max(1u, std::thread::hardware_concurrency());
  if (!framecompare::compareFolders(folders[0], folders[1], threads, results, error)) {
    std::fprintf(stderr, "compare_frames: %s\n", error.c_str());
    return 2;
  }
  long failed = 0;
  for (const framecompare::FrameResult& result : results) {
    if (result.difference.passes()) continue;
    ++failed;
    std::printf("DIFFERS %s\n", framecompare::describeFrame(result, fps, startMs).c_str());
  }
  std::printf("worst: %s\n", framecompare::describeFrame(*framecompare::worstFrame(results), fps, startMs).c_str());
  std::printf("%zu frames compared, %ld %s (a frame passes with at least %.1f %% of its channel values "
              "within %d/255)\n",
              results.size(), failed, failed == 1 ? "differs" : "differ", framecompare::kRequiredPerMille / 10.0,
              framecompare::kTolerance);
  return failed ? 1 : 0;
}
