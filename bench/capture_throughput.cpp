// Capture throughput of the real program: a busy minute of the demo
// (120-180 s: the noise, the camera moving off, the beams and the globe) at
// 1280 x 720 and 30 fps, into PNG frames and into an H.264 video with the
// music. Reports frames per second of wall time and, from the program's own
// summary, where each frame's time went: rendering, reading back, waiting
// for the output thread, and the output thread's own work per frame.
//
// Beside them, the PNG encoding of one such frame alone, at three zlib
// levels: the work the output thread does for each frame of a folder.
//
// Needs a display (run under xvfb-run) and the ffmpeg program. The range can
// be shortened for a quick look with LH_CAPTURE_BENCH_MS=milliseconds.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CaptureIO.h"
#include "platform/ImageDecoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartMs = 120000;
constexpr int kBusyMinuteMs = 60000;

int rangeMs() {
  const char* text = std::getenv("LH_CAPTURE_BENCH_MS");
  const int ms = text ? std::atoi(text) : 0;
  return ms > 0 ? ms : kBusyMinuteMs;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs the program in `folder`; returns its exit status and standard error.
int runProgram(const fs::path& folder, std::vector<std::string> args, std::string& errors) {
  args.insert(args.begin(), LH_BINARY_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  const std::string errorsPath = (folder / "stderr.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int out = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(out, 2);
    setenv("ALSOFT_DRIVERS", "null", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  errors = readAll(errorsPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "per frame: 41.0 ms rendering, 3.0 ms reading back, 0.0 ms waiting for
// the output; the output thread worked 25.0 ms"
void reportTiming(benchmark::State& state, const std::string& errors) {
  static const std::regex timing(
      "per frame: ([0-9.]+) ms rendering, ([0-9.]+) ms reading back, ([0-9.]+) ms waiting for the output; "
      "the output thread worked ([0-9.]+) ms");
  std::smatch match;
  if (!std::regex_search(errors, match, timing)) return;
  state.counters["render_ms"] = std::stod(match[1]);
  state.counters["readback_ms"] = std::stod(match[2]);
  state.counters["wait_ms"] = std::stod(match[3]);
  state.counters["output_ms"] = std::stod(match[4]);
}

void capture(benchmark::State& state, const std::string& output) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return;
  }
  const int span = rangeMs();
  const long frames = (static_cast<long>(span) * 30 + 999) / 1000;
  std::string pattern = (fs::temp_directory_path() / "lh-capture-bench-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const fs::path folder = pattern;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder / "data");
  std::string errors;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    const int status = runProgram(folder,
                                  // Each iteration replaces the frames of the one before.
                                  {"--capture", output, "--replace", "--mode", "1280x720", "--fps", "30",
                                   "--samples", "0", "--start", std::to_string(kStartMs), "--end",
                                   std::to_string(kStartMs + span)},
                                  errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (status != 0) {
      state.SkipWithError(("the capture failed: " + errors).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  // The program's own wall time of the capture, without start-up and
  // loading, is in its summary: "... in 61.2 s (29.4 fps)".
  std::smatch match;
  if (std::regex_search(errors, match, std::regex("in ([0-9.]+) s \\(([0-9.]+) fps\\)"))) {
    state.counters["capture_fps"] = std::stod(match[2]);
    state.counters["realtime_x"] = std::stod(match[2]) / 30.0;
  }
  state.counters["frames"] = static_cast<double>(frames);
  reportTiming(state, errors);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// One real frame of the busy minute, as the output thread gets it.
bool busyFrame(std::vector<uint8_t>& rgb, int& width, int& height) {
  std::string pattern = (fs::temp_directory_path() / "lh-capture-bench-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) return false;
  const fs::path folder = pattern;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder / "data");
  std::string errors;
  const int status = runProgram(folder,
                                {"--capture", "one", "--mode", "1280x720", "--fps", "30", "--samples", "0",
                                 "--start", std::to_string(kStartMs + 30000), "--frames", "1"},
                                errors);
  platform::DecodedPixels pixels;
  std::string error;
  const bool ok = status == 0 && platform::decodeImage(readAll(folder / "one" / "frame_000000.png"), 3, pixels, error);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (!ok) return false;
  rgb.assign(pixels.pixels.begin(), pixels.pixels.end());
  width = pixels.width;
  height = pixels.height;
  return true;
}

void BM_EncodePngFrame(benchmark::State& state) {
  static std::vector<uint8_t> rgb;
  static int width = 0, height = 0;
  if (rgb.empty() && (!std::getenv("DISPLAY") || !busyFrame(rgb, width, height))) {
    state.SkipWithError("no frame to encode (needs an X display)");
    return;
  }
  std::vector<uint8_t> png;
  std::string error;
  for (auto _ : state) {
    if (!platform::encodePng(rgb.data(), width, height, static_cast<int>(state.range(0)), png, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["png_kb"] = static_cast<double>(png.size()) / 1024.0;
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CapturePngFrames(benchmark::State& state) { capture(state, "frames"); }
void BM_CaptureMp4Video(benchmark::State& state) { capture(state, "busy.mp4"); }

BENCHMARK(BM_EncodePngFrame)->Arg(0)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapturePngFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CaptureMp4Video)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
