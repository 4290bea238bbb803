// The real program on an X server of the test's own, driven with xdotool:
// Tab over the running demo shows view 1. The server keeps its screen in a
// file (-fbdir), which is where the pictures are read from.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "GuiGLSupport.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int shell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Xvfb on a free display number, its screen mapped to a file.
class PrivateScreen {
 public:
  explicit PrivateScreen(const fs::path& fbDir) : fbDir_(fbDir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-fbdir",
             fbDir.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 20000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateScreen() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  int xdotool(const std::string& args) const {
    return shell("DISPLAY=" + name_ + " xdotool " + args + " >/dev/null 2>&1");
  }

  // The screen as RGB rows, top first, from the server's XWD frame buffer file.
  bool grab(int& width, int& height, std::vector<unsigned char>& rgb) const {
    const std::string xwd = readFile(fbDir_ / "Xvfb_screen0");
    auto field = [&](int i) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(xwd.data()) + 4 * i;
      return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    if (xwd.size() < 100 || field(1) != 7 || field(11) != 32) return false;
    const uint32_t headerSize = field(0);
    width = static_cast<int>(field(4));
    height = static_cast<int>(field(5));
    const uint32_t bytesPerLine = field(12);
    const uint32_t ncolors = field(19);
    const size_t start = headerSize + ncolors * 12;
    if (xwd.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(xwd.data()) + start + y * bytesPerLine + 4 * x;
        // Little-endian pixels, red in the third byte (masks ff0000, ff00, ff).
        unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    }
    return true;
  }

 private:
  fs::path fbDir_;
  pid_t pid_ = -1;
  std::string name_;
};

class Screenshot {
 public:
  bool take(const PrivateScreen& screen) { return screen.grab(width, height, rgb); }
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  // The mean brightness of a rectangle, 0..255.
  double brightness(int x, int y, int w, int h) const {
    double sum = 0;
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) {
        const Rgb p = at(px, py);
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    return sum / (static_cast<double>(w) * h);
  }
  std::string save(const std::string& name) const {
    const fs::path path = fs::path(LH_BINARY_PATH).parent_path() / name;
    std::ofstream(path, std::ios::binary) << encodeRgbPng(width, height, rgb);
    return path.string();
  }
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// A data folder: the repository's pictures, fonts and shaders, its script
// without the generated sync part, and a sync part of our own in developer
// mode, with no song (the demo then runs on the system clock).
void makeDataFolder(const fs::path& folder) {
  const fs::path data = fs::path(LH_SOURCE_DIR) / "data";
  fs::create_directories(folder / "data");
  for (const char* sub : {"graphics", "fonts", "shaders"}) fs::create_directory_symlink(data / sub, folder / "data" / sub);
  std::string script = readFile(data / "script.txt");
  const size_t generated = script.find("# --- generated by tools/synth");
  if (generated != std::string::npos) script.erase(generated);
  script +=
      "\ndemoconfig\n{\nendtime = 200000\njumptime = 60000\ndevelopermode = true\n}\n"
      "timeline\n{\ntitle 0 16000 1\nmordvale 16000 200000 2\n}\n"
      "event grouplogo\n{\ntime = 1000\nlength = 4000\n}\n"
      "event verse\n{\ntime = 18000\nlength = 6000\n}\n"
      "trigger camtrigger\n{\n16000 500\n18000 500\n21000 500 0.5\n}\n";
  std::ofstream(folder / "data/script.txt", std::ios::binary) << script;
}

TEST(ProgramGui, TabShowsTheTimelineViewOverTheRunningDemo) {
  if (shell("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs Xvfb and xdotool";
  char pattern[] = "/tmp/lh-guiprog-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  fs::create_directories(folder / "fb");
  makeDataFolder(folder / "run");
  {
    PrivateScreen screen(folder / "fb");
    ASSERT_TRUE(screen.running());

    const pid_t program = fork();
    if (program == 0) {
      if (chdir((folder / "run").c_str()) != 0) _exit(126);
      setenv("DISPLAY", screen.name().c_str(), 1);
      setenv("ALSOFT_DRIVERS", "null", 1);
      const int out = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      execl(LH_BINARY_PATH, LH_BINARY_PATH, "--no-dialog", "--windowed", "--mode", "800x600", "--samples", "0",
            "--start", "20000", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(program, 0);
    auto log = [&] { return readFile(folder / "run/log.txt"); };
    bool started = false;
    for (int i = 0; i < 240 && !started; ++i) {
      started = log().find("starting demo now!") != std::string::npos;
      if (!started) sleepMs(250);
    }
    int exitStatus = -1;
    if (started) {
      sleepMs(2000);
      Screenshot before;
      ASSERT_TRUE(before.take(screen));
      // Where the timeline window will be, the demo is dark.
      EXPECT_LT(before.brightness(20, 320, 760, 220), 120.0);

      screen.xdotool("search --name \"time =\" windowfocus --sync");
      screen.xdotool("mousemove 500 200");
      screen.xdotool("key Tab");
      Screenshot after;
      bool shown = false;
      for (int i = 0; i < 120 && !shown; ++i) {
        sleepMs(500);
        ASSERT_TRUE(after.take(screen));
        shown = after.brightness(20, 320, 360, 220) > 180.0;
      }
      const std::string saved = after.save("gui-program-view1.png");
      EXPECT_TRUE(shown) << "the timeline window did not appear; see " << saved;
      if (shown) {
        sleepMs(2000);  // the help window fits itself from its second frame
        ASSERT_TRUE(after.take(screen));
        after.save("gui-program-view1.png");
        // General information and render statistics at the top left, the
        // help window at the top right, fitted to 170 pixels.
        EXPECT_GT(after.brightness(25, 40, 120, 60), 180.0) << saved;
        EXPECT_GT(after.brightness(25, 125, 120, 60), 180.0) << saved;
        EXPECT_GT(after.brightness(760, 40, 8, 100), 180.0) << saved;
        // The red now marker in the middle of the timeline window.
        const Rgb now = after.at(400, 540);
        EXPECT_GT(now[0], 180) << saved;
        EXPECT_LT(now[1], 80) << saved;
      }
      // Escape ends the run.
      screen.xdotool("keydown Escape");
      for (int i = 0; i < 120; ++i) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program) {
          exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          break;
        }
        sleepMs(250);
      }
    }
    if (exitStatus == -1) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    EXPECT_TRUE(started) << log() << readFile(folder / "run/stderr.txt");
    EXPECT_EQ(exitStatus, 0) << readFile(folder / "run/stderr.txt");
    EXPECT_NE(log().find("demo stopped!"), std::string::npos);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
