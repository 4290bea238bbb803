// The generated part of the production script: replaced between its two
// marker lines, appended when absent, and never guessed at when the markers
// are broken.
#ifdef LH_HAVE_SYNTH

#include <gtest/gtest.h>

#include "MusicSupport.h"
#include "ScriptSection.h"

namespace {

using namespace synth;

// Each marker as a whole line with its line end, the form a spliced result contains.
const std::string B = std::string(kBeginMarker) + "\n";
const std::string E = std::string(kEndMarker) + "\n";

TEST(ScriptSection, SplicesBetweenTheMarkersOrAppends) {
  const struct {
    const char* name;
    std::string existing;
    std::string expected;
  } cases[] = {
      {"empty file", "", B + "new\n" + E},
      {"no markers", "namespace a\n{\n}\n", "namespace a\n{\n}\n\n" + B + "new\n" + E},
      {"no markers, no final line end", "x = 1", "x = 1\n\n" + B + "new\n" + E},
      {"markers", "head\n" + B + "old\nold\n" + E + "tail\n", "head\n" + B + "new\n" + E + "tail\n"},
      {"empty generated part", B + E, B + "new\n" + E},
      {"windows line ends kept outside", "head\r\n" + std::string(kBeginMarker) + "\r\nold\r\n" + kEndMarker +
                                             "\r\ntail\r\n",
       "head\r\n" + std::string(kBeginMarker) + "\r\nnew\n" + kEndMarker + "\r\ntail\r\n"},
      {"end marker is the last line without a line end", "a\n" + B + "old\n" + kEndMarker,
       "a\n" + B + "new\n" + kEndMarker},
  };
  for (const auto& c : cases) {
    std::string result, error;
    // The body "new" has no final line end; the expected results show one added.
    ASSERT_TRUE(spliceGenerated(c.existing, "new", result, error)) << c.name << ": " << error;
    EXPECT_EQ(result, c.expected) << c.name;
    // Splicing again changes nothing.
    std::string again;
    // A body that already ends in a line end gets none added, so this second splice must reproduce
    // the first result.
    ASSERT_TRUE(spliceGenerated(result, "new\n", again, error)) << c.name;
    EXPECT_EQ(again, result) << c.name;
    std::string body;
    // Extracting returns exactly the spliced body with its line end.
    ASSERT_TRUE(extractGenerated(result, body)) << c.name;
    EXPECT_EQ(body, "new\n") << c.name;
  }
}

TEST(ScriptSection, BrokenMarkersAreRefused) {
  const struct {
    const char* name;
    std::string existing;
  } cases[] = {
      {"start only", "a\n" + B + "b\n"},
      {"end only", "a\n" + E + "b\n"},
      {"end before start", E + "x\n" + B},
      {"start twice", B + "x\n" + B + "y\n" + E},
      {"end twice", B + "x\n" + E + "y\n" + E},
  };
  for (const auto& c : cases) {
    // The result is preset so a refusal can be shown to leave the output argument untouched.
    std::string result = "untouched", error;
    EXPECT_FALSE(spliceGenerated(c.existing, "new", result, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(result, "untouched") << c.name;
    std::string body;
    // Extraction refuses the same files, so reading and writing agree on which markers are valid.
    EXPECT_FALSE(extractGenerated(c.existing, body)) << c.name;
  }
}

TEST(ScriptSection, MarkerTextInsideALineIsNotAMarker) {
  // The begin marker is indented and the end marker has trailing text, so neither counts and the
  // file is treated as having no markers.
  const std::string existing = "  " + std::string(kBeginMarker) + "\n" + std::string(kEndMarker) + " extra\n";
  std::string result, error;
  ASSERT_TRUE(spliceGenerated(existing, "new", result, error)) << error;
  // The file already ends in a line end, so appending adds one blank line before the new section.
  EXPECT_EQ(result, existing + "\n" + B + "new\n" + E);
}

TEST(ScriptSection, FileIsCreatedUpdatedOrLeftAlone) {
  TempFolder folder{"lh-music"};
  const std::string path = folder.file("script.txt");

  std::string error;
  // The file does not exist yet, so the update creates it with a comment header ahead of the
  // section.
  ASSERT_TRUE(updateScriptFile(path, "one\n", error)) << error;
  const std::string created = readFile(path);
  EXPECT_EQ(created.find("# "), 0u) << "a new script starts with a comment header";
  EXPECT_NE(created.find(B + "one\n" + E), std::string::npos) << created;

  // Hand-written lines outside the markers must survive an update byte for byte.
  writeFile(path, "hand written\n" + B + "one\n" + E + "more hand work\n");
  ASSERT_TRUE(updateScriptFile(path, "two\n", error)) << error;
  EXPECT_EQ(readFile(path), "hand written\n" + B + "two\n" + E + "more hand work\n");

  const std::string broken = "hand written\n" + B + "no end marker\n";
  writeFile(path, broken);
  // With no end marker the update fails, names the path in its message and leaves the file as it
  // was.
  EXPECT_FALSE(updateScriptFile(path, "three\n", error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(readFile(path), broken);
  // No leftover temporary file is allowed after a failed update.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

}  // namespace

#endif  // LH_HAVE_SYNTH
