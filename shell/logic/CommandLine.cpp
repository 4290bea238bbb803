/*
 * Turns the program's argument list into a CommandLine, checking each value's form and range and
 * stopping at the first bad or unknown option with a message. The result is kept in one file-level
 * copy that setCommandLine fills and commandLine hands out, so the startup settings can read it
 * later.
 */
#include "shell/logic/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

CommandLine g_options;

// The whole text must be a base-10 number in range: "12" passes, "12ms" fails on the leftover
// text, and a value too large for long fails through errno.
bool parseInt(const std::string& text, long minValue, long maxValue, long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < minValue || value > maxValue) return false;
  out = value;
  return true;
}

bool parseMode(const std::string& text, int& width, int& height) {
  // Splits at the first x of either case: "1920x1080" gives 1920 by 1080, while "1920x" fails
  // because the height text is empty.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long w = 0, h = 0;
  if (!parseInt(text.substr(0, x), 1, 16384, w) || !parseInt(text.substr(x + 1), 1, 16384, h)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: lumenhaven [options]\n"
         "  --help, --version\n"
         "  --no-dialog          take the dialog's preselected settings without showing it\n"
         "  --mode WxH           display mode / window size\n"
         "  --windowed | --fullscreen\n"
         "  --samples N          0, 2, 4, 8 or 16\n"
         "  --mute               as if the dialog's \"Sound\" box were unchecked\n"
         "  --alternative        as if the dialog's \"Alternative\" box were checked\n"
         "  --frames N           end the run after N frames\n"
         "  --start MS           start the demo clock and the music at MS\n"
         "  --poemdisk [SCRIPT]  play the poem disk production instead of the demo\n"
         "                       (SCRIPT defaults to data/poemdisk.txt)\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  // Starts from defaults, so nothing from an earlier parse carries over; later options win over
  // earlier ones, so --windowed followed by --fullscreen ends fullscreen.
  out = CommandLine{};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as this option's value and steps past it, so the value is not read
    // as an option itself; at the end of the list it sets the error instead.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--no-dialog") {
      out.noDialog = true;
    } else if (a == "--windowed") {
      out.windowed = 1;
    } else if (a == "--fullscreen") {
      out.windowed = 0;
    } else if (a == "--mute") {
      out.mute = true;
    } else if (a == "--alternative") {
      out.alternative = true;
    } else if (a == "--mode") {
      if (!value(v)) return false;
      if (!parseMode(v, out.modeWidth, out.modeHeight)) {
        error = "bad value for --mode: " + v + " (expected WIDTHxHEIGHT)";
        return false;
      }
    } else if (a == "--samples") {
      if (!value(v)) return false;
      // Range first, then the exact set: 3 is in range but refused.
      if (!parseInt(v, 0, 16, n) || (n != 0 && n != 2 && n != 4 && n != 8 && n != 16)) {
        error = "bad value for --samples: " + v + " (expected 0, 2, 4, 8 or 16)";
        return false;
      }
      out.samples = static_cast<int>(n);
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, LONG_MAX, n)) {
        error = "bad value for --frames: " + v + " (expected a positive number)";
        return false;
      }
      out.frames = n;
    } else if (a == "--start") {
      if (!value(v)) return false;
      if (!parseInt(v, 0, INT_MAX, n)) {
        error = "bad value for --start: " + v + " (expected milliseconds, 0 or more)";
        return false;
      }
      out.startMs = static_cast<int>(n);
    } else if (a == "--poemdisk") {
      // The default is set first, so both a bare --poemdisk and one followed by another option use
      // data/poemdisk.txt.
      out.poemdisk = true;
      out.poemdiskScript = "data/poemdisk.txt";
      // The script is optional: a following word that is no option names it.
      if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) out.poemdiskScript = args[++i];
    } else {
      error = "unknown option: " + a;
      return false;
    }
  }
  return true;
}

const CommandLine& commandLine() { return g_options; }
void setCommandLine(const CommandLine& options) { g_options = options; }
