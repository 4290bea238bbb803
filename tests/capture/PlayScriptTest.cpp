// scripts/play without a display: it renders the demo to a video in chunks
// side by side (scripts/export) with the user's options, goes to one
// process for the captures the chunks cannot make, reports the video only
// when there is one, and stops everything it started on Ctrl+C. The
// program is a stand-in (LH_PROGRAM, a shell script that writes the planned
// frames with ffmpeg), and the scripts run from a copy of scripts/ so that
// the video lands in a folder of the test's own. Needs ffmpeg, Xvfb,
// xvfb-run and bash, but no display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ScriptRun.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = LH_SOURCE_DIR;

// Stands in for `lumenhaven --capture FILE ...`: writes the frames of its
// range (or of --frames N) with ffmpeg under FILE.part and renames it, as
// the program does. Later options win, as in the program.
// FAKE_CALLS=FILE: one line per run with its arguments; FAKE_PIDS=FILE:
// its process number; FAKE_DISPLAY=FILE: the display it was given.
// FAKE_FAIL=1: fails the way a bad option does. FAKE_HANG=1: stops after
// writing the .part file and waits to be ended.
const char* kFakeProgram = R"(#!/bin/bash
[ -n "${FAKE_CALLS:-}" ] && printf '%s\n' "$*" >>"$FAKE_CALLS"
[ -n "${FAKE_PIDS:-}" ] && echo $$ >>"$FAKE_PIDS"
[ -n "${FAKE_DISPLAY:-}" ] && echo "${DISPLAY:-}" >>"$FAKE_DISPLAY"
if [ -n "${FAKE_FAIL:-}" ]; then
  echo 'lumenhaven: --frobnicate: unknown option' >&2
  exit 2
fi
frames=
while [ $# -gt 0 ]; do
  case "$1" in
    --capture) out=$2; shift 2 ;; --mode) mode=$2; shift 2 ;; --fps) fps=$2; shift 2 ;;
    --start) from=$2; shift 2 ;; --end) to=$2; shift 2 ;; --frames) frames=$2; shift 2 ;; *) shift ;;
  esac
done
n=$(( ((to - from) * fps + 999) / 1000 ))
[ -n "$frames" ] && [ "$frames" -lt "$n" ] && n=$frames
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=$mode:rate=$fps" -frames:v "$n" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4 "file:$out.part" || exit 1
if [ -n "${FAKE_HANG:-}" ]; then
  echo "frame 1 of $n" >&2
  while :; do sleep 1; done
fi
mv "$out.part" "$out"
)";

// Runs a program as a terminal's job would (see support/ScriptRun.h),
// without a display.
ScriptRun runArgs(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const std::function<void(pid_t)>& during = {}) {
  return runInGroup(folder, args, env, during, {"DISPLAY", "WAYLAND_DISPLAY"});
}

std::string quoted(const std::string& word) { return shellQuoted(word); }

bool hasSound(const fs::path& video) {
  return !runCommand("ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 " +
                     quoted("file:" + video.string()))
              .empty();
}


bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A checkout of the scripts the play needs in a folder of its own, with
// the production's data beside them and a stand-in for the program.
class PlayHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path scripts = root() / "scripts";
    fs::create_directories(scripts / "lib");
    for (const char* name : {"play", "export", "export-chunk", "lib/export-common.sh"})
      fs::copy_file(kSource + "/scripts/" + name, scripts / name);
    fs::create_directory_symlink(kSource + "/data", root() / "data");
    writeFile(fake(), kFakeProgram);
    fs::permissions(fake(), fs::perms::owner_all);
  }

  fs::path root() const { return folder.path(); }
  fs::path fake() const { return folder.path() / "fake-program"; }
  fs::path calls() const { return folder.path() / "calls.txt"; }
  std::string play() const { return (root() / "scripts" / "play").string(); }
  std::vector<std::string> env(std::vector<std::string> more = {}) const {
    more.push_back("LH_PROGRAM=" + fake().string());
    more.push_back("FAKE_CALLS=" + calls().string());
    return more;
  }

  TempFolder folder{"lh-play"};
};

// A tiny range of the demo: 64x36 at the default 30 fps, 6 frames.
const std::vector<std::string> kTiny = {"--mode", "64x36", "--start", "14000", "--end", "14200"};

struct PlayCase {
  const char* what;
  std::vector<std::string> args;  // after the tiny range
  std::string video;              // below the root
  int frames;
  bool sound;
  const char* lastLineEnd;
  bool oneProcess;  // rendered by one process, not in chunks
};

// A case is named by what it shows.
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.what; }

class PlayHeadlessOptions : public PlayHeadless, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayHeadlessOptions, RendersTheVideoWithTheUsersOptions) {
  const PlayCase& c = GetParam();
  fs::create_directory(root() / "sub dir");
  std::vector<std::string> args = {play()};
  args.insert(args.end(), kTiny.begin(), kTiny.end());
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ScriptRun run = runArgs(root(), args, env());
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path video = root() / c.video;
  EXPECT_EQ(decodedFrames(video), c.frames) << run.output;
  EXPECT_EQ(hasSound(video), c.sound);
  const std::vector<std::string> lines = splitLines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines.back().rfind("The video is " + video.string() + " (", 0), 0u) << run.output;
  EXPECT_TRUE(contains(lines.back(), c.lastLineEnd)) << lines.back();
  EXPECT_EQ(lines[lines.size() - 2].rfind("Rendered " + std::to_string(c.frames) + " frames in ", 0), 0u)
      << run.output;

  const std::vector<std::string> made = splitLines(readFile(calls()));
  ASSERT_FALSE(made.empty());
  if (c.oneProcess) {
    EXPECT_EQ(made.size(), 1u) << readFile(calls());
    EXPECT_TRUE(contains(made[0], "--frames 3")) << made[0];
  } else {
    // Chunks: each renders a part of the range, silent; the music is
    // added once over the whole.
    EXPECT_TRUE(contains(run.output, "export: frame 6 of 6 (")) << run.output;
    for (const std::string& call : made) EXPECT_TRUE(contains(call, " --mute")) << call;
    // One chunk more than the cores, and the 6 frames make two at most.
    EXPECT_EQ(made.size(), 2u) << readFile(calls());
  }
  for (const std::string& call : made) EXPECT_TRUE(contains(call, "--samples 0 --alternative")) << call;
  EXPECT_FALSE(fs::exists(video.string() + ".parts")) << "the parts stay behind";
  EXPECT_FALSE(fs::exists(root() / "INJECTED")) << "the name ran a command";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayHeadlessOptions,
    ::testing::Values(
        PlayCase{"OptionsReachEveryChunk", {"--samples", "0", "--alternative"}, "lumenhaven.mp4", 6, true,
                 ", H.264 with the music as AAC)", false},
        PlayCase{"MuteGivesASilentVideo", {"--mute", "--samples", "0", "--alternative"}, "lumenhaven.mp4", 6, false,
                 ", without sound: --mute)", false},
        PlayCase{"CaptureNamesTheVideo",
                 {"--samples", "0", "--alternative", "--capture", "sub dir/$(touch INJECTED).mkv"},
                 "sub dir/$(touch INJECTED).mkv", 6, true, ", H.264 with the music as AAC)", false},
        // The stand-in adds no music itself, as the program would: muted.
        PlayCase{"FramesGoToOneProcess", {"--samples", "0", "--alternative", "--mute", "--frames", "3"},
                 "lumenhaven.mp4", 3, false, ", without sound: --mute)", true}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.what); });

TEST_F(PlayHeadless, AFailedChunkIsAFailureWithoutAVideo) {
  std::vector<std::string> args = {play()};
  args.insert(args.end(), kTiny.begin(), kTiny.end());
  const ScriptRun run = runArgs(root(), args, env({"FAKE_FAIL=1"}));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(contains(run.output, "failed (status 2): lumenhaven: --frobnicate: unknown option")) << run.output;
  EXPECT_TRUE(contains(run.output, "Rendering failed (status 1)")) << run.output;
  EXPECT_FALSE(contains(run.output, "The video is")) << run.output;
  EXPECT_FALSE(contains(run.output, "Rendered ")) << run.output;
  EXPECT_FALSE(fs::exists(root() / "lumenhaven.mp4"));
}

// On a terminal (script(1) gives it one) the chunks' own lines stay off
// the screen: the progress line is rewritten in place, and what a chunk
// had to say about a failure follows the last progress line.
TEST_F(PlayHeadless, OnATerminalTheProgressIsOneLine) {
  const std::string command = quoted(play()) + " --mode 64x36 --start 14000 --end 14200";
  const ScriptRun good = runArgs(root(), {"/usr/bin/script", "-qefc", command, "/dev/null"}, env());
  ASSERT_EQ(good.status, 0) << good.output;
  EXPECT_TRUE(contains(good.output, "\rexport: frame 6 of 6 (")) << good.output;
  EXPECT_FALSE(contains(good.output, "export: chunk ")) << good.output;
  EXPECT_TRUE(contains(good.output, "The video is " + (root() / "lumenhaven.mp4").string())) << good.output;

  fs::remove(root() / "lumenhaven.mp4");
  const ScriptRun bad = runArgs(root(), {"/usr/bin/script", "-qefc", command, "/dev/null"}, env({"FAKE_FAIL=1"}));
  EXPECT_NE(bad.status, 0) << bad.output;
  const size_t progress = bad.output.rfind("\rexport: frame ");
  const size_t why = bad.output.find("failed (status 2): lumenhaven: --frobnicate: unknown option");
  ASSERT_NE(progress, std::string::npos) << bad.output;
  ASSERT_NE(why, std::string::npos) << bad.output;
  EXPECT_GT(why, progress) << "a chunk's line broke into the progress line:\n" << bad.output;
  EXPECT_FALSE(contains(bad.output, ": frames 0-2 (")) << bad.output;
  EXPECT_FALSE(contains(bad.output, "The video is")) << bad.output;
}

// Ctrl+C in the terminal (SIGINT to the whole process group) ends the
// chunks, their programs and the virtual X server, and leaves no
// unfinished file; a second play into the same video meanwhile is refused
// with a line naming the first.
TEST_F(PlayHeadless, CtrlCStopsEverythingItStartedAndASecondPlayIsRefused) {
  const fs::path pids = root() / "pids.txt";
  const fs::path displays = root() / "displays.txt";
  const fs::path parts = root() / "lumenhaven.mp4.parts";
  std::vector<std::string> args = {play()};
  args.insert(args.end(), kTiny.begin(), kTiny.end());
  ScriptRun second;
  const ScriptRun run = runArgs(
      root(), args, env({"FAKE_HANG=1", "FAKE_PIDS=" + pids.string(), "FAKE_DISPLAY=" + displays.string()}),
      [&](pid_t pid) {
        EXPECT_TRUE(waitFor([&] { return !partFiles(parts).empty(); }));
        second = runArgs(root(), args, env());
        kill(-pid, SIGINT);
      });
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_TRUE(contains(run.output, "export: stopped (SIGINT)")) << run.output;
  EXPECT_FALSE(contains(run.output, "Rendering failed")) << run.output;
  EXPECT_FALSE(contains(run.output, "The video is")) << run.output;
  EXPECT_TRUE(partFiles(root()).empty()) << partFiles(root())[0];
  EXPECT_FALSE(fs::exists(root() / "lumenhaven.mp4"));
  for (const std::string& line : splitLines(readFile(pids))) {
    const pid_t chunkPid = std::atoi(line.c_str());
    EXPECT_TRUE(waitFor([&] { return kill(chunkPid, 0) != 0; })) << "a chunk's program still runs";
  }
  const std::vector<std::string> shown = splitLines(readFile(displays));
  ASSERT_FALSE(shown.empty());
  for (const std::string& display : shown) {
    ASSERT_EQ(display.rfind(':', 0), 0u) << "the chunks had no virtual X server: " << display;
    const fs::path socket = "/tmp/.X11-unix/X" + display.substr(1);
    EXPECT_TRUE(waitFor([&] { return !fs::exists(socket); })) << "the virtual X server " << display << " runs on";
  }

  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_TRUE(contains(second.output, "export: " + (root() / "lumenhaven.mp4").string() +
                                          " is already being exported by scripts/export (process "))
      << second.output;
  EXPECT_FALSE(contains(second.output, "The video is")) << second.output;
}

}  // namespace
