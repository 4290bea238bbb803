// scripts/export: a range rendered in chunks by separate processes and
// joined without encoding again gives the frames of a one-process export,
// with the music once over the whole. Needs a display (xvfb-run), ffmpeg
// and bash.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CaptureTestSupport.h"
#include "support/LiveProgram.h"
#include "support/ScriptRun.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

#define REQUIRE_DISPLAY()                                                      \
  if (!capturetest::displayAvailable()) GTEST_SKIP() << "no X display (run under xvfb-run)"

struct Shell {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Runs a command line in `folder` through the shell.
Shell run(const fs::path& folder, const std::string& command) {
  Shell result;
  const std::string line = "cd '" + folder.string() + "' && " + command + " 2>&1";
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::string exportCommand(const std::string& output, int jobs, const std::string& program) {
  // Lossless, so equal frames decode to equal pixels whatever the chunking.
  return std::string(LH_SOURCE_DIR) + "/scripts/export " + output + " --jobs " + std::to_string(jobs) +
         " --mode 320x180 --fps 30 --start 14000 --end 20000 --program " + program + " --samples 0 --crf 0";
}

// One line per frame: its md5 (the header lines of framemd5 left out).
std::vector<std::string> frameSums(const fs::path& folder, const std::string& video) {
  const Shell sums = run(folder, "ffmpeg -v error -i " + video + " -map 0:v -f framemd5 -");
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < sums.output.size()) {
    const size_t end = sums.output.find('\n', at);
    const std::string line = sums.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line[0] != '#') lines.push_back(line.substr(line.rfind(',') + 1));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST(ExportScript, TwoChunksGiveTheFramesOfOneProcessAndTheMusicOnce) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-export"};
  std::error_code ignored;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);

  const Shell one = run(folder.path(), exportCommand("one.mp4", 1, LH_BINARY_PATH));
  ASSERT_EQ(one.status, 0) << one.output;

  // The second chunk (from 17000 ms) fails on its first try: it alone is
  // run again.
  const fs::path tools = folder.path() / "tools";
  fs::create_directory(tools);
  const fs::path flaky = tools / "flaky";
  // The export first asks the program for its version with the chunks'
  // options (to refuse a bad command line once): that is no chunk's run.
  std::ofstream(flaky) << "#!/bin/sh\n"
                       << "case \" $* \" in *' --version '*) exec '" << LH_BINARY_PATH << "' \"$@\";; esac\n"
                       << "echo \"$*\" >> '" << (tools / "calls.txt").string() << "'\n"
                       << "case \" $* \" in *' --start 17000 '*)\n"
                       << "  if [ ! -e '" << (tools / "failed").string() << "' ]; then\n"
                       << "    touch '" << (tools / "failed").string() << "'; echo 'failing once' >&2; exit 1\n"
                       << "  fi;;\nesac\n"
                       << "exec '" << LH_BINARY_PATH << "' \"$@\"\n";
  fs::permissions(flaky, fs::perms::owner_all);
  const Shell two = run(folder.path(), exportCommand("two.mp4", 2, flaky.string()));
  ASSERT_EQ(two.status, 0) << two.output;
  EXPECT_NE(two.output.find("in 2 chunks"), std::string::npos) << two.output;
  EXPECT_NE(two.output.find("export: frame 180 of 180"), std::string::npos) << two.output;
  const std::string calls = readFile(tools / "calls.txt");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 3) << calls;
  EXPECT_NE(calls.find("--start 14000 --end 17000"), std::string::npos) << calls;
  // The parts are gone once the video is there.
  fs::remove_all(tools);
  EXPECT_EQ(capturetest::filesIn(folder.path()), (std::vector<std::string>{"data", "one.mp4", "two.mp4"}));

  const std::vector<std::string> expected = frameSums(folder.path(), "one.mp4");
  ASSERT_EQ(expected.size(), 180u);
  const std::vector<std::string> chunked = frameSums(folder.path(), "two.mp4");
  ASSERT_EQ(chunked.size(), expected.size());
  long differing = 0;
  for (size_t k = 0; k < expected.size(); ++k) {
    if (chunked[k] == expected[k]) continue;
    if (differing++ == 0) ADD_FAILURE() << "first differing frame: " << k;
  }
  EXPECT_EQ(differing, 0) << "frames differ";

  const Shell audio = run(folder.path(), "ffprobe -v error -select_streams a -show_entries stream=codec_name,duration "
                                         "-of csv=p=0 two.mp4");
  ASSERT_EQ(audio.status, 0) << audio.output;
  ASSERT_EQ(std::count(audio.output.begin(), audio.output.end(), '\n'), 1) << "one audio stream: " << audio.output;
  EXPECT_EQ(audio.output.rfind("aac,", 0), 0u) << audio.output;
  EXPECT_NEAR(std::stod(audio.output.substr(4)), 6.0, 0.1) << audio.output;
}

// The program alone and an export into the same video keep out of each
// other's way: each locks the partial video while it writes, the second
// is refused with one line naming the first, and the first one's partial
// file is left alone.
TEST(ExportScript, TheProgramAloneAndAnExportIntoOneVideoAreKeptApart) {
  REQUIRE_DISPLAY();
  TempFolder folder{"lh-export"};
  std::error_code ignored;
  fs::create_directory_symlink(fs::path(LH_SOURCE_DIR) / "data", folder.path() / "data", ignored);
  const fs::path video = folder.path() / "out.mp4";
  const std::vector<std::string> capture = {"--capture", video.string(), "--mode", "64x36", "--start", "20000",
                                            "--end", "21000", "--fps", "30", "--samples", "0", "--mute"};

  // An export first: its chunk (a stand-in that never ends) keeps it busy.
  const fs::path slow = folder.path() / "slow-program";
  std::ofstream(slow) << "#!/bin/sh\ncase \" $* \" in *' --version '*) exit 0;; esac\nexec sleep 600\n";
  fs::permissions(slow, fs::perms::owner_all);
  capturetest::ProgramRun refused;
  const ScriptRun exportRun = runInGroup(
      folder.path(),
      {std::string(LH_SOURCE_DIR) + "/scripts/export", video.string(), "--program", slow.string(), "--jobs", "1",
       "--mode", "64x36", "--fps", "30", "--start", "20000", "--end", "21000", "--mute"},
      {}, [&](pid_t pid) {
        EXPECT_TRUE(waitFor([&] { return fs::exists(video.string() + ".parts/chunk_000/stderr.txt"); }));
        refused = capturetest::runProgram(folder.path(), capture);
        EXPECT_TRUE(fs::exists(video.string() + ".part")) << "the export's partial file went";
        kill(-pid, SIGTERM);
      });
  EXPECT_EQ(exportRun.status, 143) << exportRun.output;
  EXPECT_EQ(refused.status, 1) << refused.errors;
  EXPECT_NE(refused.errors.find("lumenhaven: capture failed: " + video.string() +
                                " is being written by another capture (process "),
            std::string::npos)
      << refused.errors;
  EXPECT_FALSE(fs::exists(video));

  // The program first: the export is refused before it plans anything.
  const char* display = std::getenv("DISPLAY");
  std::vector<std::string> longer = capture;
  longer[7] = "200000";
  LiveProgram first(folder.path(), longer, display ? display : "");
  ASSERT_TRUE(first.waitForLog("capturing ", 120)) << first.standardError();
  const Shell second = run(folder.path(), exportCommand("out.mp4", 1, LH_BINARY_PATH));
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("export: " + video.string() + " is already being written by another capture (process "),
            std::string::npos)
      << second.output;
  EXPECT_TRUE(fs::exists(video.string() + ".part")) << "the program's partial file went";
  first.sendSignal(SIGTERM);
  EXPECT_TRUE(first.wait(120));
}

}  // namespace
