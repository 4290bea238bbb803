// The real program on an X server of the test's own, driven with xdotool:
// Tab and then Ctrl+2 over the running demo show the spline editor; its
// "reload spline" button brings in the spline file, and a click in edit
// mode selects a point, drawn with its ruler. The server keeps its screen
// in a file (-fbdir), which is where the pictures are read from.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rgb = std::array<int, 3>;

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
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-fbdir", fbDir.c_str(),
             "-nolisten", "tcp", static_cast<char*>(nullptr));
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

  // The screen as RGB, from the server's XWD frame buffer file (32-bit
  // little-endian pixels, red in the third byte).
  bool grab(int& width, int& height, std::vector<unsigned char>& rgb) const {
    const std::string xwd = readFile(fbDir_ / "Xvfb_screen0");
    auto field = [&](int i) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(xwd.data()) + 4 * i;
      return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    };
    if (xwd.size() < 100 || field(1) != 7 || field(11) != 32) return false;
    width = static_cast<int>(field(4));
    height = static_cast<int>(field(5));
    const uint32_t bytesPerLine = field(12);
    const size_t start = field(0) + field(19) * 12;
    if (xwd.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(xwd.data()) + start + y * bytesPerLine + 4 * x;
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
  double brightness(int x, int y, int w, int h) const {
    double sum = 0;
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) {
        const Rgb p = at(px, py);
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    return sum / (static_cast<double>(w) * h);
  }
  // Pixels of a rectangle that are clearly red, as the curve is drawn.
  int redPixels(int x, int y, int w, int h) const {
    int n = 0;
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) {
        const Rgb p = at(px, py);
        if (p[0] > 180 && p[1] < 90 && p[2] < 90) ++n;
      }
    return n;
  }
  // A binary PPM beside the program under test, for a person to look at.
  std::string save(const std::string& name) const {
    const fs::path path = fs::path(LH_BINARY_PATH).parent_path() / name;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return path.string();
  }
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// Cardinal curve through six points, with a split pair at 3000 ms.
const char* const kSplineFile =
    "name = testispline\npoints = 7\ntype = 4\nstiffness = 0.5\ntension = 0\nbias = 0\n"
    "controlpoint 0 = 1400 0.7 false -1\n"
    "controlpoint 1 = 2200 0.35 false -1\n"
    "controlpoint 2 = 3000 0.85 true 3\n"
    "controlpoint 3 = 3000 0.55 true 2\n"
    "controlpoint 4 = 3800 0.3 false -1\n"
    "controlpoint 5 = 4600 0.6 false -1\n"
    "controlpoint 6 = 5400 0.45 false -1\n";

// The repository's pictures, fonts and shaders, its script without the
// generated sync part plus a developer-mode part of our own, and the spline.
void makeDataFolder(const fs::path& folder) {
  const fs::path data = fs::path(LH_SOURCE_DIR) / "data";
  fs::create_directories(folder / "data" / "splines");
  for (const char* sub : {"graphics", "fonts", "shaders"}) fs::create_directory_symlink(data / sub, folder / "data" / sub);
  std::string script = readFile(data / "script.txt");
  const size_t generated = script.find("# --- generated by tools/synth");
  if (generated != std::string::npos) script.erase(generated);
  script +=
      "\ndemoconfig\n{\nendtime = 200000\njumptime = 60000\ndevelopermode = true\n}\n"
      "timeline\n{\ntitle 0 16000 1\nmordvale 16000 200000 2\n}\n";
  std::ofstream(folder / "data/script.txt", std::ios::binary) << script;
  std::ofstream(folder / "data/splines/testispline.txt", std::ios::binary) << kSplineFile;
}

// The GUI's row height, from the log line of the editor's "time scale"
// slider, the last slider made at x 10: its y is 11 rows + 10.
int rowHeightFromLog(const std::string& log) {
  int row = 0;
  size_t at = 0;
  const std::string key = "created slider at 10,";
  while ((at = log.find(key, at)) != std::string::npos) {
    at += key.size();
    row = (std::atoi(log.c_str() + at) - 10) / 11;
  }
  return row;
}

TEST(ProgramSplineEditor, CtrlTwoShowsTheEditorOverTheRunningDemo) {
  if (shell("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs Xvfb and xdotool";
  char pattern[] = "/tmp/lh-splineprog-XXXXXX";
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
            "--start", "2000", static_cast<char*>(nullptr));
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
      const int R = rowHeightFromLog(log());
      ASSERT_GT(R, 0) << log();
      sleepMs(1000);
      screen.xdotool("search --name \"time =\" windowfocus --sync");
      screen.xdotool("mousemove 400 30");
      screen.xdotool("key Tab");
      sleepMs(500);
      screen.xdotool("keydown ctrl+2");
      sleepMs(500);
      screen.xdotool("keyup ctrl+2");

      Screenshot shot;
      bool shown = false;
      for (int i = 0; i < 120 && !shown; ++i) {
        sleepMs(250);
        ASSERT_TRUE(shot.take(screen));
        // The editor's panel (y 100..650) is light from edge to edge; view 1
        // would leave the middle of it dark above the timeline.
        shown = shot.brightness(150, 110, 450, 180) > 180.0 && shot.brightness(150, 400, 450, 150) > 180.0;
      }
      std::string saved = shot.save("spline-editor-view2.ppm");
      EXPECT_TRUE(shown) << "the spline editor did not appear; see " << saved;

      // "reload spline" reads the file; "edit points" and a click on the
      // point at (4600 ms, 0.6) select it. The program takes one window
      // event a frame and may run slowly here, so every step waits until
      // the screen shows that it was taken.
      const auto clickAt = [&](int x, int y) {
        screen.xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        sleepMs(400);
        screen.xdotool("mousedown 1");
        sleepMs(400);
        screen.xdotool("mouseup 1");
        sleepMs(400);
      };
      const auto waitFor = [&](auto shows) {
        for (int i = 0; i < 120; ++i) {
          if (shot.take(screen) && shows()) return true;
          sleepMs(250);
        }
        return false;
      };
      const int y0 = 100 + 5 * R + 10;
      clickAt(60, y0 + 21 * R + R / 2);
      // The red curve runs from 1400 to 5400 ms (x 175..675).
      const bool curveShown = waitFor([&] { return shot.redPixels(175, 280, 500, 250) > 300; });
      saved = shot.save("spline-editor-points.ppm");
      EXPECT_TRUE(curveShown) << saved;
      EXPECT_EQ(shot.redPixels(20, 560, 120, 30), 0) << saved;

      // The selected point's ruler crosses the screen at its height (the
      // click moves the point to the mouse), also far right of the curve.
      const int px = 4600 / 8;
      const int py = 100 + static_cast<int>(550 * 0.6f);
      const auto rulerShown = [&] {
        int dark = 0;
        for (int x = 700; x < 790; ++x) {
          for (int y = py - 1; y <= py + 4; ++y) {
            const Rgb p = shot.at(x, y);
            if (p[0] < 80 && p[1] < 80 && p[2] < 80) {
              ++dark;
              break;
            }
          }
        }
        return dark > 80;
      };
      clickAt(40, 100 + 10 + R + R + R / 2);
      clickAt(px + 3, py + 2);
      screen.xdotool("mousemove 700 560");
      const bool selected = waitFor(rulerShown);
      saved = shot.save("spline-editor-points.ppm");
      EXPECT_TRUE(selected) << saved;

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
    EXPECT_NE(log().find("loadspline file data\\splines\\testispline.txt"), std::string::npos) << log();
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
