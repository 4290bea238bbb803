/*
 * Turns the program's argument list into a CommandLine value and keeps one such value for the
 * whole run. parseCommandLine starts from the struct's defaults and reads the arguments left to
 * right. An option that takes a value consumes the next argument, and a repeated option overwrites
 * the earlier one. Once every argument is read, applyCaptureRules checks how the options combine
 * and fills in the capture's defaults. The parser never writes the stored options: commandLine()
 * returns the defaults until setCommandLine copies a parsed value in.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/CapturePlan.h"

namespace {

// The run's options as commandLine() returns them; they hold the struct's defaults until
// setCommandLine assigns over them.
CommandLine g_options;

// A number as a user types it: decimal digits only, so "08" is eight (no
// octal), and no sign, space or exponent slips through.
bool parseInt(const std::string& text, long minValue, long maxValue, long& out) {
  // The digit loop below accepts an empty string, and strtol reads "" as 0, so without this check
  // an empty value would pass as zero.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Cleared first so that only this call's ERANGE counts: a digit string beyond LONG_MAX fails
  // here instead of being clamped to LONG_MAX.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < minValue || value > maxValue) return false;
  out = value;
  return true;
}

// Splits at the first x or X, and each side must be 1 to 16384: "1920x1080" gives 1920 and 1080,
// while "1920x", "x1080" and "1920" fail. On failure width and height keep their old values.
bool parseMode(const std::string& text, int& width, int& height) {
  // Only the first separator counts, so "10x20x30" fails because its right part "20x30" holds a
  // non-digit.
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  long w = 0, h = 0;
  if (!parseInt(text.substr(0, x), 1, 16384, w) || !parseInt(text.substr(x + 1), 1, 16384, h)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// A capture renders unattended into a window of a known size, so it takes
// the dialog's preselection and a window of --mode (1920x1080 by default).
bool applyCaptureRules(CommandLine& out, bool fpsGiven, bool crfGiven, std::string& error) {
  // Without --capture, any capture-only option is an error, and the chain names only the first one
  // in its own order: --fps --end gives "--fps". fpsGiven and crfGiven stand in for fps and crf
  // because their defaults, 60 and 23, look the same as typed values.
  if (out.capturePath.empty()) {
    const char* captureOnly = fpsGiven ? "--fps"
                              : out.endMs >= 0 ? "--end"
                              : out.replace ? "--replace"
                              : out.resume ? "--resume"
                              : crfGiven ? "--crf"
                              : out.sharp ? "--sharp"
                                          : nullptr;
    if (captureOnly) {
      error = std::string(captureOnly) + " goes with --capture";
      return false;
    }
    return true;
  }
  // Whether the path names a video or a frames folder is decided by captureKindFor; a folder is
  // anything that is not a video.
  const bool video = captureKindFor(out.capturePath) == CaptureKind::Video;
  if (out.resume && (video || out.replace)) {
    error = video ? "--resume continues a folder of frames, not a video" : "--resume keeps the frames --replace removes";
    return false;
  }
  if (crfGiven && !video) {
    error = "--crf sets the quality of a video, not of PNG frames";
    return false;
  }
  if (out.poemdisk) {
    error = "--capture renders the demo, not the poem disk";
    return false;
  }
  if (out.windowed == 0) {
    error = "--capture renders into a window; leave out --fullscreen";
    return false;
  }
  // An omitted --start (-1) counts as 0. So --end 0 always fails, and --start 5000 --end 5000
  // fails as well.
  if (out.endMs >= 0 && out.endMs <= (out.startMs > 0 ? out.startMs : 0)) {
    error = "--end " + std::to_string(out.endMs) + " is not after the start";
    return false;
  }
  // These are forced only after every check has passed. An unset windowed (-1) becomes 1. The mode
  // defaults only when --mode is absent, because parseMode never yields a width of 0.
  out.noDialog = true;
  out.windowed = 1;
  if (out.modeWidth == 0) {
    out.modeWidth = 1920;
    out.modeHeight = 1080;
  }
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: lumenhaven [options]\n"
         "  --help, --version\n"
         "  --data DIR           read the production from DIR, a data folder with script.txt\n"
         "                       (default: ./data, else the installed one)\n"
         "  --no-dialog          take the dialog's preselected settings without showing it\n"
         "  --mode WxH           display mode / window size\n"
         "  --windowed | --fullscreen\n"
         "  --samples N          0, 2, 4, 8 or 16\n"
         "  --mute               as if the dialog's \"Sound\" box were unchecked\n"
         "  --alternative        as if the dialog's \"Alternative\" box were checked\n"
         "  --frames N           end the run after N frames\n"
         "  --start MS           start the demo clock and the music at MS\n"
         "  --capture PATH       render offline at a fixed frame rate into PATH: a folder\n"
         "                       (PNG frames) or a .mp4/.mkv file (ffmpeg, with the music);\n"
         "                       no dialog, a window of --mode (default 1920x1080)\n"
         "  --fps N              capture frame rate (default 60)\n"
         "  --end MS             capture end (default: the production's end time)\n"
         "  --replace            let a capture replace the frames of an earlier capture in\n"
         "                       its folder (they go only once the new capture has succeeded)\n"
         "  --resume             continue a capture into a folder: keep its complete frames\n"
         "                       and render the rest\n"
         "  --crf N              quality of a video capture, x264's scale 0-51 (default 23;\n"
         "                       0 is lossless)\n"
         "  --sharp              size the post-processing for the capture's mode instead of\n"
         "                       1024x1024, so a large capture is sharp\n"
         "  --poemdisk [SCRIPT]  play the poem disk production instead of the demo\n"
         "                       (SCRIPT defaults to data/poemdisk.txt)\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  // Nothing from an earlier call survives. When parsing fails, out keeps whatever options were
  // read before the bad one.
  out = CommandLine{};
  bool fpsGiven = false;
  bool crfGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value it takes, so the loop does not read that value again as an option.
    // A value-taking option in last place has no value and fails with the option's name.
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
      if (!parseInt(v, 0, 16, n) || (n != 0 && n != 2 && n != 4 && n != 8 && n != 16)) {
        error = "bad value for --samples: " + v + " (expected 0, 2, 4, 8 or 16)";
        return false;
      }
      out.samples = static_cast<int>(n);
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // The value is already a long, so it is stored without a cast; the minimum of 1 keeps -1
      // free to mean no limit.
      if (!parseInt(v, 1, LONG_MAX, n)) {
        error = "bad value for --frames: " + v + " (expected a positive number)";
        return false;
      }
      out.frames = n;
    } else if (a == "--start") {
      if (!value(v)) return false;
      // The INT_MAX bound makes the cast below lossless; --end relies on the same bound.
      if (!parseInt(v, 0, INT_MAX, n)) {
        error = "bad value for --start: " + v + " (expected milliseconds, 0 or more)";
        return false;
      }
      out.startMs = static_cast<int>(n);
    } else if (a == "--capture") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "bad value for --capture: an empty path";
        return false;
      }
      out.capturePath = v;
    } else if (a == "--data") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "bad value for --data: an empty path";
        return false;
      }
      out.dataFolder = v;
    } else if (a == "--replace") {
      out.replace = true;
    } else if (a == "--resume") {
      out.resume = true;
    } else if (a == "--sharp") {
      out.sharp = true;
    } else if (a == "--crf") {
      if (!value(v)) return false;
      if (!parseInt(v, 0, 51, n)) {
        error = "bad value for --crf: " + v + " (expected 0 to 51)";
        return false;
      }
      out.crf = static_cast<int>(n);
      crfGiven = true;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      if (!parseInt(v, 1, 1000, n)) {
        error = "bad value for --fps: " + v + " (expected 1 to 1000)";
        return false;
      }
      out.fps = static_cast<int>(n);
      fpsGiven = true;
    } else if (a == "--end") {
      if (!value(v)) return false;
      if (!parseInt(v, 0, INT_MAX, n)) {
        error = "bad value for --end: " + v + " (expected milliseconds, 0 or more)";
        return false;
      }
      out.endMs = static_cast<int>(n);
    } else if (a == "--poemdisk") {
      out.poemdisk = true;
      // The script is reset on each --poemdisk, so a repeated --poemdisk without a script goes
      // back to the default instead of keeping an earlier one.
      out.poemdiskScript = "data/poemdisk.txt";
      // The script is optional: a following word that is no option names it.
      if (i + 1 < args.size() && args[i + 1].compare(0, 2, "--") != 0) out.poemdiskScript = args[++i];
    } else {
      // Anything not matched above fails here, including a bare word such as a path typed without
      // its option.
      error = "unknown option: " + a;
      return false;
    }
  }
  // Combinations are checked only after every argument has been read, so --fps 30 --capture out
  // works as well as the reverse order.
  return applyCaptureRules(out, fpsGiven, crfGiven, error);
}

// Returns a reference to the stored options, so a later setCommandLine changes what an earlier
// caller holding the reference sees.
const CommandLine& commandLine() { return g_options; }
void setCommandLine(const CommandLine& options) { g_options = options; }
