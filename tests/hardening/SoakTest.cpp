// The whole production played once from start to end by the real program,
// watching its resident memory from outside. Under the sanitizers the run
// is small (640 x 480), so the address checks stay affordable and the leak
// check at exit covers every frame; in the normal build it runs at the
// screen's full 1920 x 1080. Either way: a normal end, no "OpenGL error!"
// line, no sanitizer report, and resident memory at the end within 5% of
// what it was after one minute (nothing grows frame by frame).

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"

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

TEST(Soak, WholeProductionRunsFlatToItsEnd) {
  hardening::RunFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.copyShippedData();

  const std::string mode = kSanitized ? "640x480" : "1920x1080";
  const std::string output = (folder.path() / "output.txt").string();
  std::vector<std::string> args = {LH_BINARY_PATH, "--no-dialog", "--windowed", "--mode", mode, "--samples", "0"};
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

  // The demo's clock is real time: it ends after its 222 seconds however
  // slowly frames come.
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::seconds(540);
  long atOneMinute = 0;
  long last = 0;
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    const long now = residentKb(pid);
    if (now > 0) last = now;
    if (atOneMinute == 0 && std::chrono::steady_clock::now() - started >= std::chrono::seconds(60)) atOneMinute = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string log = hardening::readFile(folder.path() / "log.txt");
  const std::string text = hardening::readFile(output);
  const std::string both = "--- output ---\n" + text.substr(0, 6000) + "\n--- log.txt (end) ---\n" +
                           log.substr(log.size() > 6000 ? log.size() - 6000 : 0);

  ASSERT_TRUE(ended) << "still running after 540 s\n" << both;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << both;
  EXPECT_EQ(WEXITSTATUS(status), 0) << both;
  EXPECT_NE(log.find("starting demo now!"), std::string::npos) << both;
  EXPECT_NE(log.find("demo quitting.."), std::string::npos) << both;
  EXPECT_EQ(log.find("OpenGL error!"), std::string::npos) << both;
  hardening::RunResult run;
  run.output = text;
  EXPECT_EQ(run.sanitizerReport(), "") << both;

  ASSERT_GT(atOneMinute, 0) << "the run ended before one minute\n" << both;
  EXPECT_LE(last, atOneMinute + atOneMinute / 20)
      << "resident memory grew from " << atOneMinute << " kB at one minute to " << last << " kB at the end";
}

}  // namespace
