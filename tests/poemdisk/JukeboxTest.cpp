// The jukebox: index correction and its log lines, the stop of the playing
// song before the next one starts, and every back-end failure reported with
// its number and text. A recording output stands in for the speakers; the
// last tests play real files through OpenAL Soft's null device.

#include <gtest/gtest.h>

#include <algorithm>

#include "PoemDiskTestSupport.h"
#include "poemdisk/Jukebox.h"

namespace {

using poemdisk::Jukebox;

// The jukebox owns its output, so the test keeps the shared record to see what the jukebox asked
// of it. The three song files are written under data/audio in a temporary folder, where
// requestSong finds them by file name.
class JukeboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("data/audio/first.ogg", "first song bytes");
    folder.write("data/audio/second.ogg", "second song bytes");
    folder.write("data/audio/third.ogg", "third song bytes");
  }

  void addThreeSongs() {
    jukebox.addSong({"First", "first.ogg", "a"});
    jukebox.addSong({"Second", "second.ogg", "b"});
    jukebox.addSong({"Third", "third.ogg", "c"});
  }

  // Members are built in declaration order, so the folder and captured log exist before the
  // jukebox and outlive it.
  TempWorkFolder folder{"lh-poemdisk"};
  CapturedLog log;
  std::shared_ptr<SongOutputRecord> record = std::make_shared<SongOutputRecord>();
  Jukebox jukebox{std::make_unique<RecordingSongOutput>(record)};
};

TEST_F(JukeboxTest, AddSongLogsTheIndexItGoesTo) {
  addThreeSongs();
  EXPECT_TRUE(log.contains("adding song First to index 0\n"));
  EXPECT_TRUE(log.contains("adding song Third to index 2\n"));
  ASSERT_EQ(jukebox.songs().size(), 3u);
  EXPECT_EQ(jukebox.songs()[1].filename, "second.ogg");
}

// Here 3 and 25 fall back to the last song and -1 to the first, and each correction logs the index
// as it was asked for. Every request must still load exactly one song and leave the jukebox
// playing.
TEST_F(JukeboxTest, IndicesOutOfRangeAreCorrectedToTheNearestSongAndLogged) {
  struct Case {
    int index;
    const char* played;
    bool logsInvalid;
  };
  const Case cases[] = {
      {0, "first song bytes", false},  {1, "second song bytes", false}, {2, "third song bytes", false},
      {3, "third song bytes", true},   {25, "third song bytes", true},  {-1, "first song bytes", true},
  };
  addThreeSongs();
  for (const Case& c : cases) {
    // Log and loaded bytes are cleared for each case, so the checks see only this request.
    log.clear();
    record->loadedBytes.clear();
    jukebox.requestSong(c.index);
    ASSERT_EQ(record->loadedBytes.size(), 1u) << c.index;
    EXPECT_EQ(record->loadedBytes.back(), c.played) << c.index;
    const std::string invalid = "trying to request a song with invalid index " + std::to_string(c.index) + "\n";
    EXPECT_EQ(log.contains(invalid), c.logsInvalid) << c.index << "\n" << log.text();
    EXPECT_EQ(jukebox.state(), Jukebox::kPlaying);
  }
}

// The invalid-index line must come before the line naming Third, the song chosen in place of index
// 3.
TEST_F(JukeboxTest, KeyDWithThreeSongsPlaysTheThirdAndSaysWhatItPlays) {
  addThreeSongs();
  log.clear();
  jukebox.requestSong(3);
  const std::string text = log.text();
  const size_t invalid = text.find("trying to request a song with invalid index 3\n");
  const size_t requesting = text.find("requesting song Third with filename third.ogg\n");
  ASSERT_NE(invalid, std::string::npos) << text;
  ASSERT_NE(requesting, std::string::npos) << text;
  EXPECT_LT(invalid, requesting);
}

// With no songs no index is valid: the request is logged, no call reaches the output, and the
// state stays 0.
TEST_F(JukeboxTest, WithNoSongsNothingIsPlayed) {
  jukebox.requestSong(0);
  EXPECT_TRUE(log.contains("trying to request a song with invalid index 0\n"));
  EXPECT_TRUE(record->calls.empty());
  EXPECT_EQ(jukebox.state(), 0);
}

// Switching songs stops the playing one first, then releases, loads and plays. Afterwards length
// and fileSize report the new song, fileSize being its 17 bytes.
TEST_F(JukeboxTest, ThePlayingSongStopsBeforeTheNextOneIsLoadedAndStarted) {
  addThreeSongs();
  jukebox.requestSong(0);
  record->calls.clear();
  jukebox.requestSong(1);
  const std::vector<std::string> expected = {"stop", "release", "load", "play"};
  EXPECT_EQ(record->calls, expected);
  EXPECT_EQ(record->loadedBytes.back(), "second song bytes");
  EXPECT_EQ(jukebox.length(), record->length);
  EXPECT_EQ(jukebox.fileSize(), static_cast<int>(std::string("second song bytes").size()));
}

// With nothing playing yet the sequence starts at release, and no stop is sent.
TEST_F(JukeboxTest, TheFirstSongHasNothingToStop) {
  addThreeSongs();
  jukebox.requestSong(0);
  const std::vector<std::string> expected = {"release", "load", "play"};
  EXPECT_EQ(record->calls, expected);
}

// The back end's result is logged as its number in parentheses followed by its text, and a failed
// init writes no success line.
TEST_F(JukeboxTest, InitLogsSuccessOrTheBackEndsNumberAndText) {
  EXPECT_TRUE(jukebox.init());
  EXPECT_TRUE(log.contains("FMOD init successful\n"));

  log.clear();
  record->openResult = {40961, "Invalid Device"};
  EXPECT_FALSE(jukebox.init());
  EXPECT_TRUE(log.contains("Jukebox init error: FMOD error! (40961) : Invalid Device\n")) << log.text();
  EXPECT_FALSE(log.contains("FMOD init successful"));
}

// A load failure and a play failure each log one line in the same format and leave state 0. A
// second request then sends no stop, since nothing was left playing. Each case builds its own
// jukebox over a record that fails at one step.
TEST_F(JukeboxTest, FailuresWhileLoadingOrPlayingLeaveItSilentWithOneErrorLine) {
  struct Case {
    const char* what;
    audio::BackendResult load;
    audio::BackendResult play;
    const char* line;
  };
  const Case cases[] = {
      {"load", {1, "Format not recognised."}, {}, "Jukebox init error: FMOD error! (1) : Format not recognised.\n"},
      {"play", {}, {40964, "Invalid Operation"}, "Jukebox init error: FMOD error! (40964) : Invalid Operation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto failing = std::make_shared<SongOutputRecord>();
    failing->loadResult = c.load;
    failing->playResult = c.play;
    Jukebox box(std::make_unique<RecordingSongOutput>(failing));
    box.addSong({"First", "first.ogg", "a"});
    log.clear();
    box.requestSong(0);
    EXPECT_TRUE(log.contains(c.line)) << log.text();
    EXPECT_EQ(box.state(), 0);
    // A failed song has nothing playing, so the next request stops nothing.
    failing->calls.clear();
    box.requestSong(0);
    EXPECT_EQ(std::count(failing->calls.begin(), failing->calls.end(), "stop"), 0);
  }
}

// The expected line carries the path under data\audio, joined to the message with no space, and
// play is never reached.
TEST_F(JukeboxTest, AMissingSongFileIsReportedWithItsPath) {
  jukebox.addSong({"Gone", "gone.ogg", "x"});
  jukebox.requestSong(0);
  EXPECT_TRUE(log.contains("Cannot load sound stream data\\audio\\gone.ogg\n")) << log.text();
  EXPECT_EQ(std::count(record->calls.begin(), record->calls.end(), "play"), 0);
  EXPECT_EQ(jukebox.state(), 0);
}

// ---- the real output, on OpenAL Soft's null device (ALSOFT_DRIVERS=null) ----

class RealJukebox : public ::testing::Test {
 protected:
  CapturedLog log;
};

// The test skips rather than fails when init finds no device. At four beats a bar, 24 bars at 84
// bpm make 96 × 60000 / 84 = 68571 ms, checked to within 50 ms.
TEST_F(RealJukebox, PlaysAShippedSongAndKnowsItsLength) {
  const std::string song = std::string(LH_SOURCE_DIR) + "/data/audio/lanterns.ogg";
  Jukebox jukebox;
  if (!jukebox.init()) GTEST_SKIP() << "no audio device: " << log.text();
  ASSERT_TRUE(jukebox.loadSong(song)) << log.text();
  // 24 bars at 84 beats a minute.
  EXPECT_NEAR(jukebox.length(), 68571, 50);
  EXPECT_GT(jukebox.fileSize(), 0);
}

// The number is read from between "(" and ") : " and must not be 0. At least one character must
// follow the four-character separator, so the back end's own text is present.
TEST_F(RealJukebox, BytesThatAreNoSoundFileGiveLibsndfilesNumberAndText) {
  TempWorkFolder folder{"lh-poemdisk"};
  folder.write("data/audio/notes.ogg", "these are words, not sound");
  Jukebox jukebox;
  if (!jukebox.init()) GTEST_SKIP() << "no audio device: " << log.text();
  jukebox.addSong({"Notes", "notes.ogg", "x"});
  log.clear();
  jukebox.requestSong(0);
  const std::string text = log.text();
  const std::string prefix = "Jukebox init error: FMOD error! (";
  const size_t at = text.find(prefix);
  ASSERT_NE(at, std::string::npos) << text;
  const size_t close = text.find(") : ", at);
  ASSERT_NE(close, std::string::npos) << text;
  const int code = std::stoi(text.substr(at + prefix.size(), close - at - prefix.size()));
  EXPECT_NE(code, 0);
  const size_t end = text.find('\n', close);
  EXPECT_GT(end, close + 4) << "the back end's text is missing: " << text;
  EXPECT_EQ(jukebox.state(), 0);
}

}  // namespace
