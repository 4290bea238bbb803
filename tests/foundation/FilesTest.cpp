/*
 * Tests the file helpers (listDirectory, files::readAll, readLines, writeLines, splitTokens,
 * files::wildcardMatch) against a temporary tree. The fixture writes files with mixed-case names
 * plus a folder named like a shader, then makes the temporary folder the working directory so that
 * relative paths with backslashes resolve inside it; TearDown restores the previous working
 * directory for later tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "base/Files.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.write("data/Graphics/Photo.JPG", "jpeg");
    folder.write("data/Graphics/b.png", "png");
    folder.write("data/Graphics/A.png", "png");
    folder.write("data/Graphics/sub/inner.png", "png");
    folder.write("data/shaders/a.vs", "");
    folder.write("data/shaders/b.vsh", "");
    folder.write("data/shaders/c.fs", "");
    // A folder whose name matches "*.vs" checks that listings leave folders out.
    std::filesystem::create_directories(folder.path() / "data/shaders/folder.vs");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  TempFolder folder;
  std::filesystem::path previous;
};

TEST_F(FilesTest, ListingIsSortedLowerCasedAndSkipsFolders) {
  // The "stale" entry must be gone afterwards: the listing replaces the list.
  std::vector<std::string> names{"stale"};
  // The path is lower-case with backslashes, yet finds data/Graphics; names come back lower-cased
  // and sorted, and "sub" is skipped.
  listDirectory("data\\graphics\\", names, true);
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "photo.jpg"}));
}

TEST_F(FilesTest, WildcardFlagLetsAnExtensionMatchLongerOnes) {
  struct Case {
    const char* pattern;
    bool wildcard;
    std::vector<std::string> expected;
  } cases[] = {
      {"data\\shaders\\*.vs", true, {"a.vs", "b.vsh"}},
      {"data\\shaders\\*.vs", false, {"a.vs"}},
      {"data\\shaders\\*.FS", false, {"c.fs"}},
      {"data\\shaders\\*.xyz", true, {}},
      {"data\\nothing\\", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    listDirectory(c.pattern, names, c.wildcard);
    EXPECT_EQ(names, c.expected) << c.pattern;
  }
}

TEST_F(FilesTest, OpeningFindsFilesWhateverTheirCase) {
  std::string content;
  ASSERT_TRUE(files::readAll("data\\graphics\\photo.jpg", content));
  EXPECT_EQ(content, "jpeg");
  EXPECT_TRUE(files::readAll("DATA/GRAPHICS/PHOTO.JPG", content));
  EXPECT_FALSE(files::readAll("data\\graphics\\missing.jpg", content));
  EXPECT_FALSE(files::readAll("data\\graphics\\sub", content));  // a folder is no file
}

TEST_F(FilesTest, ReadLinesAppendsAndLogsAMissingFile) {
  folder.write("lines.txt", "First Line\r\nsecond\n\nLAST");
  // "kept" stays because readLines appends; with true each line comes back lower-cased, the CR of
  // "\r\n" is dropped and the empty line is kept.
  std::vector<std::string> lines{"kept"};
  ASSERT_TRUE(readLines("lines.txt", lines, true));
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "first line", "second", "", "last"}));

  CapturedLog log;
  EXPECT_FALSE(readLines("data\\nope.txt", lines, false));
  EXPECT_NE(log.text().find("Could not open file data\\nope.txt for reading\n"), std::string::npos);
}

TEST_F(FilesTest, WriteLinesTruncatesAndReportsFailureWithoutLogging) {
  ASSERT_TRUE(writeLines("out.txt", {"one", "two", "three"}));
  ASSERT_TRUE(writeLines("out.txt", {"x"}));
  std::string content;
  ASSERT_TRUE(files::readAll("out.txt", content));
  EXPECT_EQ(content, "x\n");

  CapturedLog log;
  // Writing into a missing folder returns false and logs nothing, unlike readLines.
  EXPECT_FALSE(writeLines("no/such/folder/out.txt", {"x"}));
  EXPECT_EQ(log.text(), "");
}

TEST(SplitTokens, AppendsWithoutEmptyingTheList) {
  std::vector<std::string> tokens{"first"};
  splitTokens("  a\tbb  c \n", tokens);
  splitTokens("", tokens);
  EXPECT_EQ(tokens, (std::vector<std::string>{"first", "a", "bb", "c"}));
}

TEST(WildcardMatch, HandlesStarsAndQuestionMarks) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"*", "anything", true},  {"*.vs*", "a.vsh", true}, {"*.vs", "a.vsh", false},
               {"?.png", "a.PNG", true}, {"?.png", "ab.png", false}, {"a*b*c", "aXXbYYc", true},
               {"a*b*c", "aXXbYY", false}, {"", "", true}};
  for (const Case& c : cases) EXPECT_EQ(files::wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
