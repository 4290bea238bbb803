// The whole production captured once, start to end, by the real program,
// watching its resident memory from outside. Under the sanitizers the
// capture is small and slow (320 x 240 at 4 frames per second, into a folder
// of PNG frames), so the address checks stay affordable and the leak check at
// exit covers every frame; in the normal build it is full size (1920 x 1080,
// into a video through ffmpeg). Either way: a normal end, every frame
// written, no "OpenGL error!" line (test builds check after every frame), no
// sanitizer report, and resident memory at the end within 5% of what it was
// one minute into the production (nothing grows frame by frame). The minute
// is counted in captured frames, read from the capture's progress lines, so
// the check means the same on a slow machine and a fast one.

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/ProgramRun.h"
#include "app/CapturePlan.h"

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Resident memory of a process in kilobytes, 0 when it is gone.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// The production's end time as its script gives it.
int scriptEndTime(const std::filesystem::path& script) {
  const std::string text = readFile(script);
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(R"(\bendtime\s*=\s*(\d+))"))) return 0;
  return std::stoi(match[1]);
}

// The number of video frames ffprobe counts in a file, -1 when it cannot.
long videoFrames(const std::filesystem::path& file) {
  const std::string command = "ffprobe -v error -select_streams v:0 -count_packets "
                              "-show_entries stream=nb_read_packets -of csv=p=0 '" + file.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  long frames = -1;
  if (std::fscanf(pipe, "%ld", &frames) != 1) frames = -1;
  pclose(pipe);
  return frames;
}

// The frame count of the newest "frame N of M" progress line, 0 before the
// first one.
long framesReported(const std::string& output) {
  const std::string line = "\nframe ";
  const std::string text = "\n" + output;
  const std::size_t at = text.rfind(line);
  if (at == std::string::npos) return 0;
  return std::strtol(text.c_str() + at + line.size(), nullptr, 10);
}

TEST(Soak, WholeProductionCapturesFlatToItsEnd) {
  RunFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.copyShippedData();
  const int endMs = scriptEndTime(folder.data() / "script.txt");
  ASSERT_GT(endMs, 60000) << "no endtime in the shipped script";

  const int fps = 4;
  const std::string mode = kSanitized ? "320x240" : "1920x1080";
  const std::filesystem::path target = folder.path() / (kSanitized ? "frames" : "soak.mkv");
  const std::string output = (folder.path() / "output.txt").string();
  std::vector<std::string> args = {LH_BINARY_PATH, "--capture", target.string(), "--mode", mode,
                                   "--fps", std::to_string(fps), "--samples", "0"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The allocator's quarantine of freed blocks would look like growth.
  if (kSanitized) {
    const char* options = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", ((options ? std::string(options) + ":" : std::string()) + "quarantine_size_mb=4").c_str(), 1);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string cwd = folder.path().string();
  const std::string previous = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(chdir(previous.c_str()), 0);
  ASSERT_EQ(spawned, 0);

  // A capture's clock is its frame count: it ends when the last frame is
  // written, however long each takes.
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::seconds(560);
  // "The end" is the last reading taken while frames were still being
  // captured: memory is read before the output, so a reading is counted
  // only when the summary line the capture prints after its last frame had
  // not appeared yet (shutdown frees everything and would hide growth).
  long atOneMinute = 0;
  long last = 0;
  long framesAtLast = 0;
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    const long now = residentKb(pid);
    const std::string progress = readFile(output);
    const long frames = framesReported(progress);
    if (now > 0 && progress.find("captured ") == std::string::npos) {
      last = now;
      framesAtLast = frames;
    }
    if (atOneMinute == 0 && frames >= 60L * fps) atOneMinute = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string log = readFile(folder.path() / "log.txt");
  const std::string text = readFile(output);
  const std::string both = "--- output ---\n" + text.substr(0, 6000) + "\n--- log.txt (end) ---\n" +
                           log.substr(log.size() > 6000 ? log.size() - 6000 : 0);

  ASSERT_TRUE(ended) << "still running after 560 s\n" << both;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << both;
  EXPECT_EQ(WEXITSTATUS(status), 0) << both;
  EXPECT_NE(log.find("capturing "), std::string::npos) << both;
  EXPECT_NE(log.find("demo quitting.."), std::string::npos) << both;
  EXPECT_EQ(log.find("OpenGL error!"), std::string::npos) << both;
  RunResult run;
  run.output = text;
  EXPECT_EQ(run.sanitizerReport(), "") << both;

  const long expectedFrames = captureFrameCount(0, endMs, fps);
  if (kSanitized) {
    long written = 0;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(target, missing)) {
      if (entry.path().extension() == ".png") ++written;
    }
    EXPECT_EQ(written, expectedFrames);
  } else {
    EXPECT_EQ(videoFrames(target), expectedFrames);
  }

  ASSERT_GT(atOneMinute, 0) << "no progress line reached one minute of the production\n" << both;
  EXPECT_GE(framesAtLast, expectedFrames * 9 / 10) << "the last memory reading came too early";
  std::printf("resident memory: %ld kB one minute in, %ld kB at frame %ld of %ld\n", atOneMinute, last, framesAtLast,
              expectedFrames);
  EXPECT_LE(last, atOneMinute + atOneMinute / 20)
      << "resident memory grew from " << atOneMinute << " kB one minute in to " << last << " kB at the end";
}

}  // namespace
