/*
 * Starts Xvfb in a child process, reads back the display number it picks, and runs shell commands
 * and xdotool against that display. grab() decodes the server's frame-buffer file into RGB bytes,
 * which Screenshot holds and measures. An empty name means no server was reached. The destructor
 * stops and reaps the child only when the fork succeeded.
 */
#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "PngWriter.h"
#include "TextFiles.h"

namespace fs = std::filesystem;

bool xdotoolAvailable() { return shell("command -v xdotool >/dev/null 2>&1") == 0; }

bool xvfbAndXdotoolAvailable() {
  return shell("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0;
}

PrivateDisplay::PrivateDisplay(const std::string& screen, const fs::path& fbDir) : fbDir_(fbDir) {
  // Everything the child needs is prepared before fork.
  std::vector<std::string> argStore = {"Xvfb", "-displayfd", "", "-screen", "0", screen};
  if (!fbDir.empty()) {
    argStore.push_back("-fbdir");
    argStore.push_back(fbDir.string());
  }
  argStore.push_back("-nolisten");
  argStore.push_back("tcp");
  int fds[2];
  if (pipe(fds) != 0) return;
  // The write end's descriptor number fills the empty placeholder, telling Xvfb where to write its
  // display number.
  argStore[2] = std::to_string(fds[1]);
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // The server's own output goes to /dev/null; status 127 marks an exec that failed.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // The parent closes its write end so that, if the child exits, the read sees end of file instead
  // of waiting.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // Each byte may take up to 20 seconds. Reading stops at the line break, at end of file or after
  // a silent timeout, so "12\n" gives ":12".
  while (poll(&wait, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string PrivateDisplay::run(const std::string& command, int* status) const {
  // The display name goes in front as a variable assignment for this command only.
  return runCommand("DISPLAY=" + name_ + " " + command, status);
}

int PrivateDisplay::xdotool(const std::string& args) const {
  return shell("DISPLAY=" + name_ + " xdotool " + args + " >/dev/null 2>&1");
}

bool PrivateDisplay::grab(int& width, int& height, std::vector<unsigned char>& rgb) const {
  if (fbDir_.empty()) return false;
  const std::string xwd = readFile(fbDir_ / "Xvfb_screen0");
  auto field = [&](int i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(xwd.data()) + 4 * i;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  // An XWD file: a header of big-endian fields, a colour map, then 32-bit pixels.
  if (xwd.size() < 100 || field(1) != 7 || field(11) != 32) return false;
  const uint32_t headerSize = field(0);
  width = static_cast<int>(field(4));
  height = static_cast<int>(field(5));
  const uint32_t bytesPerLine = field(12);
  const uint32_t ncolors = field(19);
  // Pixels start after the header and a colour map of 12 bytes per entry. The size check makes
  // sure every row of bytesPerLine bytes is there.
  const size_t start = headerSize + static_cast<size_t>(ncolors) * 12;
  if (xwd.size() < start + static_cast<size_t>(bytesPerLine) * height) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixel (x, y) is 4 * x bytes into row y. For x = 1, y = 1 with 8 bytes per line, it sits at
      // start + 12.
      const unsigned char* p =
          reinterpret_cast<const unsigned char*>(xwd.data()) + start + static_cast<size_t>(y) * bytesPerLine + 4 * x;
      // Little-endian pixels, red in the third byte (masks ff0000, ff00, ff).
      unsigned char* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
    }
  }
  return true;
}

std::array<int, 3> Screenshot::at(int x, int y) const {
  // Three bytes per pixel in row-major order; (x, y) must lie inside the picture.
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

double Screenshot::brightness(int x, int y, int w, int h) const {
  double sum = 0;
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) {
      const auto p = at(px, py);
      sum += (p[0] + p[1] + p[2]) / 3.0;
    }
  // This is the mean of the per-pixel channel averages over w * h pixels.
  return sum / (static_cast<double>(w) * h);
}

int Screenshot::redPixels(int x, int y, int w, int h) const {
  int n = 0;
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) {
      const auto p = at(px, py);
      // Clearly red means red above 180 with green and blue both below 90.
      if (p[0] > 180 && p[1] < 90 && p[2] < 90) ++n;
    }
  return n;
}

std::string Screenshot::savePng(const std::string& name) const {
  // The picture is saved in the folder of the built program named by LH_BINARY_PATH.
  const fs::path path = fs::path(LH_BINARY_PATH).parent_path() / name;
  std::ofstream(path, std::ios::binary) << encodeRgbPng(width, height, rgb);
  return path.string();
}

std::string Screenshot::savePpm(const std::string& name) const {
  const fs::path path = fs::path(LH_BINARY_PATH).parent_path() / name;
  std::ofstream out(path, std::ios::binary);
  // Binary PPM is a text header with the size and maximum value 255, then the raw RGB bytes
  // unchanged.
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return path.string();
}
