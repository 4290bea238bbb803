// The real program with a song of its own: a generated tone as the music of
// a small data folder, a song that is missing, and a machine without sound.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "SoundFixtures.h"
#include "base/Files.h"
#include "support/ProgramRun.h"

namespace {

// The program run to its end time with one more environment line; how long
// it took, in seconds, goes to `seconds`.
RunResult runTimed(const TempFolder& folder, const std::string& environment, double& seconds) {
  RunOptions options;
  options.environment = {environment};
  options.separateErrors = true;
  const auto start = std::chrono::steady_clock::now();
  RunResult run = runProgram(folder.path(), "--no-dialog --windowed --mode 640x480", options);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

TEST(ProgramMusic, PlaysItsSongOrRunsSilentToTheEndTime) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  struct Case {
    const char* name;
    const char* songLine;  // as written in the script
    const char* fileOnDisk;
    const char* env;
    bool missing;
    bool noDevice;
  } cases[] = {
      {"a tone as the song", "Tone.ogg", "Tone.OGG", "ALSOFT_DRIVERS=null", false, false},
      {"a missing song", "nothere.ogg", "Tone.ogg", "ALSOFT_DRIVERS=null", true, false},
      {"no sound device", "tone.wav", "tone.wav", "ALSOFT_DRIVERS=nosuchdriver", false, true},
  };
  const int endTime = 1500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder{"lh-sound"};
    const std::string file = c.fileOnDisk;
    const bool ogg = file.find(".wav") == std::string::npos;
    std::filesystem::create_directories(folder.path() / "data/audio");
    ASSERT_TRUE(writeTone(folder.path() / ("data/audio/" + file), ogg ? FixtureFormat::OggVorbis : FixtureFormat::Wav16, 3.0));
    writeFileBytes(folder.path() / "data/script.txt", "democonfig\n{\nsong = " + std::string(c.songLine) +
                                                    "\nendtime = " + std::to_string(endTime) +
                                                    "\ndevelopermode = false\n}\n");
    double seconds = 0.0;
    const RunResult run = runTimed(folder, c.env, seconds);
    ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;

    const std::string song = "data\\audio\\" + files::toLower(c.songLine);
    EXPECT_NE(run.log.find("loading sound " + files::toLower(c.songLine)), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Cannot load sound stream " + song) != std::string::npos, c.missing) << run.log;
    if (!c.missing) {
      EXPECT_EQ(run.log.find("Cannot load sound stream"), std::string::npos) << run.log;
    }
    EXPECT_NE(run.log.find("demo stopped!"), std::string::npos) << run.log;
    // A machine without sound says so in the log, once; one with says nothing.
    const std::string silent =
        "no sound device could be opened: the music stays silent and the demo runs on the system timer";
    const size_t first = run.log.find(silent);
    EXPECT_EQ(first != std::string::npos, c.noDevice) << run.log;
    if (first != std::string::npos) {
      EXPECT_EQ(run.log.find(silent, first + 1), std::string::npos) << run.log;
    }
    // It ran until the end time, on the music's clock or on the system's.
    EXPECT_GE(seconds, endTime / 1000.0);
  }
}

}  // namespace
