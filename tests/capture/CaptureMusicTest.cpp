// The music of a video capture comes from the song file, not from the sound
// device: a machine without a sound card (OpenAL Soft told to use a driver
// that does not exist) gets the same AAC track, cut to the range, and only a
// song that cannot be read gives a silent video, with a line saying so.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "CaptureTestSupport.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using capturetest::probe;
using capturetest::runProgram;


// A data folder that is the shipped one except for its song, which holds
// `song` (bytes that are no sound file), or is missing when `song` is null.
fs::path dataWithSong(const fs::path& folder, const char* song) {
  const fs::path shipped = fs::path(LH_SOURCE_DIR) / "data";
  const fs::path data = folder / "other data";
  fs::create_directories(data / "audio");
  for (const auto& entry : fs::directory_iterator(shipped)) {
    if (entry.path().filename() != "audio") fs::create_directory_symlink(entry.path(), data / entry.path().filename());
  }
  if (song) std::ofstream(data / "audio" / "lumenhaven.ogg") << song;
  return data;
}

struct MusicCase {
  const char* what;
  const char* song;         // the song's bytes in a data folder of its own; "" for the shipped data
  bool missingSong;         // the data folder has no song at all
  const char* driver;       // ALSOFT_DRIVERS for the run
  double audioSeconds;      // the AAC track's length; 0 for no audio stream
  const char* stderrLine;   // expected on standard error, or ""
};

// Shown by name in the test list instead of as bytes.
void PrintTo(const MusicCase& c, std::ostream* out) { *out << c.what; }

class CaptureMusic : public ::testing::TestWithParam<MusicCase> {};

TEST_P(CaptureMusic, TheVideoHasTheSongsMusicWhateverTheSoundDevice) {
  if (!capturetest::displayAvailable()) GTEST_SKIP() << "no X display (run under xvfb-run)";
  const MusicCase& c = GetParam();
  TempFolder folder{"lh-capture-music"};
  std::vector<std::string> args = {"--capture", "out.mp4", "--mode", "160x90", "--start", "20000",
                                   "--end",     "23000",   "--fps",  "10",     "--samples", "0"};
  if (c.missingSong || *c.song) {
    args.push_back("--data");
    args.push_back(dataWithSong(folder.path(), c.missingSong ? nullptr : c.song).string());
  }
  const auto run = runProgram(folder.path(), args, {std::string("ALSOFT_DRIVERS=") + c.driver});
  ASSERT_EQ(run.status, 0) << run.errors;
  const fs::path video = folder.path() / "out.mp4";
  ASSERT_TRUE(fs::exists(video)) << run.errors;
  EXPECT_EQ(probe(video, "-select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0"),
            "30\n");

  const std::string audio =
      probe(video, "-select_streams a:0 -show_entries stream=codec_name,duration -of default=nw=1");
  if (c.audioSeconds > 0) {
    EXPECT_NE(audio.find("codec_name=aac"), std::string::npos) << "no AAC stream: " << audio << run.errors;
    const size_t at = audio.find("duration=");
    ASSERT_NE(at, std::string::npos) << audio;
    EXPECT_NEAR(std::stod(audio.substr(at + 9)), c.audioSeconds, 0.1) << audio;
  } else {
    EXPECT_EQ(audio, "") << "a silent video was expected";
  }
  if (*c.stderrLine) {
    EXPECT_NE(run.errors.find(c.stderrLine), std::string::npos) << run.errors;
  }
  EXPECT_EQ(run.errors.find("no music was loaded"), std::string::npos) << run.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, CaptureMusic,
    ::testing::Values(
        MusicCase{"WithTheSilentDevice", "", false, "null", 3.0, ""},
        MusicCase{"WithoutAnyDevice", "", false, "no-such-driver", 3.0, ""},
        MusicCase{"WithASongThatIsNoSound", "not a sound file", false, "no-such-driver", 0,
                  "lumenhaven: the song data\\audio\\lumenhaven.ogg cannot be read (not a sound file that can be "
                  "decoded): the video has no sound"},
        MusicCase{"WithoutTheSong", "", true, "null", 0,
                  "lumenhaven: the song data\\audio\\lumenhaven.ogg cannot be read (no such file): the video has "
                  "no sound"}),
    [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.what); });

}  // namespace
