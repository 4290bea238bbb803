/*
 * Tests parseCommandLine, which fills a CommandLine from an argument list or returns false with a
 * one-line error, and the code that uses its result. The cases cover the accepted options, the
 * rejected ones, the decimal-only number syntax, the defaults a capture sets, the way
 * StartupSettings takes single values over through the global set by setCommandLine, and a check
 * that every option named in usageText has its own entry in the manual page. The settings test
 * puts that global back to an empty CommandLine so later tests see no override.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/CommandLine.h"
#include "app/StartupSettings.h"

namespace {

// The windowed flag is an int here and reads 1 when set.
TEST(CommandLine, AcceptsEveryDocumentedOption) {
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"--no-dialog", "--mode", "800x600", "--windowed", "--samples", "4", "--mute",
                                "--alternative", "--frames", "30", "--start", "12000"},
                               cl, error))
      << error;
  EXPECT_TRUE(cl.noDialog);
  EXPECT_EQ(cl.modeWidth, 800);
  EXPECT_EQ(cl.modeHeight, 600);
  EXPECT_EQ(cl.windowed, 1);
  EXPECT_EQ(cl.samples, 4);
  EXPECT_TRUE(cl.mute);
  EXPECT_TRUE(cl.alternative);
  EXPECT_EQ(cl.frames, 30);
  EXPECT_EQ(cl.startMs, 12000);
}

// Each list is parsed on its own and must fail with a non-empty error of one line. Capture-only
// options such as --fps, --end, --resume and --crf fail without --capture; --resume fails for a
// video path, --crf fails for a folder path, and --crf 52 and -1 fail while 0 passes further down.
TEST(CommandLine, RejectsBadOptionsWithAOneLineReason) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},           {"--mode"},           {"--mode", "800"},      {"--mode", "0x600"},
      {"--mode", "axb"},     {"--samples", "3"},   {"--samples", "32"},    {"--frames", "0"},
      {"--frames", "-1"},    {"--frames", "1e3"},  {"--start", "-5"},      {"--start", "99999999999"},
      {"stray"},
      {"--capture"},         {"--capture", ""},    {"--capture", "x.mp4", "--fps", "0"},
      {"--capture", "x.mp4", "--fps", "1001"},     {"--capture", "x.mp4", "--end", "-1"},
      {"--capture", "x.mp4", "--start", "5000", "--end", "5000"},
      {"--capture", "x.mp4", "--fullscreen"},      {"--capture", "x.mp4", "--poemdisk"},
      {"--fps", "30"},       {"--end", "1000"},       {"--replace"},
      {"--resume"},          {"--sharp"},             {"--crf", "20"},
      {"--capture", "x.mp4", "--resume"},           {"--capture", "f", "--resume", "--replace"},
      {"--capture", "f", "--crf", "20"},            {"--capture", "x.mp4", "--crf", "52"},
      {"--capture", "x.mp4", "--crf", "-1"},
  };
  for (const auto& args : bad) {
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(parseCommandLine(args, cl, error)) << args.front();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// Numbers are decimal whatever they start with, and nothing but digits
// passes: a sign, a space or a base prefix is a bad value, not a number
// strtol would read around.
struct NumberCase {
  // The values expected when the arguments are accepted; rejected cases leave them at zero.
  std::vector<std::string> args;
  bool accepted;
  int fps;  // when accepted
  int width;
  int height;
  // -1 is the value when no --start was given.
  int startMs;
};

TEST(CommandLine, NumbersAreDecimalDigitsOnly) {
  const std::vector<NumberCase> cases = {
      {{"--fps", "010"}, true, 10, 1920, 1080, -1},
      {{"--fps", "08"}, true, 8, 1920, 1080, -1},
      {{"--mode", "0800x0600"}, true, 60, 800, 600, -1},
      {{"--start", "09"}, true, 60, 1920, 1080, 9},
      {{"--start", "0000000000000000000000000000120000"}, true, 60, 1920, 1080, 120000},
      {{"--fps", "+30"}, false, 0, 0, 0, 0},
      {{"--fps", " 30"}, false, 0, 0, 0, 0},
      {{"--fps", "30 "}, false, 0, 0, 0, 0},
      {{"--fps", "0x10"}, false, 0, 0, 0, 0},
      {{"--mode", "+800x600"}, false, 0, 0, 0, 0},
      {{"--mode", "800x 600"}, false, 0, 0, 0, 0},
      {{"--start", "-0"}, false, 0, 0, 0, 0},
      {{"--start", "99999999999999999999999"}, false, 0, 0, 0, 0},
  };
  for (const NumberCase& c : cases) {
    // A capture is put in front so that --fps is allowed and the capture defaults (60 fps,
    // 1920x1080) give known values for the fields the case does not set.
    std::vector<std::string> args = {"--capture", "x.mp4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    CommandLine cl;
    std::string error;
    const bool parsed = parseCommandLine(args, cl, error);
    ASSERT_EQ(parsed, c.accepted) << error;
    if (!parsed) {
      // rfind at position 0 only matches at the start, so the error must begin with "bad value for
      // <option>: <value>".
      EXPECT_EQ(error.rfind("bad value for " + c.args[0] + ": " + c.args[1], 0), 0u) << error;
      continue;
    }
    EXPECT_EQ(cl.fps, c.fps);
    EXPECT_EQ(cl.modeWidth, c.width);
    EXPECT_EQ(cl.modeHeight, c.height);
    EXPECT_EQ(cl.startMs, c.startMs);
  }
}

TEST(CommandLine, CaptureRunsUnattendedInAWindowOfTheModeOr1920x1080) {
  CommandLine cl;
  std::string error;
  // One capture with every timing option given; the dialog, window and mode values that follow are
  // set by the capture itself.
  ASSERT_TRUE(parseCommandLine({"--capture", "out.mp4", "--fps", "30", "--start", "1000", "--end", "6000"}, cl, error))
      << error;
  EXPECT_EQ(cl.capturePath, "out.mp4");
  EXPECT_EQ(cl.fps, 30);
  EXPECT_EQ(cl.startMs, 1000);
  EXPECT_EQ(cl.endMs, 6000);
  EXPECT_TRUE(cl.noDialog);
  EXPECT_EQ(cl.windowed, 1);
  EXPECT_EQ(cl.modeWidth, 1920);
  EXPECT_EQ(cl.modeHeight, 1080);

  // The same CommandLine is parsed again: fps back to 60 and endMs back to -1 show that every
  // parse starts from the defaults, not from the previous result.
  ASSERT_TRUE(parseCommandLine({"--mode", "1280x720", "--capture", "frames"}, cl, error)) << error;
  EXPECT_EQ(cl.modeWidth, 1280);
  EXPECT_EQ(cl.modeHeight, 720);
  EXPECT_EQ(cl.fps, 60);
  EXPECT_EQ(cl.endMs, -1);

  // A folder resumes; a video takes a quality; either may be sharp.
  ASSERT_TRUE(parseCommandLine({"--capture", "frames", "--resume", "--sharp"}, cl, error)) << error;
  EXPECT_TRUE(cl.resume);
  EXPECT_TRUE(cl.sharp);
  EXPECT_EQ(cl.crf, 23);
  ASSERT_TRUE(parseCommandLine({"--capture", "out.mkv", "--crf", "0"}, cl, error)) << error;
  EXPECT_EQ(cl.crf, 0);
  EXPECT_FALSE(cl.resume);
  EXPECT_FALSE(cl.sharp);

  // Without a capture nothing changes.
  ASSERT_TRUE(parseCommandLine({"--windowed"}, cl, error)) << error;
  EXPECT_FALSE(cl.noDialog);
  EXPECT_EQ(cl.modeWidth, 0);
}

TEST(CommandLine, OverridesSingleValuesOfTheSettings) {
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"--mode", "800x600", "--windowed", "--samples", "0", "--mute"}, cl, error));
  // The parsed options become the global that applyCommandLine reads below.
  setCommandLine(cl);
  // A preselected mode and a list of two modes; takePreselection starts from 1920x1080 so the
  // override to 800x600 is visible.
  StartupSettings settings({32, 1920, 1080, 60}, {{32, 1920, 1080, 60}, {32, 1280, 768, 60}});
  settings.takePreselection(false);
  settings.applyCommandLine();
  EXPECT_EQ(settings.width(), 800);
  EXPECT_EQ(settings.height(), 600);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_EQ(settings.samples(), 0);
  EXPECT_FALSE(settings.sound);
  // Puts back an empty CommandLine so the override does not leak into other tests.
  setCommandLine(CommandLine{});
}

TEST(CommandLine, TheManualPageDescribesEveryOption) {
  std::ifstream in(std::string(LH_SOURCE_DIR) + "/dist/lumenhaven.6.in");
  ASSERT_TRUE(in) << "dist/lumenhaven.6.in";
  // The heads of the page's entries: each line after a ".TP".
  std::vector<std::string> heads;
  // Set by each line so that only the line right after a ".TP" is taken as a head.
  bool afterTP = false;
  for (std::string line; std::getline(in, line);) {
    if (afterTP) heads.push_back(line);
    afterTP = line == ".TP";
  }
  const std::string usage = usageText();
  // Collects every option name the usage text mentions, each once through the set.
  const std::regex option("--[a-z-]+");
  std::set<std::string> options;
  for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it) options.insert(it->str());
  // Guards against a regex that finds nothing, which would make the loop below pass with no
  // checks.
  EXPECT_EQ(options.count("--data"), 1u) << usage;
  for (const std::string& name : options) {
    // roff writes every hyphen of an option as "\-"; the whole name must
    // be there ("\-\-end" inside "\-\-endless" would not do).
    std::string roff;
    for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    // Backslashes are doubled for the regex and the name must end the line or be followed by
    // something other than a lower-case letter or backslash. For "--end" the roff text is
    // "\-\-end" and the pattern "\\-\\-end($|[^a-z\\])".
    const std::regex whole(std::regex_replace(roff, std::regex(R"(\\)"), R"(\\)") + R"(($|[^a-z\\]))");
    const bool listed = std::any_of(heads.begin(), heads.end(),
                                    [&](const std::string& head) { return std::regex_search(head, whole); });
    EXPECT_TRUE(listed) << name << " has no entry of its own in the manual page";
  }
}

}  // namespace
