// The real program on data folders broken one way each. Every run must end
// as designed: the problem written to the log, the run carrying on with the
// resource missing, a normal exit, no crash, no hang and no sanitizer
// report. Each case names the log line that shows the problem was seen.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct BadDataCase {
  const char* name;
  std::function<void(const fs::path& data)> breakData;
  std::vector<std::string> expectedLines;  // each must appear in log.txt
  bool unprivileged = false;               // run as a user that file permissions bind
  std::vector<std::string> absentLines = {};  // none may appear in log.txt
  int startMs = 30000;  // where the run starts: the main scene with verses, fonts and post chain
};

void replaceWithFolder(const fs::path& path) {
  fs::remove(path);
  fs::create_directory(path);
  writeFile(path / "inside.txt", "not what was asked for\n");
}

void makeUnreadable(const fs::path& path) { fs::permissions(path, fs::perms::none); }

void replaceWithFifo(const fs::path& path) {
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
}

// A file far larger than anything of its kind, without using the disk.
void makeSparse(const fs::path& path, std::uintmax_t size) {
  fs::remove(path);
  writeFile(path, "");
  fs::resize_file(path, size);
}

// Replaces the first line of the script that starts with `from`.
void editScript(const fs::path& data, const std::string& from, const std::string& to) {
  std::string script = readFile(data / "script.txt");
  const size_t at = script.find("\n" + from);
  ASSERT_NE(at, std::string::npos) << from;
  script.replace(at + 1, from.size(), to);
  writeFile(data / "script.txt", script);
}

// Sets every declaration of an int parameter in the script to a value.
void setIntParameter(const fs::path& data, const std::string& name, const std::string& value) {
  const std::string script = readFile(data / "script.txt");
  writeFile(data / "script.txt",
            std::regex_replace(script, std::regex("int " + name + " = -?[0-9]+"), "int " + name + " = " + value));
}

// A JPEG of about 160 bytes whose frame header declares 16384 x 4096
// (256 MB of pixels): the graphics fixture cut a few bytes into its scan.
std::string jpegClaiming16384x4096() {
  std::string jpeg = readFile(fs::path(LH_SOURCE_DIR) / "tests" / "graphics" / "fixtures" / "quadrants.jpg");
  const size_t frame = jpeg.find("\xFF\xC0");
  const size_t scan = jpeg.find("\xFF\xDA");
  jpeg.replace(frame + 5, 4, std::string("\x10\x00\x40\x00", 4));
  return jpeg.substr(0, scan + 18);
}

const std::vector<BadDataCase>& cases() {
  static const std::vector<BadDataCase> table = {
      {"MissingScript", [](const fs::path& d) { fs::remove(d / "script.txt"); },
       {"cannot open script file data/script.txt for reading!"}},
      {"ScriptOfRandomBytes", [](const fs::path& d) { writeFile(d / "script.txt", randomBytes(4096, 7)); },
       {"!! parse error on line("}},
      {"ScriptIsAFolder", [](const fs::path& d) { replaceWithFolder(d / "script.txt"); },
       {"cannot open script file data/script.txt for reading!"}},
      {"UnreadableScript", [](const fs::path& d) { makeUnreadable(d / "script.txt"); },
       {"cannot open script file data/script.txt for reading!"}, true},
      {"ScriptIsAFifo", [](const fs::path& d) { replaceWithFifo(d / "script.txt"); },
       {"ScriptLoader::readFile() - cannot open file data/script.txt for reading! (not a regular file)"}},
      {"HugeScript", [](const fs::path& d) { makeSparse(d / "script.txt", std::uintmax_t{1} << 30); },
       {"ScriptLoader::readFile() - cannot open file data/script.txt for reading! (larger than 16 MB)"}},
      {"ScriptWithByteOrderMark",
       [](const fs::path& d) { writeFile(d / "script.txt", "\xEF\xBB\xBF" + readFile(d / "script.txt")); },
       {"Parsing done!", "starting demo now!"}, false, {"!! parse error"}},
      // The production settings come after the comment: the demo ends after
      // its first frame.
      {"UnclosedComment", [](const fs::path& d) { editScript(d, "democonfig", "/* settings\ndemoconfig"); },
       {") : comment is never closed, the rest of the file is ignored", "Parsing done!"}},
      {"SongOutsideTheAudioFolder",
       [](const fs::path& d) { editScript(d, "song = lumenhaven.ogg", "song = ../script.txt"); },
       {"song name is not a plain file name: ../script.txt"}, false, {"Cannot decode sound stream"}},
      {"TruncatedPng",
       [](const fs::path& d) {
         const std::string bytes = readFile(d / "graphics" / "title.png");
         writeFile(d / "graphics" / "title.png", bytes.substr(0, bytes.size() / 3));
       },
       {"loading image data\\graphics\\title.png failed!"}},
      {"JpegNamedPng",
       [](const fs::path& d) {
         fs::copy_file(fs::path(LH_SOURCE_DIR) / "tests" / "graphics" / "fixtures" / "quadrants.jpg",
                       d / "graphics" / "noise2.png", fs::copy_options::overwrite_existing);
       },
       // The decoder goes by the file's content, so the picture still shows.
       {"starting demo now!"}, false, {"noise2.png failed!"}},
      {"JpegHeaderClaimingAHugePicture",
       [](const fs::path& d) { writeFile(d / "graphics" / "huge.jpg", jpegClaiming16384x4096()); },
       {"loading image data\\graphics\\huge.jpg failed!", "the file ends before its 16384x4096 picture does"}},
      {"HugeRenderTarget",
       [](const fs::path& d) {
         writeFile(d / "script.txt",
                   readFile(d / "script.txt") + "\nrendertarget huge\n{\n    width = 16384\n    height = 16384\n}\n");
       },
       {"render target huge left out: a 16384x16384 picture needs 1024.0 MB"}},
      {"HugeGroundSquareCount", [](const fs::path& d) { setIntParameter(d, "groundsquarecount", "46341"); },
       {"parameter groundsquarecount = 46341 is outside 0..256; using 256"}},
      {"HugeGlowSteps", [](const fs::path& d) { setIntParameter(d, "glowsteps", "2147483647"); },
       {"parameter glowsteps = 2147483647 is outside 0..32; using 32"}},
      {"EmptyImage", [](const fs::path& d) { writeFile(d / "graphics" / "drop1.png", ""); },
       {"loading image data\\graphics\\drop1.png failed!"}},
      {"UnreadableImage", [](const fs::path& d) { makeUnreadable(d / "graphics" / "credits1.png"); },
       {"loading image data\\graphics\\credits1.png failed!", "cannot read the file"}, true},
      // The listing passes over folders, so the picture is simply missing
      // when the title scene binds it.
      {"ImageIsAFolder", [](const fs::path& d) { replaceWithFolder(d / "graphics" / "title.png"); },
       {"trying to bind texture title.png that does not exist!"}, false, {}, 11000},
      {"GarbageFontDescription", [](const fs::path& d) { writeFile(d / "fonts" / "din.fnt", randomBytes(3000, 11)); },
       // Lines the reader does not know are passed over: the font is
       // registered without glyphs and its text draws nothing.
       {"adding font = din description file = data/fonts/din.fnt texture name = din.png", "starting demo now!"}},
      {"MissingFontTexture", [](const fs::path& d) { fs::remove(d / "graphics" / "din.png"); },
       {"trying to bind texture din.png that does not exist!"}},
      {"EmptyShader", [](const fs::path& d) { writeFile(d / "shaders" / "font.fs", ""); },
       {"shader font: fragment shader did not compile"}},
      {"ShaderThatDoesNotCompile",
       [](const fs::path& d) { writeFile(d / "shaders" / "ground.vs", "void main() { gl_Position = nonsense; }\n"); },
       {"shader ground: vertex shader did not compile"}},
      {"UnmatchedShaderCounts", [](const fs::path& d) { fs::remove(d / "shaders" / "ground.fs"); },
       {"Error! Vertex and fragment shader counts do not match!"}},
      {"GarbageObj",
       [](const fs::path& d) {
         fs::create_directories(d / "meshes");
         writeFile(d / "meshes" / "garbage.obj", "f 1 2 3\nv x y\nf -7 9/9/9 0\n" + randomBytes(2000, 13));
       },
       {"Parsing mesh data\\meshes\\garbage.obj"}},
      // Bytes that are no sound file leave the stream silent; the demo runs
      // on the system timer.
      {"CorruptMusic", [](const fs::path& d) { writeFile(d / "audio" / "lumenhaven.ogg", randomBytes(65536, 17)); },
       {"Cannot decode sound stream data\\audio\\lumenhaven.ogg", "starting demo now!"}},
      {"MissingMusic", [](const fs::path& d) { fs::remove(d / "audio" / "lumenhaven.ogg"); },
       {"Cannot load sound stream data\\audio\\lumenhaven.ogg"}},
      {"MusicIsAFolder", [](const fs::path& d) { replaceWithFolder(d / "audio" / "lumenhaven.ogg"); },
       {"Cannot load sound stream data\\audio\\lumenhaven.ogg"}},
  };
  return table;
}

class BadData : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BadData, RunEndsAsDesignedWithTheProblemLogged) {
  const BadDataCase& c = cases()[GetParam()];
  RunFolder folder;
  ASSERT_FALSE(folder.path().empty());
  folder.copyShippedData();
  c.breakData(folder.data());

  RunOptions options;
  // Sound stays on (the tests' audio back end is silent) so the music is
  // really decoded.
  options.arguments = {"--no-dialog", "--windowed", "--mode", "640x480", "--samples", "0",
                       "--start", std::to_string(c.startMs), "--frames", "300"};
  options.unprivileged = c.unprivileged;
  const RunResult run = runProgram(folder, options);

  EXPECT_FALSE(run.timedOut) << run.describe();
  EXPECT_EQ(run.signal, 0) << run.describe();
  EXPECT_EQ(run.exitStatus, 0) << run.describe();
  EXPECT_EQ(run.sanitizerReport(), "") << run.describe();
  EXPECT_NE(run.log.find("demo quitting.."), std::string::npos) << "the run did not end as designed\n"
                                                                 << run.describe();
  // Test builds check for OpenGL errors after every frame: broken data must
  // not lead the program into invalid GL calls either.
  EXPECT_EQ(run.log.find("OpenGL error!"), std::string::npos) << run.describe();
  for (const std::string& line : c.expectedLines) {
    EXPECT_NE(run.log.find(line), std::string::npos) << "missing log line: " << line << "\n" << run.describe();
  }
  for (const std::string& line : c.absentLines) {
    EXPECT_EQ(run.log.find(line), std::string::npos) << "unexpected log line: " << line << "\n" << run.describe();
  }
}

// A start time past the production's end would show nothing (the demo
// clock once wrapped round to 0 or ended at once, by chance): it is refused
// with one line once the script has told the end. One just before the end
// plays the last moments and ends normally.
TEST(BadStartTime, PastTheEndIsRefusedJustBeforeItPlays) {
  struct Case {
    const char* start;
    int exitStatus;
    const char* line;  // in the log and on standard error; "" for none
  } cases[] = {
      {"2147483647", 2, "--start 2147483647 is not before the production's end (222000 ms)"},
      {"222000", 2, "--start 222000 is not before the production's end (222000 ms)"},
      {"221500", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RunFolder folder;
    ASSERT_FALSE(folder.path().empty());
    folder.copyShippedData();
    RunOptions options;
    options.arguments = {"--no-dialog", "--windowed", "--mode", "160x120", "--samples", "0", "--start", c.start,
                         "--frames", "600"};
    options.separateErrors = true;
    const RunResult run = runProgram(folder, options);
    EXPECT_FALSE(run.timedOut) << run.describe();
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.describe();
    EXPECT_EQ(run.sanitizerReport(), "") << run.describe();
    if (*c.line) {
      EXPECT_NE(run.log.find(c.line), std::string::npos) << run.describe();
      EXPECT_NE(run.errors.find(std::string("lumenhaven: ") + c.line + "\n"), std::string::npos) << run.describe();
    } else {
      EXPECT_NE(run.log.find("demo quitting.."), std::string::npos) << run.describe();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadData, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(cases()[info.param].name);
                         });

}  // namespace
