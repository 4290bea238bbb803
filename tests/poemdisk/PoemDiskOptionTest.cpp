// The --poemdisk option: its script is optional and defaults to the shipped
// one; a following option is not taken for a script.

#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

TEST(PoemDiskOption, TakesAnOptionalScriptAndLeavesTheNextOptionAlone) {
  struct Case {
    std::vector<std::string> args;
    const char* script;
    long frames;
  };
  const Case cases[] = {
      {{"--poemdisk"}, "data/poemdisk.txt", -1},
      {{"--poemdisk", "other/disk.txt"}, "other/disk.txt", -1},
      {{"--poemdisk", "--frames", "5"}, "data/poemdisk.txt", 5},
      {{"--frames", "5", "--poemdisk", "mine.txt"}, "mine.txt", 5},
  };
  for (const Case& c : cases) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(parseCommandLine(c.args, cl, error)) << error;
    EXPECT_TRUE(cl.poemdisk);
    EXPECT_EQ(cl.poemdiskScript, c.script);
    EXPECT_EQ(cl.frames, c.frames);
  }
  CommandLine plain;
  std::string error;
  ASSERT_TRUE(parseCommandLine({}, plain, error));
  EXPECT_FALSE(plain.poemdisk);
  EXPECT_NE(usageText().find("--poemdisk [SCRIPT]"), std::string::npos);
}

}  // namespace
