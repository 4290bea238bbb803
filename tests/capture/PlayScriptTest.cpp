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
// writing the .part file and waits to be ended. --version answers as the
// program does, or refuses a --bogus option with the usage status 2.
// Without ALSOFT_DRIVERS it complains of the missing sound device as
// OpenAL does on a machine without one.
const char* kFakeProgram = R"SH(#!/bin/bash
for a; do
  case "$a" in --bogus) bogus=1 ;; --version) version=1 ;; esac
done
if [ -n "${bogus:-}" ]; then
  printf 'lumenhaven: unknown option: --bogus\nusage: lumenhaven [options]\n' >&2
  exit 2
fi
[ -n "${version:-}" ] && { echo "lumenhaven 0 (stand-in)"; exit 0; }
[ -n "${FAKE_CALLS:-}" ] && printf '%s\n' "$*" >>"$FAKE_CALLS"
[ -n "${ALSOFT_DRIVERS:-}" ] || echo "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" >&2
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
)SH";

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

// A song that cannot be read gives the silent video a single process
// gives, and the same last line: it is checked before anything renders.
TEST_F(PlayHeadless, ADamagedSongGivesASilentVideoAndSaysSo) {
  fs::remove(root() / "data");
  fs::create_directories(root() / "data" / "audio");
  fs::create_symlink(kSource + "/data/script.txt", root() / "data" / "script.txt");
  writeFile(root() / "data" / "audio" / "lumenhaven.ogg", std::string(4096, 'x'));
  std::vector<std::string> args = {play()};
  args.insert(args.end(), kTiny.begin(), kTiny.end());
  const ScriptRun run = runArgs(root(), args, env());
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path video = root() / "lumenhaven.mp4";
  EXPECT_EQ(decodedFrames(video), 6);
  EXPECT_FALSE(hasSound(video));
  EXPECT_TRUE(contains(run.output, "export: the song lumenhaven.ogg cannot be read")) << run.output;
  EXPECT_FALSE(contains(run.output, "could not be written")) << run.output;
  const std::vector<std::string> lines = splitLines(run.output);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(contains(lines.back(), "but it has NO SOUND: the song could not be read")) << run.output;
}

// What the chunks would all fail on is refused once, with the program's
// line and its status, before any chunk; the output's name follows the
// program's rule (a folder is no video; .Mp4 is an .mp4).
TEST_F(PlayHeadless, RefusalsComeOnceAndTheNameFollowsTheProgramsRule) {
  fs::create_directory(root() / "x.mp4");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* line;  // in the output; "" when it renders
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, 2, "lumenhaven: unknown option: --bogus"},
      {{"--capture", "x.mp4"}, 1, "x.mp4 is a folder, not a video file"},
      {{"--capture", "y.Mp4"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    fs::remove(calls());
    std::vector<std::string> args = {play()};
    args.insert(args.end(), kTiny.begin(), kTiny.end());
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ScriptRun run = runArgs(root(), args, env());
    EXPECT_EQ(run.status, c.status) << run.output;
    if (*c.line) {
      EXPECT_TRUE(contains(run.output, c.line)) << run.output;
      EXPECT_FALSE(contains(run.output, "export: chunk ")) << run.output;
      EXPECT_FALSE(contains(run.output, "Rendering failed")) << run.output;
      EXPECT_FALSE(contains(run.output, "The video is")) << run.output;
      EXPECT_FALSE(fs::exists(calls())) << readFile(calls());
    } else {
      EXPECT_EQ(decodedFrames(root() / c.args[1]), 6) << run.output;
    }
  }
  EXPECT_TRUE(fs::is_empty(root() / "x.mp4"));
}

// The video made in one process and the one made in chunks share one lock:
// while either is written, the other is refused with a line naming the
// first, and the first one's unfinished file is left alone.
TEST_F(PlayHeadless, OneProcessAndChunkedPlaysIntoOneVideoAreKeptApart) {
  std::vector<std::string> chunked = {play()};
  chunked.insert(chunked.end(), kTiny.begin(), kTiny.end());
  std::vector<std::string> single = chunked;
  single.insert(single.end(), {"--mute", "--frames", "3"});
  struct Case {
    const char* what;
    std::vector<std::string> first, second;
    const char* holder;
  };
  const std::vector<Case> cases = {
      {"one process first", single, chunked, "scripts/play, in one process"},
      {"chunks first", chunked, single, "scripts/export"},
  };
  const fs::path video = root() / "lumenhaven.mp4";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptRun second;
    for (const std::string& part : partFiles(root())) fs::remove(part);
    const ScriptRun first = runArgs(root(), c.first, env({"FAKE_HANG=1"}), [&](pid_t pid) {
      EXPECT_TRUE(waitFor([&] { return !partFiles(root()).empty(); }));
      const std::vector<std::string> before = partFiles(root());
      second = runArgs(root(), c.second, env());
      EXPECT_EQ(partFiles(root()), before) << "the second writer touched the first one's file";
      kill(-pid, SIGINT);
    });
    EXPECT_EQ(first.status, 130) << first.output;
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_TRUE(contains(second.output, video.string() + " is already being exported by " + c.holder + " (process "))
        << second.output;
    EXPECT_FALSE(contains(second.output, "The video is")) << second.output;
    EXPECT_FALSE(fs::exists(video));
  }
}

// A one-process play (PNG frames, --frames) ends with everything it
// started, whichever way it is stopped: the program and its X server.
TEST_F(PlayHeadless, AStopEndsTheOneProcessPlayWithAllItStarted) {
  struct Case {
    const char* what;
    int signal;
    bool wholeGroup;
    int status;
  };
  const std::vector<Case> cases = {
      {"kill", SIGTERM, false, 143},
      {"a closed terminal", SIGHUP, false, 129},
      {"Ctrl+C", SIGINT, true, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path pids = root() / "pids.txt";
    const fs::path displays = root() / "displays.txt";
    fs::remove(pids);
    fs::remove(displays);
    // The stand-in, unlike the program, leaves its partial file when ended.
    for (const std::string& part : partFiles(root())) fs::remove(part);
    std::vector<std::string> args = {play()};
    args.insert(args.end(), kTiny.begin(), kTiny.end());
    args.insert(args.end(), {"--mute", "--frames", "3"});
    const ScriptRun run =
        runArgs(root(), args, env({"FAKE_HANG=1", "FAKE_PIDS=" + pids.string(), "FAKE_DISPLAY=" + displays.string()}),
                [&](pid_t pid) {
                  EXPECT_TRUE(waitFor([&] { return !partFiles(root()).empty() && !readFile(pids).empty(); }));
                  kill(c.wholeGroup ? -pid : pid, c.signal);
                });
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_FALSE(contains(run.output, "The video is")) << run.output;
    const std::vector<std::string> started = splitLines(readFile(pids));
    ASSERT_EQ(started.size(), 1u);
    const pid_t program = std::atoi(started[0].c_str());
    EXPECT_TRUE(waitFor([&] { return kill(program, 0) != 0; })) << "the program runs on";
    const std::string display = readFile(displays).substr(0, readFile(displays).find('\n'));
    ASSERT_EQ(display.rfind(':', 0), 0u) << display;
    EXPECT_TRUE(waitFor([&] { return !fs::exists("/tmp/.X11-unix/X" + display.substr(1)); }))
        << "the virtual X server " << display << " runs on";
    EXPECT_FALSE(fs::exists(root() / "lumenhaven.mp4"));
  }
}

// A rerun that finds every segment already rendered only joins them: it
// says so instead of a rendering speed it did not have.
TEST_F(PlayHeadless, ARerunThatOnlyJoinsSaysSo) {
  std::vector<std::string> args = {play()};
  args.insert(args.end(), kTiny.begin(), kTiny.end());
  args.push_back("--keep-parts");
  ASSERT_EQ(runArgs(root(), args, env()).status, 0);
  fs::remove(root() / "lumenhaven.mp4");
  fs::remove(calls());
  const ScriptRun rerun = runArgs(root(), args, env());
  ASSERT_EQ(rerun.status, 0) << rerun.output;
  EXPECT_FALSE(fs::exists(calls())) << readFile(calls());
  EXPECT_FALSE(contains(rerun.output, "Rendered ")) << rerun.output;
  EXPECT_TRUE(contains(rerun.output, "Joined the 6 frames rendered earlier in ")) << rerun.output;
  EXPECT_EQ(decodedFrames(root() / "lumenhaven.mp4"), 6);
}

// The one-process capture takes its music from the song file, so it needs
// no sound device and says nothing of the missing one.
TEST_F(PlayHeadless, TheOneProcessCaptureSaysNothingOfAMissingSoundDevice) {
  std::vector<std::string> args = {play()};
  args.insert(args.end(), kTiny.begin(), kTiny.end());
  args.insert(args.end(), {"--mute", "--frames", "3"});
  const ScriptRun run = runInGroup(root(), args, env(), {}, {"DISPLAY", "WAYLAND_DISPLAY", "ALSOFT_DRIVERS"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(contains(run.output, "ALSA lib")) << run.output;
}

}  // namespace
