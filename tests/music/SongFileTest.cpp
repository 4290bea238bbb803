// The song file parser: what a song means, and that every kind of mistake
// stops the tool with the line it is on.
#ifdef LH_HAVE_SYNTH

#include <gtest/gtest.h>

#include "Arrangement.h"
#include "MusicSupport.h"
#include "SongFile.h"

namespace {

using namespace synth;

// Each case gives the MIDI number parseNoteName must return, with -1 for text it refuses. C4 is
// 60, so C-1 is 0 and G9 is 127, while G#9 would be 128 and is refused. Sharps and flats cross
// octave lines: B#3 reads as 60 and Cb4 as 59. Lowercase letters, H, a missing octave and an empty
// string all give -1.
TEST(NoteNames, ReadAsMidiNumbers) {
  const struct {
    const char* text;
    int pitch;
  } cases[] = {{"C4", 60}, {"A4", 69}, {"C#4", 61}, {"Bb2", 46}, {"B#3", 60}, {"Cb4", 59}, {"C-1", 0},
               {"G9", 127}, {"G#9", -1}, {"H4", -1}, {"C", -1}, {"C10", -1}, {"c4", -1}, {"C#", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(parseNoteName(c.text), c.pitch) << c.text;
}

// The grid fills one bar of 16 steps, and "|" takes no step. "x" and "o" sound the instrument's
// note E2 (MIDI 40), and ":30" sets velocity 0.3. Each "-" lengthens the note before it by a step,
// and "+" stacks C4 and E4 on one step. "*N" repeats a token, so "x:80*2" makes notes at steps 8
// and 9 and ".*6" fills steps 10 to 15.
TEST(SongFile, PatternGridBecomesNotes) {
  Song song;
  std::string error;
  ASSERT_TRUE(parseSong(R"(
tempo 120
length 1
instrument i
  osc saw
  note E2
end
pattern p i
  x . o:30 - | C4+E4 -*2 . |
  x:80*2 .*6  # a comment after the grid
end
section s 0
play p 0
)",
                        song, error))
      << error;
  ASSERT_EQ(song.patterns.size(), 1u);
  const Pattern& p = song.patterns[0];
  EXPECT_EQ(p.steps, 16);
  struct Expected {
    int step, length, pitch;
    float velocity;
  } expected[] = {{0, 1, 40, 1.0f}, {2, 2, 40, 0.3f}, {4, 3, 60, 1.0f}, {4, 3, 64, 1.0f},
                  {8, 1, 40, 0.8f}, {9, 1, 40, 0.8f}};
  ASSERT_EQ(p.notes.size(), std::size(expected));
  for (size_t i = 0; i < p.notes.size(); ++i) {
    EXPECT_EQ(p.notes[i].step, expected[i].step) << i;
    EXPECT_EQ(p.notes[i].length, expected[i].length) << i;
    EXPECT_EQ(p.notes[i].pitch, expected[i].pitch) << i;
    EXPECT_FLOAT_EQ(p.notes[i].velocity, expected[i].velocity) << i;
  }
}

// Pattern "two" is two bars: C4 for 16 steps, then D4 and E4 for 8 each. The first play runs three
// bars an octave up, so the pattern loops and its first bar sounds again at step 32 as C5 (72).
// The second play starts at bar 3 (step 48) and, with "from 1", begins at the pattern's second
// bar, giving D4 (62) at 48 and E4 (64) at 56.
TEST(SongFile, PlacementsLoopOffsetAndTransposeTheirPattern) {
  Song song;
  std::string error;
  ASSERT_TRUE(parseSong(R"(
tempo 120
length 4
instrument i
  osc sine
end
pattern two i
  C4 -*15 | D4 -*7 E4 -*7
end
section s 0
play two 0 3 transpose 12
play two 3 1 from 1
)",
                        song, error))
      << error;
  const std::vector<Note> notes = expandNotes(song);
  struct Expected {
    int start, length, pitch;
  } expected[] = {{0, 16, 72}, {16, 8, 74}, {24, 8, 76}, {32, 16, 72}, {48, 8, 62}, {56, 8, 64}};
  ASSERT_EQ(notes.size(), std::size(expected));
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].startStep, expected[i].start) << i;
    EXPECT_EQ(notes[i].lengthSteps, expected[i].length) << i;
    EXPECT_EQ(notes[i].pitch, expected[i].pitch) << i;
  }
}

// The note spans 32 steps, but "play p 0 1.5" lasts one and a half bars, so expandNotes ends it at
// 1.5 × 16 = 24 steps.
TEST(SongFile, NoteHeldPastItsPlayIsCutAtTheEndOfThePlay) {
  Song song;
  std::string error;
  ASSERT_TRUE(parseSong("tempo 120\nlength 2\ninstrument i\nosc sine\nend\npattern p i\nC4 -*31\nend\n"
                        "section s 0\nplay p 0 1.5\n",
                        song, error))
      << error;
  const std::vector<Note> notes = expandNotes(song);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].lengthSteps, 24);
}

// Each case gives the number parseSong must put before the first colon of its error and a part of
// the message. Two cases expect 0, for mistakes seen only against the whole song: a section past
// bar 4 and an event asking for a play the pattern never gets. The oneshot mistake is expected on
// the block's "end" line, 11.
TEST(SongFile, MistakesAreReportedWithTheirLine) {
  // Each case is appended to a valid head of six lines, so line 7 is the
  // first line of the case.
  const std::string head = "tempo 120\nlength 4\ninstrument i\n  osc sine\nend\nsection s 0\n";
  const struct {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"volume 3\n", 7, "unknown statement \"volume\""},
      {"pattern p i\n  . - x\nend\n", 8, "\"-\" holds nothing"},
      {"pattern p i\n  H4\nend\n", 8, "is neither a note nor a grid mark"},
      {"pattern p i\n  x:0\nend\n", 8, "velocity must be 1..100"},
      {"pattern p i\n  x\n", 8, "ends inside the pattern block"},
      {"pattern p nobody\nend\n", 7, "unknown instrument \"nobody\""},
      {"pattern p i\n  x\nend\nplay p 4\n", 10, "runs past the end of the song"},
      {"pattern p i\n  x\nend\nplay p 0.1\n", 10, "not on the sixteenth grid"},
      {"section s2 0\n", 7, "sections must be given in time order"},
      {"section late 5\n", 0, "starts after the end of the song"},
      {"trigger t ghost length 100\n", 7, "unknown trigger source \"ghost\""},
      {"trigger t i power 2\n", 7, "needs a length"},
      {"trigger t i length 0\n", 7, "length must be above 0"},
      {"trigger t i length 100 in nowhere\n", 7, "unknown section \"nowhere\""},
      {"event e section nowhere\n", 7, "unknown section"},
      {"pattern p i\n  x\nend\nevent e play p index 1\n", 0, "which is played 0 time(s)"},
      {"event e section s length -2\n", 7, "cannot be negative"},
      {"event e section s\nevent e section s\n", 8, "defined twice"},
      {"instrument j\nend\n", 8, "has no oscillator"},
      {"instrument j\n  osc sine\n  env 0 0.1 0.5 0\n  oneshot\nend\n", 11, "oneshot instrument needs sustain 0"},
      {"instrument j\n  osc sine detune\nend\n", 8, "needs a value"},
      {"instrument j\n  osc sine\n  filter lowpass 0\nend\n", 9, "cutoff above 0"},
      {"tempo fast\n", 7, "\"fast\" is not a number"},
      {"tempo 0\n", 7, "tempo must be above 0"},
      {"peak 0\n", 7, "peak must be between"},
      {"output ../../elsewhere.ogg\n", 7, "plain file name"},
      {"output sub/dir.ogg\n", 7, "plain file name"},
      {"end\n", 7, "\"end\" outside a block"},
  };
  for (const auto& c : cases) {
    Song song;
    std::string error;
    EXPECT_FALSE(parseSong(head + c.text, song, error)) << c.text;
    // If the error has no colon, find gives npos and the whole message is compared, so an error
    // without a line number fails here.
    EXPECT_EQ(error.substr(0, error.find(':')), std::to_string(c.line)) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

// The two checks are separate: a length with no section, and a section with no length, each
// refused with its own message.
TEST(SongFile, SongWithoutSectionsOrLengthIsRefused) {
  Song song;
  std::string error;
  EXPECT_FALSE(parseSong("tempo 120\nlength 1\n", song, error));
  EXPECT_NE(error.find("no section"), std::string::npos) << error;
  Song other;
  EXPECT_FALSE(parseSong("tempo 120\nsection a 0\n", other, error));
  EXPECT_NE(error.find("no length"), std::string::npos) << error;
}

TEST(SongFile, ShippedSongParses) {
  Song song;
  std::string error;
  // This reads the song shipped with the tool from the source tree, so any edit to that file must
  // still parse and keep this tempo, output name and length range.
  ASSERT_TRUE(loadSong(std::string(LH_SOURCE_DIR) + "/tools/synth/song.txt", song, error)) << error;
  EXPECT_EQ(song.tempo, 120.0);
  EXPECT_EQ(song.output, "lumenhaven.ogg");
  // About three and a half minutes.
  EXPECT_GE(song.lengthMs(), 200000);
  EXPECT_LE(song.lengthMs(), 230000);
}

}  // namespace

#endif  // LH_HAVE_SYNTH
