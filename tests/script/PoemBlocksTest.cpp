// The songinfo and poem blocks of the poem disk: case kept, the records
// delivered to the production, word styles and the poem's text.

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "script/PoemRecords.h"

namespace {

class PoemDiskDouble : public NullProduction, public PoemReceiver {
 public:
  PoemDiskDouble() : NullProduction(democore::kPoemDiskProduction) {}
  void addSongInfo(const SongInfo& song) override { songs.push_back(song); }
  void addPoem(const Poem& poem) override { poems.push_back(poem); }

  std::vector<SongInfo> songs;
  std::vector<Poem> poems;
};

}  // namespace

class PoemBlocks : public ::testing::Test {
 protected:
  PoemDiskDouble disk;
  ScriptRun run;
};

// The header's extra token "ignored" has no effect, and neither the capitalised "Title" line nor
// "other line" produces an error. The stored title comes from the later lowercase key with its
// double space collapsed, so tokens are rejoined with single spaces. The filename is read even
// with ":" in place of "=". The composer keeps only "Someone", the first token after the
// separator, while the title keeps every token.
TEST_F(PoemBlocks, SongInfoKeepsCaseAndLogsTheRecord) {
  run.load("songinfo ignored\n{\nTitle = Night Song\ntitle = The  Lumen Song\nfilename : Song.OGG\n"
           "composer = Someone Else\nother line\n}\n",
           &disk);
  ASSERT_EQ(disk.songs.size(), 1u);
  EXPECT_EQ(disk.songs[0].title, "The Lumen Song");
  EXPECT_EQ(disk.songs[0].filename, "Song.OGG") << "the second token may be anything";
  EXPECT_EQ(disk.songs[0].composer, "Someone");
  EXPECT_TRUE(run.errors().empty());
  const auto messages = run.log.messages();
  const std::vector<std::string> expected = {"reading song info: ", "    title = The Lumen Song",
                                             "    filename = Song.OGG", "    composer = Someone"};
  // std::search requires the four log lines to appear together and in this order, not just
  // somewhere in the log.
  const auto at = std::search(messages.begin(), messages.end(), expected.begin(), expected.end());
  EXPECT_NE(at, messages.end()) << run.log.text();
}

TEST_F(PoemBlocks, WordLineReplacesTheWordsEarlierStyle) {
  run.load("poem\n{\nword light alpha 0.5\nword light z 2\nword Dark color 1 0.5 0.25\n"
           "word dim alpha\nword red color 1 x\n}\n",
           &disk);
  ASSERT_EQ(disk.poems.size(), 1u);
  const auto& styles = disk.poems[0].wordStyles;
  ASSERT_EQ(styles.count("light"), 1u);
  EXPECT_EQ(styles.at("light").alpha, 1.0f);
  EXPECT_EQ(styles.at("light").z, 2.0f);
  ASSERT_EQ(styles.count("Dark"), 1u) << "words keep their case";
  EXPECT_EQ(styles.at("Dark").color[0], 1.0f);
  EXPECT_EQ(styles.at("Dark").color[1], 0.5f);
  EXPECT_EQ(styles.at("Dark").color[2], 0.25f);
  EXPECT_EQ(styles.at("dim").alpha, 0.0f) << "a missing number reads as 0";
  EXPECT_EQ(styles.at("red").color[0], 1.0f);
  EXPECT_EQ(styles.at("red").color[1], 0.0f);
  EXPECT_EQ(styles.at("red").color[2], 0.0f);
  const std::vector<std::string> expected = {
      "6: cannot parse word alpha", "7: cannot parse word color g", "7: cannot parse word color b"};
  EXPECT_EQ(run.errors(), expected);
}

// The text is looked up under data/poems relative to the working directory, which the guard points
// at the temp folder. The lines keep their case and the logged path uses backslashes.
TEST_F(PoemBlocks, PoemReadsItsTextFromThePoemFolder) {
  run.folder.write("data/poems/first.txt", "Line One\nline two\n");
  WorkingDirectory cwd(run.folder.path());
  run.load("poem x\n{\ntitle = The First\nfilename = first.txt\n}\n", &disk);
  ASSERT_EQ(disk.poems.size(), 1u);
  EXPECT_EQ(disk.poems[0].title, "The First");
  EXPECT_EQ(disk.poems[0].lines, (std::vector<std::string>{"Line One", "line two"}));
  const auto messages = run.log.messages();
  const std::vector<std::string> expected = {"reading poem: ", "    title = The First",
                                             "    filename = first.txt",
                                             "reading text data\\poems\\first.txt"};
  EXPECT_NE(std::search(messages.begin(), messages.end(), expected.begin(), expected.end()),
            messages.end())
      << run.log.text();
}

// Every name here would leave data/poems, through "..", a backslash form of it, or an absolute
// path. Each must make readText return false with no lines, even though secret.txt does exist two
// levels up. The .keep file makes sure the poem folder exists, so a refusal cannot come from a
// missing folder.
TEST_F(PoemBlocks, PoemFileNameMustNotLeaveThePoemFolder) {
  run.folder.write("secret.txt", "hidden\n");
  run.folder.write("data/poems/.keep", "");
  WorkingDirectory cwd(run.folder.path());
  for (const char* name : {"../../secret.txt", "..\\..\\secret.txt", "..", "/etc/hostname"}) {
    Poem poem;
    poem.filename = name;
    EXPECT_FALSE(poem.readText()) << name;
    EXPECT_TRUE(poem.lines.empty()) << name;
  }
}

// A poem whose text file is missing is only logged. It is still delivered with no lines, and the
// test does not require a script error.
TEST_F(PoemBlocks, MissingPoemTextIsReportedAndThePoemStillAdded) {
  WorkingDirectory cwd(run.folder.path());
  run.load("poem\n{\nfilename = none.txt\n}\n", &disk);
  ASSERT_EQ(disk.poems.size(), 1u);
  EXPECT_TRUE(disk.poems[0].lines.empty());
  EXPECT_TRUE(run.log.contains("Could not open file")) << run.log.text();
}

TEST_F(PoemBlocks, ShortLinesAndUnclosedBlocks) {
  run.load("songinfo\n{\ntitle\nfilename x\n", &disk);
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"3: syntax error", "4: syntax error"}));
  EXPECT_EQ(disk.songs.size(), 1u) << "the end of the file ends the block";
  ScriptRun again;
  again.load("poem\n{\nword\nword a\n", &disk);
  EXPECT_EQ(again.errors(), (std::vector<std::string>{"3: syntax error", "4: syntax error"}));
  EXPECT_EQ(disk.poems.size(), 1u);
}

// When the line after a header is not "{", the error is reported on that line and nothing is
// delivered. The x and y lines are consumed there rather than being reported again as unknown
// blocks.
TEST_F(PoemBlocks, MissingBraceMessages) {
  run.load("songinfo\nx\npoem\ny\n", &disk);
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"2: songinfo must start with {",
                                                    "4: poem must start with {"}));
  EXPECT_TRUE(disk.songs.empty());
  EXPECT_TRUE(disk.poems.empty());
}
