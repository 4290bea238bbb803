// The democonfig, timeline, bpm, trigger and event blocks: what each line
// does to the demo, the system settings and the sync manager, and how a
// block that goes wrong still delivers what it read.

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "app/DemoSystem.h"

using democore::SyncManager;

namespace {

// Keeps the system switches the democonfig block writes, and puts them back.
class SystemSettingsGuard {
 public:
  // Captures the singleton's current switches when the fixture is built, so a test may change them
  // freely.
  SystemSettingsGuard()
      : system_(DemoSystem::instance()),
        devMode_(system_.devMode()),
        soundOn_(system_.soundOn()),
        soundAllowed_(system_.soundAllowed()),
        song_(system_.songName()),
        jump_(system_.jumpTime()) {}
  // Sound is allowed before the saved sound-on value is put back, the same order the tests use
  // when switching sound on. Only after that is the saved allowed value restored.
  ~SystemSettingsGuard() {
    system_.setDevMode(devMode_);
    system_.setSoundAllowed(true);
    system_.setSoundOn(soundOn_);
    system_.setSoundAllowed(soundAllowed_);
    system_.setSongName(song_);
    system_.setJumpTime(jump_);
  }

 private:
  DemoSystem& system_;
  bool devMode_, soundOn_, soundAllowed_;
  std::string song_;
  int jump_;
};

std::string block(const std::string& header, const std::string& body) {
  return header + "\n{\n" + body + "}\n";
}

}  // namespace

class ProductionBlocks : public ::testing::Test {
 protected:
  // Declared first, so it is built before the other members and destroyed after them, restoring
  // the settings once everything else is gone.
  SystemSettingsGuard guard;
  DemoSystem& system = DemoSystem::instance();
  BareDemo demo;
  ScriptRun run;
};

// The extra header token "extra" is ignored, and the song name is lower-cased on the way in
// ("Music.MP3" becomes "music.mp3").
TEST_F(ProductionBlocks, DemoConfigSetsEverySetting) {
  system.setSoundAllowed(true);
  system.setSoundOn(true);
  system.setDevMode(true);
  run.load(block("democonfig extra", "sound = false\ndevelopermode = false\nsong = Music.MP3\n"
                                     "endtime = 90000\njumptime = 4500\n"),
           &demo);
  EXPECT_TRUE(run.errors().empty()) << run.log.text();
  EXPECT_FALSE(system.soundOn());
  EXPECT_FALSE(system.devMode());
  EXPECT_EQ(system.songName(), "music.mp3");
  EXPECT_EQ(demo.endTime(), 90000);
  EXPECT_EQ(system.jumpTime(), 4500);
}

// Only the literal words accepted for sound and developermode turn the switches off, so "yes" and
// "1" are errors and leave them on. Both numbers come out as 100 after their bad values, and the
// jump time does not keep the 7 set above.
TEST_F(ProductionBlocks, DemoConfigBadValues) {
  system.setSoundAllowed(true);
  system.setSoundOn(true);
  system.setDevMode(true);
  system.setJumpTime(7);
  run.load(block("democonfig", "sound = yes\ndevelopermode = 1\nendtime = abc\njumptime = later\n"
                               "volume = 3\n"),
           &demo);
  const std::vector<std::string> expected = {
      "3: cannot parse sound",         "4: cannot parse developermode",
      "5: cannot parse endtime number", "6: cannot parse jumptime number",
      "7: unknown symbol \"volume\"",
  };
  EXPECT_EQ(run.errors(), expected);
  EXPECT_TRUE(system.soundOn()) << "a bad value leaves the switch alone";
  EXPECT_TRUE(system.devMode());
  EXPECT_EQ(demo.endTime(), 100);
  EXPECT_EQ(system.jumpTime(), 100);
}

TEST_F(ProductionBlocks, KeyValueLineWithoutEqualsEndsTheReader) {
  struct Case { std::string header, badLine; } cases[] = {
      {"democonfig", "sound true"}, {"bpm b", "bpm 120"}, {"event e", "time 1000"},
      {"event e", "time ="},        {"event e", "time"},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    BareDemo demo;
    run.load(block(c.header, c.badLine + "\nendtime = 5\n"), &demo);
    const std::vector<std::string> expected = {"3: syntax error", "4: unknown block = endtime",
                                               "5: unknown block = }"};
    // The header's own line 1, the brace on 2; the rest are read as top level.
    EXPECT_EQ(run.errors(), expected) << c.header << " / " << c.badLine;
    EXPECT_EQ(demo.endTime(), 0) << c.header;
  }
}

TEST_F(ProductionBlocks, MissingBraceReportsTheBlocksOwnMessage) {
  struct Case { const char* header; const char* message; } cases[] = {
      {"democonfig", "config must start with {"}, {"timeline", "timeline must start with {"},
      {"bpm b", "BPM must start with {"},         {"trigger t", "triggers must start with {"},
      {"event e", "Event must start with {"},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    BareDemo demo;
    run.load(std::string(c.header) + "\n(\nnamespace n\n{\nint a = 1\n}\n", &demo);
    EXPECT_EQ(run.errors(), std::vector<std::string>{std::string("2: ") + c.message}) << c.header;
    EXPECT_EQ(Params::instance().getInt("n", "a"), 1) << "lines after the brace line are top level";
  }
}

TEST_F(ProductionBlocks, SyncBlockWithoutNameIsReportedAndSkipped) {
  for (const char* keyword : {"bpm", "trigger", "event"}) {
    ScriptRun run;
    run.load(block(keyword, "1000 100\n") + "namespace n\n{\nint a = 1\n}\n", &demo);
    EXPECT_EQ(run.errors(), std::vector<std::string>{"1: syntax error"}) << keyword;
    EXPECT_EQ(Params::instance().getInt("n", "a"), 1) << keyword;
  }
}

TEST_F(ProductionBlocks, TimelineEntries) {
  run.load(block("timeline", "mordvale 1000 2000 2\nTitle 0 1000 1\nbroken x 5\n  \n"), &demo);
  const std::vector<std::string> expected = {
      "5: cannot parse timeline entry start time",
      "5: cannot parse timeline entry priority",
      "6: syntax error",
  };
  EXPECT_EQ(run.errors(), expected);
  const auto& timeline = demo.timeline();
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_EQ(timeline[0]->sceneName, "mordvale");
  EXPECT_EQ(timeline[0]->start, 1000);
  EXPECT_EQ(timeline[0]->end, 2000);
  EXPECT_EQ(timeline[0]->priority, 2);
  EXPECT_EQ(timeline[1]->sceneName, "title") << "scene keys are lower-cased";
  EXPECT_EQ(timeline[2]->sceneName, "broken") << "a bad number still adds the entry";
  EXPECT_EQ(timeline[2]->start, 0);
  EXPECT_EQ(timeline[2]->end, 5);
  EXPECT_EQ(timeline[2]->priority, 0);
}

TEST_F(ProductionBlocks, TriggerLinesAndPowerRule) {
  run.load(block("trigger CamTrigger",
                 "3000 100\n1000 200\n2000 200 0.5\n4000 200 0.5 9\n5000 x 2\nbad 10\n6000\n"),
           &demo);
  const std::vector<std::string> expected = {
      "7: cannot parse trigger length!",
      "8: cannot parse trigger time!",
      "9: cannot parse trigger length!",
  };
  EXPECT_EQ(run.errors(), expected);
  std::vector<democore::TriggerList> lists;
  SyncManager::instance().allTriggerLists(lists);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].name, "CamTrigger") << "the block name keeps its case";
  struct Expect { int time, length; float power; } want[] = {
      {0, 10, 1.0f},     {1000, 200, 1.0f}, {2000, 200, 0.5f}, {3000, 100, 1.0f},
      {4000, 200, 1.0f}, {5000, 0, 2.0f},   {6000, 0, 1.0f},
  };
  ASSERT_EQ(lists[0].triggers.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(lists[0].triggers[i].time, want[i].time) << i;
    EXPECT_EQ(lists[0].triggers[i].length, want[i].length) << i;
    EXPECT_EQ(lists[0].triggers[i].power, want[i].power) << i;
  }
}

// A power that fails to parse reads 0, unlike a missing power, which reads 1.
TEST_F(ProductionBlocks, BadTriggerPowerReadsZero) {
  run.load(block("trigger t", "1000 200 loud\n"), &demo);
  EXPECT_EQ(run.errors(), std::vector<std::string>{"3: cannot parse trigger power"});
  EXPECT_EQ(SyncManager::instance().getTriggerList("t").triggers.at(0).power, 0.0f);
}

TEST_F(ProductionBlocks, BpmBlocksLastOfANameWins) {
  run.load(block("bpm beat", "bpm = 90\noffset = 20\n") + block("bpm beat", "bpm = 120\n") +
               block("bpm other", "bpm = fast\noffset = soon\ntempo = 1\n"),
           &demo);
  const std::vector<std::string> expected = {
      "12: cannot parse BPM value!", "13: cannot parse BPM offset!", "14: unknown symbol \"tempo\""};
  EXPECT_EQ(run.errors(), expected);
  const democore::Beat* beat = SyncManager::instance().getBeat("beat");
  ASSERT_NE(beat, nullptr);
  EXPECT_EQ(beat->bpm, 120.0f);
  EXPECT_EQ(beat->offset, 0) << "the second block replaces the first whole";
  const democore::Beat* other = SyncManager::instance().getBeat("other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->bpm, 0.0f);
}

TEST_F(ProductionBlocks, BpmBlockGivesBeatsPerBarOrLeavesItUnset) {
  run.load(block("bpm waltz", "bpm = 90\nbeatsperbar = 3\n") + block("bpm plain", "bpm = 120\n") +
               block("bpm broken", "beatsperbar = three\n"),
           &demo);
  EXPECT_EQ(run.errors(), std::vector<std::string>{"12: cannot parse beats per bar!"});
  struct Case {
    const char* name;
    int beatsPerBar;
  } cases[] = {{"waltz", 3}, {"plain", 0}, {"broken", 0}};
  for (const Case& c : cases) {
    const democore::Beat* beat = SyncManager::instance().getBeat(c.name);
    ASSERT_NE(beat, nullptr) << c.name;
    EXPECT_EQ(beat->beatsPerBar, c.beatsPerBar) << c.name;
  }
}

TEST_F(ProductionBlocks, EventBlockAndDeliveryAfterSyntaxError) {
  run.load(block("event Intro", "time = 3000\nlength = 1000\n") +
               block("event cut", "length = 250\ntime 1000\n"),
           &demo);
  const democore::Event& intro = SyncManager::instance().getEvent("Intro");
  EXPECT_EQ(intro.time, 3000);
  EXPECT_EQ(intro.length, 1000);
  const democore::Event& cut = SyncManager::instance().getEvent("cut");
  EXPECT_EQ(cut.time, 0);
  EXPECT_EQ(cut.length, 250) << "keys read before the syntax error are delivered";
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"9: syntax error", "10: unknown block = }"}));
  EXPECT_FALSE(run.log.contains("Cannot find event"));
}

// A bad length is reported with the word "value", not "length".
TEST_F(ProductionBlocks, EventBadValues) {
  run.load(block("event e", "time = soon\nlength = long\nwhen = 1\n"), &demo);
  const std::vector<std::string> expected = {
      "3: cannot parse event time!", "4: cannot parse event value!", "5: unknown symbol \"when\""};
  EXPECT_EQ(run.errors(), expected);
}

// After two updates at the same time, with the flags cleared between them, no new beat is flagged.
// Reloading resets the beat to highest beat 0, so the next update counts as new. At 120 bpm a beat
// is 500 ms, so 10000 ms gives beat 20.
TEST_F(ProductionBlocks, ReloadResetsEveryBeat) {
  const std::string script = block("bpm beat", "bpm = 120\n");
  run.load(script, &demo);
  SyncManager& sync = SyncManager::instance();
  sync.updateBeats(10000);
  sync.clearBeatFlags();
  sync.updateBeats(10000);
  ASSERT_FALSE(sync.getBeat("beat")->newBeat());

  run.load(script, &demo);
  EXPECT_EQ(sync.getBeat("beat")->highestBeat(), 0);
  sync.updateBeats(10000);
  EXPECT_TRUE(sync.getBeat("beat")->newBeat()) << "the first update after a reload is a new beat";
  EXPECT_EQ(sync.getBeat("beat")->beatNumber(), 20);
}

// The gate is by production type, so these demo-type blocks are accepted without error. The event
// is still stored in the sync manager.
TEST_F(ProductionBlocks, ProductionWithoutDemoReadsBlocksWithoutApplyingThem) {
  // A type-1 production that is not a Demo: the timeline has nowhere to go,
  // but the blocks are still read and the sync data still stored.
  NullProduction other(democore::kDemoProduction);
  run.load(block("timeline", "title 0 1 1\n") + block("democonfig", "endtime = 5\n") +
               block("event e", "time = 7\n"),
           &other);
  EXPECT_TRUE(run.errors().empty());
  EXPECT_EQ(SyncManager::instance().getEvent("e").time, 7);
}
