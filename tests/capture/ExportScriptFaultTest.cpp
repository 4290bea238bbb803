// scripts/export, scripts/export-chunk and deploy/export.sbatch as a
// careless or hostile user meets them: names and numbers that are not what
// the scripts expect, chunks that lie about their segment, a disk that
// fills up at the end, two exports into one output, and every way an
// export gets interrupted. The chunks are rendered by a stand-in for the
// program (a shell script that writes the planned frames with ffmpeg, or
// fails in the way a case asks), so these need ffmpeg, GNU parallel and
// bash but no display.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/ScriptRun.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = LH_SOURCE_DIR;
const std::string kExport = kSource + "/scripts/export";
const std::string kChunk = kSource + "/scripts/export-chunk";
const std::string kSbatch = kSource + "/deploy/export.sbatch";

// Stands in for `lumenhaven --capture SEGMENT ...`: writes the frames of
// its range with ffmpeg under SEGMENT.part and renames it, as the program
// does. FAKE_SHORT_AT=MS: the chunk starting at MS writes one frame too
// few and still exits 0. FAKE_HANG=1: stops after writing the .part file
// and waits to be ended. FAKE_FAIL=1: fails the way a bad option does.
// FAKE_CALLS=FILE: one line per run with its arguments; FAKE_PIDS=FILE:
// its process number. --version answers as the program does, or refuses a
// --bogus option with the program's usage status 2 (as a capture does too).
// FAKE_HANG_AT=MS: only the chunk starting at MS hangs. FAKE_KILL_AT=MS:
// the chunk starting at MS is killed by SIGKILL after its first lines.
// FAKE_SLOW_STOP=1: takes a second to end on SIGTERM, as the program does
// while it takes back its files.
const char* kFakeProgram = R"SH(#!/bin/bash
for a; do
  case "$a" in --bogus) bogus=1 ;; --version) version=1 ;; esac
done
bogus() { printf 'lumenhaven: unknown option: --bogus\nusage: lumenhaven [options]\n' >&2; exit 2; }
if [ -n "${version:-}" ]; then
  [ -z "${bogus:-}" ] || bogus
  echo "lumenhaven 0 (stand-in)"
  exit 0
fi
[ -n "${FAKE_CALLS:-}" ] && printf '%s\n' "$*" >>"$FAKE_CALLS"
[ -n "${FAKE_PIDS:-}" ] && echo $$ >>"$FAKE_PIDS"
[ -z "${bogus:-}" ] || bogus
[ -n "${FAKE_SLOW_STOP:-}" ] && trap 'sleep 1; exit 143' TERM
if [ -n "${FAKE_FAIL:-}" ]; then
  printf 'lumenhaven: --frobnicate: unknown option\nusage: lumenhaven [options]\n  --mode WxH   the display mode\n' >&2
  exit 2
fi
while [ $# -gt 0 ]; do
  case "$1" in
    --capture) out=$2; shift 2 ;; --mode) mode=$2; shift 2 ;; --fps) fps=$2; shift 2 ;;
    --start) from=$2; shift 2 ;; --end) to=$2; shift 2 ;; *) shift ;;
  esac
done
n=$(( ((to - from) * fps + 999) / 1000 ))
[ "${FAKE_SHORT_AT:-x}" = "$from" ] && n=$((n - 1))
if [ "${FAKE_KILL_AT:-x}" = "$from" ]; then
  printf 'lumenhaven: --mute: the video has no sound\nframe 1 of %s\n' "$n" >&2
  kill -KILL $$
fi
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=size=$mode:rate=$fps" -frames:v "$n" \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mp4 "file:$out.part" || exit 1
if [ -n "${FAKE_HANG:-}" ] || [ "${FAKE_HANG_AT:-x}" = "$from" ]; then
  echo "frame 1 of $n" >&2
  while :; do sleep 1; done
fi
mv "$out.part" "$out"
echo "captured $n frames" >&2
)SH";

// Runs a program as a terminal's job would (see support/ScriptRun.h).
ScriptRun runArgs(const fs::path& folder, const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const std::function<void(pid_t)>& during = {}) {
  return runInGroup(folder, args, env, during);
}

// A word for /bin/sh, whatever it holds.
std::string quoted(const std::string& word) { return shellQuoted(word); }


bool anyFileNamed(const fs::path& folder, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
    if (entry.path().filename() == name) return true;
  return false;
}

class ExportFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory_symlink(kSource + "/data", folder.path() / "data");
    fake = folder.path() / "fake-program";
    writeFile(fake, kFakeProgram);
    fs::permissions(fake, fs::perms::owner_all);
  }

  // scripts/export OUT with a tiny range: 64x36 at 30 fps, 14000 to 14200
  // ms, 6 frames in 2 chunks (or `more` arguments instead of the range).
  std::vector<std::string> exportArgs(const std::string& out, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {kExport, out, "--program", fake.string()};
    if (more.empty()) more = {"--jobs", "2", "--mode", "64x36", "--fps", "30", "--start", "14000", "--end", "14200"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // The environment of a run: no display needed by the stand-in.
  std::vector<std::string> env(std::vector<std::string> more = {}) const {
    more.push_back("DISPLAY=:stand-in");
    return more;
  }

  // Puts an executable stand-in for a system command NAME into the run's
  // own tools folder; the PATH entry that puts that folder first.
  std::string standIn(const std::string& name, const std::string& script) const {
    const fs::path tools = folder.path() / "tools";
    fs::create_directories(tools);
    writeFile(tools / name, script);
    fs::permissions(tools / name, fs::perms::owner_all);
    return "PATH=" + tools.string() + ":" + std::getenv("PATH");
  }

  TempFolder folder{"lh-export-faults"};
  fs::path fake;
};

// ---- names are data ----------------------------------------------------------------

TEST_F(ExportFaults, OutputNamesWithShellCharactersAreJustNames) {
  const std::vector<std::string> names = {
      "x$(touch INJECTED) it's \"quoted\".mp4",
      "a;touch INJECTED;`touch INJECTED` b.mkv",
      "two\nlines.mp4",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const ScriptRun run = runArgs(folder.path(), exportArgs(name), env());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(decodedFrames(folder.path() / name), 6) << run.output;
    EXPECT_FALSE(fs::exists(folder.path() / (name + ".parts"))) << "the parts stay behind";
    EXPECT_FALSE(anyFileNamed(folder.path(), "INJECTED")) << "the name ran a command:\n" << run.output;
  }
}

// The plan in the parts folder is read as data: whoever can write it
// cannot make a chunk run anything.
TEST_F(ExportFaults, ThePlanIsReadAsDataNeverRun) {
  const ScriptRun plan = runArgs(folder.path(), [&] {
    auto a = exportArgs("out.mp4");
    a.insert(a.begin() + 1, "--print-chunk-command");
    return a;
  }(), env());
  ASSERT_EQ(plan.status, 0) << plan.output;
  const fs::path parts = folder.path() / "out.mp4.parts";
  const std::string good = readFile(parts / "plan");
  const std::string touch = "touch '" + (folder.path() / "INJECTED").string() + "'";
  struct Case {
    const char* what;
    std::string plan;
  };
  const std::vector<Case> cases = {
      {"a command line", good + touch + "\n"},
      {"a command in a value", "program=$(" + touch + ")\n" + good},
      {"a command after a number", good + "chunks=2; " + touch + "\n"},
      {"a plan of the former shell form", "declare -- program=\"$(" + touch + ")\"\ndeclare -- chunks=\"2\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(parts / "plan", c.plan);
    const ScriptRun run = runArgs(folder.path(), {kChunk, parts.string(), "0"}, env());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(splitLines(run.output).size(), 1u) << run.output;
    EXPECT_FALSE(fs::exists(folder.path() / "INJECTED")) << run.output;
    EXPECT_FALSE(fs::exists(parts / "segment_000.mp4"));
  }
}

// ---- numbers are decimal, in range -----------------------------------------------------

TEST_F(ExportFaults, NumbersAreDecimalWithinLimits) {
  const std::string cores = std::to_string(sysconf(_SC_NPROCESSORS_ONLN) * 2 + 1);
  struct Case {
    std::vector<std::string> args;
    bool print;        // --print-chunk-command (a batch plan) rather than an export
    const char* line;  // the start of the one line a refusal prints; "" when accepted
  };
  const std::vector<Case> cases = {
      // Leading zeros are decimal: 08 and 09 are numbers, 010 is ten.
      {{"--jobs", "02", "--fps", "010", "--mode", "064x036", "--start", "09", "--end", "0909"}, true, ""},
      {{"--jobs", "08", "--mode", "64x36", "--start", "14000", "--end", "14200"}, true, ""},
      {{"--jobs", "1000", "--mode", "64x36"}, true, ""},
      {{"--jobs", "1001", "--mode", "64x36"}, true, "export: bad value for --jobs: '1001' (expected a whole number from 1 to 1000)"},
      {{"--jobs", cores, "--mode", "64x36"}, false, "export: bad value for --jobs"},
      {{"--jobs", "0"}, true, "export: bad value for --jobs: '0'"},
      {{"--jobs", "-2"}, true, "export: bad value for --jobs: '-2'"},
      {{"--fps", "0"}, true, "export: bad value for --fps: '0' (expected a whole number from 1 to 1000)"},
      {{"--fps", "1001"}, true, "export: bad value for --fps: '1001'"},
      {{"--fps", "3e1"}, true, "export: bad value for --fps: '3e1'"},
      {{"--fps", "99999999999999999999999"}, true, "export: bad value for --fps"},
      {{"--mode", "0800x0601"}, true, "export: a video needs an even width and height"},
      {{"--mode", "99999x64"}, true, "export: bad value for the width of --mode: '99999'"},
      {{"--mode", "64x"}, true, "export: bad value for --mode: 64x"},
      {{"--start", "-1"}, true, "export: bad value for --start: '-1'"},
      {{"--start", "0x10"}, true, "export: bad value for --start: '0x10'"},
      {{"--end", "08.5"}, true, "export: bad value for --end: '08.5'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown + (c.print ? "(plan)" : "(export)"));
    std::vector<std::string> args = {kExport};
    if (c.print) args.push_back("--print-chunk-command");
    args.insert(args.end(), {"out.mp4", "--program", fake.string()});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ScriptRun run = runArgs(folder.path(), args, env());
    if (std::string(c.line).empty()) {
      EXPECT_EQ(run.status, 0) << run.output;
    } else {
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_EQ(splitLines(run.output).size(), 1u) << run.output;
      EXPECT_EQ(run.output.rfind(c.line, 0), 0u) << run.output;
      EXPECT_FALSE(fs::exists(folder.path() / "out.mp4.parts")) << "a refused export planned anyway";
    }
    fs::remove_all(folder.path() / "out.mp4.parts");
  }
  // The accepted leading zeros are read as decimal numbers.
  const ScriptRun zeros = runArgs(folder.path(),
                            {kExport, "--print-chunk-command", "out.mp4", "--program", fake.string(), "--jobs", "02",
                             "--fps", "010", "--mode", "064x036", "--start", "09", "--end", "0909"},
                            env());
  ASSERT_EQ(zeros.status, 0) << zeros.output;
  const std::string plan = readFile(folder.path() / "out.mp4.parts" / "plan");
  for (const char* line : {"\nfps=10\n", "\nwidth=64\n", "\nheight=36\n", "\nstart=9\n", "\nend=909\n", "\nchunks=2\n"})
    EXPECT_NE(plan.find(line), std::string::npos) << line << " in\n" << plan;
  EXPECT_NE(zeros.output.find("9 frames of 9-909 ms at 10 fps in 2 chunk(s)"), std::string::npos) << zeros.output;
}

// ---- segments are checked ----------------------------------------------------------------

TEST_F(ExportFaults, AShortSegmentIsNeverKeptAndTheRerunRendersOnlyIt) {
  const fs::path calls = folder.path() / "calls.txt";
  const ScriptRun shortRun =
      runArgs(folder.path(), exportArgs("out.mp4"), env({"FAKE_SHORT_AT=14100", "FAKE_CALLS=" + calls.string()}));
  EXPECT_EQ(shortRun.status, 1) << shortRun.output;
  EXPECT_NE(shortRun.output.find("export: chunk 1 of 2 failed: the program reported success but its segment is not "
                                 "whole (it has 2 frames, not 3)"),
            std::string::npos)
      << shortRun.output;
  const fs::path parts = folder.path() / "out.mp4.parts";
  EXPECT_TRUE(fs::exists(parts / "segment_000.mp4"));
  EXPECT_FALSE(fs::exists(parts / "segment_001.mp4")) << "a short segment under its final name";
  EXPECT_FALSE(fs::exists(folder.path() / "out.mp4"));

  // A segment that an earlier version left torn under its final name is
  // not "already there": it is rendered again, and only it.
  writeFile(parts / "segment_001.mp4", "not a video");
  fs::remove(calls);
  const ScriptRun again = runArgs(folder.path(), exportArgs("out.mp4"), env({"FAKE_CALLS=" + calls.string()}));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("chunk 0 of 2: segment_000.mp4 is already there"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("chunk 1 of 2: segment_001.mp4 is not whole (ffprobe cannot read it): rendering it again"),
            std::string::npos)
      << again.output;
  EXPECT_EQ(splitLines(readFile(calls)).size(), 1u) << readFile(calls);
  EXPECT_EQ(decodedFrames(folder.path() / "out.mp4"), 6);
}

TEST_F(ExportFaults, AFailedChunkGivesTheProgramsOwnReason) {
  const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4"), env({"FAKE_FAIL=1"}));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("export: chunk 0 of 2 failed (status 2): lumenhaven: --frobnicate: unknown option"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("the display mode"), std::string::npos) << "the usage text given as the reason";
}

// Frame k of the final video lies at exactly k/fps, at 1000 fps too, and
// none is lost.
TEST_F(ExportFaults, AThousandFramesASecondKeepEveryFrameAtItsTime) {
  const ScriptRun run = runArgs(folder.path(),
                          exportArgs("fast.mp4", {"--jobs", "2", "--mode", "64x36", "--fps", "1000", "--start", "14000",
                                                  "--end", "14150"}),
                          env());
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path video = folder.path() / "fast.mp4";
  EXPECT_EQ(decodedFrames(video), 150);
  int status = 0;
  const std::vector<std::string> times = splitLines(runCommand(
      "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " +
          quoted("file:" + video.string()) + " | sort -g",
      &status));
  ASSERT_EQ(status, 0);
  ASSERT_EQ(times.size(), 150u);
  const double first = std::stod(times[0]);
  for (size_t k = 0; k < times.size(); ++k)
    ASSERT_NEAR(std::stod(times[k]) - first, k / 1000.0, 1e-6) << "frame " << k;
}

// ---- a full disk ---------------------------------------------------------------------------

// A small file system of its own: the join fills it up. Needs root to mount.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=8m") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  uint64_t freeBytes() const {
    struct statvfs s{};
    statvfs(at_.c_str(), &s);
    return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST_F(ExportFaults, AFullDiskAtTheEndKeepsTheSegmentsAndTheEarlierVideo) {
  SmallDisk disk(folder.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const fs::path out = folder.path() / "disk" / "out.mp4";
  const fs::path parts = folder.path() / "disk" / "out.mp4.parts";
  writeFile(out, "the earlier video");
  const std::vector<std::string> range = {"--jobs", "2", "--mode", "320x180", "--fps", "30", "--start", "14000",
                                          "--end", "16000"};
  auto planArgs = exportArgs(out.string(), range);
  planArgs.insert(planArgs.begin() + 1, "--print-chunk-command");
  ASSERT_EQ(runArgs(folder.path(), planArgs, env()).status, 0);
  uint64_t segments = 0;
  for (const char* k : {"0", "1"}) {
    const ScriptRun chunk = runArgs(folder.path(), {kChunk, parts.string(), k}, env());
    ASSERT_EQ(chunk.status, 0) << chunk.output;
  }
  for (const char* name : {"segment_000.mp4", "segment_001.mp4"}) segments += fs::file_size(parts / name);

  // Room for the joined video, but not for it and the final one.
  const uint64_t leave = segments + segments / 2;
  ASSERT_GT(disk.freeBytes(), leave);
  const fs::path filler = folder.path() / "disk" / "filler";
  writeFile(filler, std::string(disk.freeBytes() - leave, 'x'));

  const ScriptRun join = runArgs(folder.path(), {kExport, "--join", out.string()}, env());
  EXPECT_EQ(join.status, 1) << join.output;
  EXPECT_NE(join.output.find("could not be written"), std::string::npos) << join.output;
  EXPECT_NE(join.output.find("export --join"), std::string::npos) << "says how to finish:\n" << join.output;
  EXPECT_TRUE(readFile(out) == "the earlier video") << "the earlier video was replaced";
  EXPECT_FALSE(fs::exists(out.string() + ".part"));
  EXPECT_TRUE(fs::exists(parts / "segment_000.mp4"));
  EXPECT_TRUE(fs::exists(parts / "segment_001.mp4"));

  // With room again, the same command finishes it without rendering.
  fs::remove(filler);
  const ScriptRun again = runArgs(folder.path(), exportArgs(out.string(), range), env({"FAKE_FAIL=1"}));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(decodedFrames(out), 60);
}

// ---- interruptions and a second writer -------------------------------------------------------

TEST_F(ExportFaults, AnInterruptedExportSaysStoppedAndLeavesNoUnfinishedFiles) {
  struct Case {
    const char* what;
    int signal;
    bool wholeGroup;  // to the process group (Ctrl+C, timeout, a batch system) or the script alone (kill)
    int status;
  };
  const std::vector<Case> cases = {
      {"Ctrl+C in a terminal", SIGINT, true, 130},
      {"kill", SIGTERM, false, 143},
      {"timeout or a batch system's cancel", SIGTERM, true, 143},
      {"a closed terminal", SIGHUP, false, 129},
  };
  const fs::path parts = folder.path() / "out.mp4.parts";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(parts);
    const fs::path pids = folder.path() / "pids.txt";
    fs::remove(pids);
    ScriptRun second, secondChunk;
    pid_t script = 0;
    const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4"), env({"FAKE_HANG=1", "FAKE_PIDS=" + pids.string()}),
                            [&](pid_t pid) {
                              script = pid;
                              // Both chunks have written part of their segment.
                              const bool hanging = waitFor([&] { return partFiles(parts).size() == 2; });
                              EXPECT_TRUE(hanging);
                              if (c.signal == SIGINT) {
                                // A second export into the same output, or a
                                // chunk of it, is refused and harms nothing.
                                second = runArgs(folder.path(), exportArgs("out.mp4"), env());
                                secondChunk = runArgs(folder.path(), {kChunk, parts.string(), "1"}, env());
                              }
                              kill(c.wholeGroup ? -pid : pid, c.signal);
                            });
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find("export: stopped (SIG"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed after three tries"), std::string::npos) << run.output;
    EXPECT_TRUE(partFiles(folder.path()).empty()) << partFiles(folder.path())[0];
    EXPECT_FALSE(fs::exists(parts / "segment_000.mp4"));
    EXPECT_TRUE(fs::exists(parts / "plan")) << "the parts folder is kept for the rerun";
    // Nothing of the export runs on: the chunks' programs are gone, and so
    // is the progress loop (in the script's own process group).
    for (const std::string& line : splitLines(readFile(pids))) {
      const pid_t chunkPid = std::atoi(line.c_str());
      EXPECT_TRUE(waitFor([&] { return kill(chunkPid, 0) != 0; })) << "a chunk's program still runs";
    }
    EXPECT_EQ(splitLines(readFile(pids)).size(), 2u) << "stopped chunks were tried again";
    EXPECT_TRUE(waitFor([&] { return kill(-script, 0) != 0; })) << "a process of the export (its progress loop) runs on";
    if (c.signal == SIGINT) {
      EXPECT_EQ(second.status, 1) << second.output;
      ASSERT_EQ(splitLines(second.output).size(), 1u) << second.output;
      EXPECT_EQ(second.output.rfind("export: " + (folder.path() / "out.mp4").string() +
                                        " is already being exported by scripts/export (process ",
                                    0),
                0u)
          << second.output;
      EXPECT_EQ(secondChunk.status, 1) << secondChunk.output;
      EXPECT_NE(secondChunk.output.find("is in use by scripts/export (process "), std::string::npos)
          << secondChunk.output;
    }
  }
  // The rerun renders the chunks and finishes.
  const ScriptRun rerun = runArgs(folder.path(), exportArgs("out.mp4"), env());
  EXPECT_EQ(rerun.status, 0) << rerun.output;
  EXPECT_EQ(decodedFrames(folder.path() / "out.mp4"), 6);
}

// A chunk that is being rendered is not rendered a second time at once
// (a Slurm array submitted again while its tasks run).
TEST_F(ExportFaults, ASecondRunOfTheSameChunkIsRefused) {
  auto planArgs = exportArgs("out.mp4");
  planArgs.insert(planArgs.begin() + 1, "--print-chunk-command");
  ASSERT_EQ(runArgs(folder.path(), planArgs, env()).status, 0);
  const fs::path parts = folder.path() / "out.mp4.parts";
  ScriptRun second;
  const ScriptRun first = runArgs(folder.path(), {kChunk, parts.string(), "0"}, env({"FAKE_HANG=1"}), [&](pid_t pid) {
    EXPECT_TRUE(waitFor([&] { return partFiles(parts).size() == 1; }));
    second = runArgs(folder.path(), {kChunk, parts.string(), "0"}, env());
    kill(-pid, SIGTERM);
  });
  EXPECT_EQ(first.status, 143) << first.output;
  EXPECT_NE(first.output.find("export: chunk 0 of 2 stopped (SIGTERM)"), std::string::npos) << first.output;
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_EQ(second.output.rfind("export: chunk 0 of 2 is already being rendered by scripts/export-chunk (chunk 0) "
                                "(process ",
                                0),
            0u)
      << second.output;
  EXPECT_TRUE(partFiles(parts).empty());
  EXPECT_FALSE(fs::exists(parts / "segment_000.mp4"));
}

// ---- the Slurm job ---------------------------------------------------------------------------

TEST_F(ExportFaults, SlurmTasksFollowThePlanAndLogIntoThePartsFolder) {
  auto planArgs = exportArgs("out.mp4", {"--jobs", "2", "--mode", "3840x2160", "--fps", "30", "--start", "14000",
                                         "--end", "14200", "--sharp"});
  planArgs.insert(planArgs.begin() + 1, "--print-chunk-command");
  const ScriptRun plan = runArgs(folder.path(), planArgs, env());
  ASSERT_EQ(plan.status, 0) << plan.output;
  // The array's size is the plan's, and the memory scales to a 4K --sharp chunk.
  EXPECT_NE(plan.output.find("sbatch --parsable --array=0-1 --mem=1403M deploy/export.sbatch "), std::string::npos)
      << plan.output;

  // The same output planned small: the tasks render it.
  auto smallPlan = exportArgs("out.mp4");
  smallPlan.insert(smallPlan.begin() + 1, "--print-chunk-command");
  ASSERT_EQ(runArgs(folder.path(), smallPlan, env()).status, 0);
  const fs::path parts = folder.path() / "out.mp4.parts";
  const std::vector<std::string> slurm = {"SLURM_ARRAY_JOB_ID=77", "LH_ROOT=" + kSource};
  const ScriptRun task = runArgs(folder.path(), {kSbatch, parts.string()}, env({"SLURM_ARRAY_TASK_ID=1", slurm[0], slurm[1]}));
  EXPECT_EQ(task.status, 0) << task.output;
  EXPECT_EQ(decodedFrames(parts / "segment_001.mp4"), 3);
  EXPECT_NE(readFile(parts / "slurm-77_1.out").find("export: chunk 1 of 2: frames 3-5 (14100-14200 ms)"),
            std::string::npos)
      << readFile(parts / "slurm-77_1.out");

  const ScriptRun surplus = runArgs(folder.path(), {kSbatch, parts.string()}, env({"SLURM_ARRAY_TASK_ID=2", slurm[0], slurm[1]}));
  EXPECT_EQ(surplus.status, 0) << surplus.output;
  EXPECT_EQ(surplus.output, "") << "the task's lines belong in the parts folder";
  EXPECT_EQ(readFile(parts / "slurm-77_2.out"),
            "export.sbatch: task 2: the plan has 2 chunk(s) (0-1), so there is nothing for this task\n");
}

// ---- refusals that no retry mends ---------------------------------------------------------

// A mistyped option or a range past the production's end fails the same
// way in every chunk and on every try: it is refused once, before any
// chunk runs, with the line the program itself gives and its usage status.
TEST_F(ExportFaults, UsageErrorsAndARangePastTheEndAreRefusedBeforeAnyChunk) {
  const fs::path calls = folder.path() / "calls.txt";
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{"--start", "14000", "--end", "14200", "--bogus"}, "lumenhaven: unknown option: --bogus"},
      {{"--start", "14000", "--end", "300000"}, "export: --end 300000 is past the production's end (222000 ms)"},
      // No --end given: the message speaks of the production's end only.
      {{"--start", "300000"}, "export: --start 300000 is not before the production's end (222000 ms)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> more = {"--jobs", "2", "--mode", "64x36", "--fps", "30"};
    more.insert(more.end(), c.args.begin(), c.args.end());
    const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4", more), env({"FAKE_CALLS=" + calls.string()}));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(splitLines(run.output), std::vector<std::string>{c.line}) << run.output;
    EXPECT_FALSE(fs::exists(calls)) << "a chunk ran:\n" << readFile(calls);
    EXPECT_FALSE(fs::exists(folder.path() / "out.mp4.parts")) << "a refused export planned anyway";
  }
}

// A chunk whose program is killed (out of memory, kill -9) is reported by
// the signal, not by whatever line the program printed before, and the
// shell's own notice of the killed job stays off the screen.
TEST_F(ExportFaults, AKilledChunkIsReportedByItsSignal) {
  const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4"), env({"FAKE_KILL_AT=14100"}));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("export: chunk 1 of 2 failed: killed by signal 9 (SIGKILL)"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("the video has no sound"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Killed"), std::string::npos) << "a shell's job line:\n" << run.output;
  EXPECT_EQ(run.output.find("export-chunk: line"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(folder.path() / "out.mp4"));
}

// ---- the output's name ------------------------------------------------------------------------

// The program's rule: a folder is no video, and the extension is .mp4 or
// .mkv in any case.
TEST_F(ExportFaults, AFolderIsRefusedAndTheExtensionsCaseIsFree) {
  struct Case {
    std::string name;
    bool folderInTheWay;
    int status;
  };
  const std::vector<Case> cases = {
      {"x.mp4", true, 1},
      {"x.mp4/", true, 1},
      {"y.Mp4", false, 0},
      {"z.MKV", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path video = folder.path() / (c.name.back() == '/' ? c.name.substr(0, c.name.size() - 1) : c.name);
    if (c.folderInTheWay) fs::create_directories(video);
    const ScriptRun run = runArgs(folder.path(), exportArgs(c.name), env());
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.folderInTheWay) {
      EXPECT_EQ(splitLines(run.output),
                std::vector<std::string>{"export: " + video.string() + " is a folder, not a video file"});
      EXPECT_TRUE(fs::is_empty(video)) << "something was put into the folder";
      EXPECT_FALSE(fs::exists(video.string() + ".parts"));
    } else {
      EXPECT_EQ(decodedFrames(video), 6) << run.output;
    }
  }
}

// The muxed video puts its video stream first and the music second, as the
// program's own capture does.
TEST_F(ExportFaults, TheVideoStreamComesFirst) {
  const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4"), env());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(runCommand("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " +
                       quoted("file:" + (folder.path() / "out.mp4").string())),
            "video\naudio\n");
}

// ---- stops at every stage ---------------------------------------------------------------------

// Ctrl+C while the virtual X server starts: no chunk starts afterwards.
TEST_F(ExportFaults, AStopWhileTheDisplayStartsStartsNoChunk) {
  // Stands in for Xvfb: says it started, then gives its display number only
  // once the test lets it, and stays until it is ended.
  const std::string path = standIn("Xvfb", "#!/bin/bash\necho $$ >\"$FAKE_XVFB_PID\"\n"
                                           "while [ ! -e \"$FAKE_XVFB_GO\" ]; do sleep 0.05; done\n"
                                           "echo 99 >&3\nexec sleep 600\n");
  const fs::path calls = folder.path() / "calls.txt";
  const fs::path xvfbPid = folder.path() / "xvfb.pid";
  const fs::path go = folder.path() / "go";
  const ScriptRun run = runInGroup(
      folder.path(), exportArgs("out.mp4"),
      {path, "FAKE_CALLS=" + calls.string(), "FAKE_XVFB_PID=" + xvfbPid.string(), "FAKE_XVFB_GO=" + go.string()},
      [&](pid_t pid) {
        EXPECT_TRUE(waitFor([&] { return !readFile(xvfbPid).empty(); }));
        kill(-pid, SIGINT);
        writeFile(go, "");
      },
      {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_NE(run.output.find("export: stopped (SIGINT)"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(calls)) << "a chunk started after the stop:\n" << readFile(calls);
  const pid_t xvfb = std::atoi(readFile(xvfbPid).c_str());
  ASSERT_GT(xvfb, 0);
  EXPECT_TRUE(waitFor([&] { return kill(xvfb, 0) != 0; })) << "the X server runs on";
}

// Ctrl+C while ffprobe counts a video's frames is a stop, not a broken
// video: the export says "stopped", and a whole segment is kept.
TEST_F(ExportFaults, AStopDuringAFrameCountIsAStop) {
  // Stands in for ffprobe: the first time it is asked about a file whose
  // name holds FAKE_PROBE_HANG_ON it says so and waits to be ended.
  const std::string path =
      standIn("ffprobe", "#!/bin/bash\nfor a; do\n  case \"$a\" in *\"$FAKE_PROBE_HANG_ON\"*)\n"
                         "    if [ ! -e \"$FAKE_PROBE_HUNG\" ]; then touch \"$FAKE_PROBE_HUNG\"; exec sleep 600; fi ;;\n"
                         "  esac\ndone\nexec /usr/bin/ffprobe \"$@\"\n");
  const fs::path parts = folder.path() / "out.mp4.parts";
  struct Case {
    const char* what;
    const char* hangOn;
    bool chunkZeroFirst;  // segment 0 rendered by an earlier run
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"the joined video", "/joined.mp4", false, {"segment_000.mp4", "segment_001.mp4"}},
      {"a segment just rendered", "/chunk_001/segment.mp4", false, {"segment_001.mp4"}},
      {"a segment of an earlier run", "/segment_000.mp4", true, {"segment_000.mp4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(parts);
    const fs::path hung = folder.path() / "hung";
    fs::remove(hung);
    if (c.chunkZeroFirst) {
      auto planArgs = exportArgs("out.mp4");
      planArgs.insert(planArgs.begin() + 1, "--print-chunk-command");
      ASSERT_EQ(runArgs(folder.path(), planArgs, env()).status, 0);
      const ScriptRun chunk = runArgs(folder.path(), {kChunk, parts.string(), "0"}, env());
      ASSERT_EQ(chunk.status, 0) << chunk.output;
    }
    const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4"),
                                  env({path, std::string("FAKE_PROBE_HANG_ON=") + c.hangOn, "FAKE_PROBE_HUNG=" + hung.string()}),
                                  [&](pid_t pid) {
                                    EXPECT_TRUE(waitFor([&] { return fs::exists(hung); }));
                                    kill(-pid, SIGINT);
                                  });
    EXPECT_EQ(run.status, 130) << run.output;
    EXPECT_NE(run.output.find("export: stopped (SIGINT)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not the planned video"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not whole"), std::string::npos) << run.output;
    for (const std::string& name : c.kept) EXPECT_EQ(decodedFrames(parts / name), 3) << name << "\n" << run.output;
    EXPECT_TRUE(partFiles(folder.path()).empty()) << partFiles(folder.path())[0];
  }
}

// A chunk's program that takes a while to end on a stop is waited for:
// the chunk takes back its files itself, and its owner note goes with it.
TEST_F(ExportFaults, AStopLeavesNoOwnerNoteBehind) {
  const fs::path parts = folder.path() / "out.mp4.parts";
  const ScriptRun run = runArgs(folder.path(), exportArgs("out.mp4"), env({"FAKE_HANG=1", "FAKE_SLOW_STOP=1"}),
                                [&](pid_t pid) {
                                  EXPECT_TRUE(waitFor([&] { return partFiles(parts).size() == 2; }));
                                  kill(-pid, SIGINT);
                                });
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_FALSE(anyFileNamed(parts, "owner")) << run.output;
  EXPECT_NE(run.output.find("export: chunk 0 of 2 stopped (SIGTERM): it is rendered again"), std::string::npos)
      << run.output;
}

// ---- a resume checks what made the segments ------------------------------------------------

// Segments rendered before a stop are reused only when the same program
// would render them from the same production with the same options.
TEST_F(ExportFaults, AResumeRendersAgainWhatAnotherProductionOrProgramMade) {
  struct Case {
    const char* what;
    std::function<void()> change;
    size_t rendered;  // chunks the rerun renders
  };
  const fs::path production = folder.path() / "production";
  const std::vector<Case> cases = {
      {"nothing changed", [] {}, 1},
      {"the production's script changed",
       [&] { writeFile(production / "script.txt", readFile(production / "script.txt") + "\n# cameraseed moved\n"); }, 2},
      {"a file was added to the production", [&] { writeFile(production / "graphics.png", "a picture"); }, 2},
      {"the program was rebuilt at the same path", [&] { writeFile(fake, std::string(kFakeProgram) + "# rebuilt\n"); },
       2},
  };
  const fs::path parts = folder.path() / "out.mp4.parts";
  const fs::path calls = folder.path() / "calls.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(parts);
    fs::remove_all(production);
    fs::create_directory(production);
    fs::copy_file(kSource + "/data/script.txt", production / "script.txt");
    writeFile(fake, kFakeProgram);
    fs::permissions(fake, fs::perms::owner_all);
    std::vector<std::string> args = exportArgs("out.mp4");
    args.insert(args.end(), {"--data", production.string(), "--mute"});
    const ScriptRun first = runArgs(folder.path(), args, env({"FAKE_HANG_AT=14100"}), [&](pid_t pid) {
      EXPECT_TRUE(waitFor([&] { return fs::exists(parts / "segment_000.mp4") && partFiles(parts).size() == 1; }));
      kill(-pid, SIGINT);
    });
    ASSERT_EQ(first.status, 130) << first.output;
    c.change();
    fs::permissions(fake, fs::perms::owner_all);
    fs::remove(calls);
    const ScriptRun again = runArgs(folder.path(), args, env({"FAKE_CALLS=" + calls.string()}));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(splitLines(readFile(calls)).size(), c.rendered) << readFile(calls);
    const bool said = again.output.find("were made by another program, production or options") != std::string::npos;
    EXPECT_EQ(said, c.rendered == 2) << again.output;
    EXPECT_EQ(decodedFrames(folder.path() / "out.mp4"), 6);
  }
}

// A chunk run on its own (a batch system's task) after the program was
// rebuilt or the production changed refuses to render: its segment would
// not match the others of the plan.
TEST_F(ExportFaults, AChunkOnItsOwnRefusesAChangedProgramOrProduction) {
  const fs::path production = folder.path() / "production";
  const fs::path parts = folder.path() / "out.mp4.parts";
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"the program was rebuilt", [&] { writeFile(fake, std::string(kFakeProgram) + "# rebuilt\n"); },
       "changed since the export was planned"},
      {"the production changed", [&] { writeFile(production / "script.txt", readFile(production / "script.txt") + "\n"); },
       "changed since the export was planned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(parts);
    fs::remove_all(production);
    fs::create_directory(production);
    fs::copy_file(kSource + "/data/script.txt", production / "script.txt");
    writeFile(fake, kFakeProgram);
    fs::permissions(fake, fs::perms::owner_all);
    auto planArgs = exportArgs("out.mp4");
    planArgs.insert(planArgs.begin() + 1, "--print-chunk-command");
    planArgs.insert(planArgs.end(), {"--data", production.string(), "--mute"});
    ASSERT_EQ(runArgs(folder.path(), planArgs, env()).status, 0);
    c.change();
    fs::permissions(fake, fs::perms::owner_all);
    const ScriptRun chunk = runArgs(folder.path(), {kChunk, parts.string(), "0"}, env());
    EXPECT_EQ(chunk.status, 1) << chunk.output;
    ASSERT_EQ(splitLines(chunk.output).size(), 1u) << chunk.output;
    EXPECT_NE(chunk.output.find(c.line), std::string::npos) << chunk.output;
    EXPECT_FALSE(fs::exists(parts / "segment_000.mp4"));
  }
}

}  // namespace
