// Script faults that used to pass silently: a byte-order mark before the
// first block, a block comment that is never closed, a number read from
// only part of its token, and a song name that climbs out of the audio
// folder. Each is read as before where the rules say so, and now logged.

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "base/Files.h"
#include "app/DemoSystem.h"

using democore::SyncManager;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

TEST(ByteOrderMark, IsSkippedAtTheStartOfEveryTextFile) {
  // The script: the first block is read as if the mark were not there.
  {
    ScriptRun run;
    run.load(kBom + "namespace first\n{\nint a = 3\n}\n", nullptr);
    EXPECT_TRUE(run.errors().empty()) << run.log.text();
    EXPECT_EQ(Params::instance().getInt("first", "a"), 3);
  }
  // readLines, which the fonts, splines, poems and meshes go through: the
  // mark is dropped only at the very start of the file.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"mark at the start", kBom + "name = curve\nx", {"name = curve", "x"}},
      {"mark alone", kBom, {}},
      {"mark later on is text", "a\n" + kBom + "b", {"a", kBom + "b"}},
      {"half a mark is text", "\xEF\xBB" "c", {"\xEF\xBB" "c"}},
  };
  TempFolder folder("lh-bom");
  for (const Case& c : cases) {
    const std::string path = folder.write("file.txt", c.text);
    std::vector<std::string> lines;
    ASSERT_TRUE(readLines(path, lines, false)) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(UnclosedComment, IsReportedWithTheLineItBeganOn) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> errors;
    bool blockRead;  // the namespace block after the comment
  } cases[] = {
      {"closed comment", "/* off\nint x = 1\n*/\nnamespace n\n{\nint a = 3\n}\n", {}, true},
      {"open in mid-file", "namespace n\n{\nint a = 3\n}\n\n/* later\nnamespace m\n{\nint b = 4\n}\n",
       {"6: comment is never closed, the rest of the file is ignored"}, true},
      {"second opener inside the comment", "/* one\n/* two\nnamespace n\n{\nint a = 3\n}\n",
       {"1: comment is never closed, the rest of the file is ignored"}, false},
      // Nothing after the opener: nothing was lost.
      {"opener on the last line", "namespace n\n{\nint a = 3\n}\n/*\n\n", {}, true},
  };
  for (const Case& c : cases) {
    ScriptRun run;
    run.load(c.text, nullptr);
    EXPECT_EQ(run.errors(), c.errors) << c.name;
    EXPECT_EQ(Params::instance().getInt("n", "a"), c.blockRead ? 3 : 0) << c.name;
    EXPECT_TRUE(run.log.hasLine("Parsing done!")) << c.name;
  }
}

TEST(PartlyReadNumber, KeepsThePrefixRuleAndLogsWhatItWasReadAs) {
  struct Case {
    const char* line;  // inside namespace n
    const char* warning;  // "" when the whole token is the number
  } cases[] = {
      {"int a = 2.22e5", "number 2.22e5 read as 2"},
      {"float a = 1.5abc", "number 1.5abc read as 1.5"},
      {"int a = 0x10", "number 0x10 read as 0"},
      {"vector3 a = 1 2, 3", "number 2, read as 2"},
      {"float a = 2.5e", "number 2.5e read as 2.5"},
      {"int a = -7", ""},
      {"float a = 1e-3", ""},
  };
  for (const Case& c : cases) {
    ScriptRun run;
    run.load(std::string("namespace n\n{\n") + c.line + "\n}\n", nullptr);
    const std::string warning = "!! parse warning on line(3) : " + std::string(c.warning);
    if (*c.warning) {
      EXPECT_TRUE(run.log.hasLine(warning)) << c.line << "\n" << run.log.text();
    } else {
      EXPECT_FALSE(run.log.contains("parse warning")) << c.line << "\n" << run.log.text();
    }
    EXPECT_TRUE(run.errors().empty()) << c.line;
  }
}

TEST(PartlyReadNumber, EndTimeOfTheDemoIsStillReadByThePrefixRule) {
  ScriptRun run;
  BareDemo demo;
  run.load("democonfig\n{\nendtime = 2.22e5\n}\n", &demo);
  EXPECT_EQ(demo.endTime(), 2);
  EXPECT_TRUE(run.log.hasLine("!! parse warning on line(3) : number 2.22e5 read as 2")) << run.log.text();
}

TEST(PartlyReadNumber, NumbersOutsideAScriptAreNotLogged) {
  CapturedLog log;
  int value = 0;
  EXPECT_TRUE(ScriptLoader::parseInt("12ms", value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(log.text(), "");
}

TEST(SongName, MustBeAPlainNameInsideTheAudioFolder) {
  DemoSystem& system = DemoSystem::instance();
  const std::string previous = system.songName();
  struct Case {
    const char* value;
    const char* song;  // what the setting becomes
    bool refused;
  } cases[] = {
      {"music.ogg", "music.ogg", false},
      {"../../etc/passwd", "kept.ogg", true},
      {"..\\secret.ogg", "kept.ogg", true},
      {"/dev/zero", "kept.ogg", true},
      {"..", "kept.ogg", true},
  };
  for (const Case& c : cases) {
    system.setSongName("kept.ogg");
    ScriptRun run;
    BareDemo demo;
    run.load(std::string("democonfig\n{\nsong = ") + c.value + "\n}\n", &demo);
    EXPECT_EQ(system.songName(), c.song) << c.value;
    const std::vector<std::string> expected =
        c.refused ? std::vector<std::string>{"3: song name is not a plain file name: " + std::string(c.value)}
                  : std::vector<std::string>{};
    EXPECT_EQ(run.errors(), expected) << c.value;
  }
  system.setSongName(previous);
}

}  // namespace
