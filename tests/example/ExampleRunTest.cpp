// The example production of the guide, examples/beacon, played whole by the
// real program as `lumenhaven --data DIR --capture FRAMES` (a fixed clock:
// frame k shows demo time k * 100 ms): it ends cleanly with nothing wrong
// in its log, its frames are not black, and its picture follows its sync
// data: a frame on a "pulse" trigger is clearly brighter than one between
// two triggers, the frames picked by the trigger times in its own script.
// Needs a display (the tests run under xvfb-run).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/Image.h"
#include "support/ProgramRun.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFps = 10;
constexpr int kFrameMs = 1000 / kFps;

fs::path exampleData() { return fs::path(LH_SOURCE_DIR) / "examples" / "beacon" / "data"; }

// The lines of the blocks of a script with this header ("trigger pulse",
// "democonfig"), in order, or nothing when the script has no such block.
std::vector<std::string> blockLines(const std::string& script, const std::string& header) {
  std::istringstream in(script);
  std::vector<std::string> out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      inside = line == header;
      continue;
    }
    if (line == "{") continue;
    if (line == "}") {
      inside = false;  // the reader reads every block so headed, in order
      continue;
    }
    out.push_back(line);
  }
  return out;
}

struct Span {
  int time = 0;
  int length = 0;
};

Span eventIn(const std::string& script, const std::string& name) {
  Span span;
  for (const std::string& line : blockLines(script, "event " + name)) {
    std::sscanf(line.c_str(), "time = %d", &span.time);
    std::sscanf(line.c_str(), "length = %d", &span.length);
  }
  return span;
}

std::vector<Span> triggersIn(const std::string& script, const std::string& name) {
  std::vector<Span> out;
  for (const std::string& line : blockLines(script, "trigger " + name)) {
    Span t;
    if (std::sscanf(line.c_str(), "%d %d", &t.time, &t.length) == 2) out.push_back(t);
  }
  return out;
}

// Mean of the red, green and blue values of a frame, 0..255.
double meanBrightness(const fs::path& file) {
  Image image;
  std::string reason;
  if (!decodeImageData(readFile(file), ImageVariant::Png, image, reason) || image.pixels.empty()) {
    ADD_FAILURE() << file << ": " << reason;
    return 0.0;
  }
  double sum = 0.0;
  for (size_t i = 0; i < image.pixels.size(); i += 4) sum += image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2];
  return sum / (3.0 * static_cast<double>(image.pixels.size() / 4));
}

fs::path frameAt(const fs::path& folder, int timeMs) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", timeMs / kFrameMs);
  return folder / name;
}

// Every parameter name the namespace blocks of a script declare.
std::set<std::string> declaredParameters(const std::string& script) {
  std::set<std::string> names;
  std::istringstream in(script);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("namespace ", 0) == 0) inside = true;
    if (!inside) continue;
    if (line.rfind("}", 0) == 0) inside = false;
    std::istringstream words(line);
    std::string type, name, equals;
    if (words >> type >> name >> equals && equals == "=") names.insert(name);
  }
  return names;
}

// The parameter a "trying to get TYPE "NAME" from params ..." line names,
// or "" for any other line.
std::string missingParameter(const std::string& line) {
  const size_t at = line.find("trying to get ");
  if (at == std::string::npos) return "";
  const size_t open = line.find('"', at);
  const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// Log texts that mean something the production names is missing or broken.
const char* const kComplaints[] = {
    "parse error",      "trying to get",  "Cannot find",   "can't find",        "OpenGL error!",
    "not compiled",     "no suitable FBO", "stack empty",  "stack size too high", "Could not open file",
    "Cannot load sound", "timeline: no scene", "without valid render targets",
};

TEST(ExampleRun, PlaysToItsEndAndFlaresOnEveryPulse) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
  RunFolder folder;
  fs::copy(exampleData(), folder.data(), fs::copy_options::recursive);
  RunOptions options;
  options.arguments = {"--data", "data", "--capture", "frames", "--mode", "320x180", "--fps", std::to_string(kFps),
                       "--samples", "0"};
  options.timeLimitSeconds = 120;
  const RunResult run = runProgram(folder, options);
  ASSERT_TRUE(run.endedCleanly()) << run.describe();

  // The whole production, and an end as designed.
  const std::string script = readFile(folder.data() / "script.txt");
  EXPECT_NE(run.log.find("starting demo now!"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("demo quitting.."), std::string::npos) << run.log;
  // The example ships the debug text's font only; the scenes' two fonts
  // are looked for at the start and are one line each. The production
  // initialises every scene type of the table, so the main production's
  // scenes look for their parameters in this script too: a missing
  // parameter is a fault only when it is not one of theirs.
  const std::set<std::string> otherScenes = declaredParameters(readFile(fs::path(LH_SOURCE_DIR) / "data" / "script.txt"));
  std::istringstream lines(run.log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("data/fonts/din.fnt") != std::string::npos || line.find("data/fonts/tailue.fnt") != std::string::npos)
      continue;
    if (otherScenes.count(missingParameter(line)) != 0) continue;
    for (const char* complaint : kComplaints) EXPECT_EQ(line.find(complaint), std::string::npos) << line;
  }
  int endMs = 0;
  for (const std::string& line : blockLines(script, "democonfig")) std::sscanf(line.c_str(), "endtime = %d", &endMs);
  ASSERT_GT(endMs, 0);
  const fs::path frames = folder.path() / "frames";
  EXPECT_TRUE(fs::exists(frameAt(frames, endMs - kFrameMs))) << "the last frame is missing";
  EXPECT_FALSE(fs::exists(frameAt(frames, endMs))) << "a frame past the end";

  // The pulses while the light is fully up: after "rise", before "fadeout".
  const Span rise = eventIn(script, "rise");
  const Span fadeout = eventIn(script, "fadeout");
  const std::vector<Span> pulses = triggersIn(script, "pulse");
  ASSERT_GT(fadeout.time, 0) << "the script has no fadeout event";
  ASSERT_GE(pulses.size(), 4u) << "the script has too few pulse triggers";

  int pairs = 0;
  double onSum = 0.0, offSum = 0.0;
  for (size_t i = 0; i + 1 < pulses.size(); ++i) {
    const int on = pulses[i].time;
    // The first frame after the trigger has died away.
    const int off = (pulses[i].time + pulses[i].length + kFrameMs - 1) / kFrameMs * kFrameMs;
    if (on < rise.time + rise.length || off >= fadeout.time || off >= pulses[i + 1].time) continue;
    if (on % kFrameMs != 0) continue;  // no frame shows the trigger's start
    const double onLight = meanBrightness(frameAt(frames, on));
    const double offLight = meanBrightness(frameAt(frames, off));
    EXPECT_GT(offLight, 2.0) << "the frame at " << off << " ms is black";
    EXPECT_GT(onLight, 1.5 * offLight) << "the frame on the pulse at " << on << " ms (" << onLight
                                       << ") is not clearly brighter than the one at " << off << " ms (" << offLight
                                       << ")";
    onSum += onLight;
    offSum += offLight;
    ++pairs;
  }
  ASSERT_GE(pairs, 4) << "too few pulses to compare";
  std::printf("mean brightness over %d pulses: %.1f on a trigger, %.1f between triggers\n", pairs, onSum / pairs,
              offSum / pairs);
}

}  // namespace
