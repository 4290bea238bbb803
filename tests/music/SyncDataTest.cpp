// Sync data derived from the notes and sections of a small song, and the
// generated text read back by the engine's own script reader.
#ifdef LH_HAVE_SYNTH

#include <gtest/gtest.h>

#include <sstream>

#include "Arrangement.h"
#include "MusicSupport.h"
#include "SongFile.h"
#include "SyncData.h"
#include "app/Demo.h"
#include "sync/SyncManager.h"
#include "script/Params.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"
#include "base/Log.h"

namespace {

using namespace synth;

bool derive(const std::string& extra, SyncData& sync, std::string& error) {
  Song song;
  if (!parseSong(std::string(musictest::kSmallSong) + extra, song, error)) return false;
  return deriveSync(song, expandNotes(song), sync, error);
}

struct T {
  int time, length;
  float power;
};

TEST(SyncDerivation, TriggerListsFollowTheirSources) {
  // The small song: kicks on every beat of four bars (full on beats 1 and 3,
  // half on 2 and 4), a pad chord at 2000 ms (held to 4000) and another at
  // 4000 ms (held to 5000), sections a at 0, b at 4000 and c at 6000.
  const struct {
    const char* rule;
    std::vector<T> expected;
  } cases[] = {
      {"trigger l kick length 300 power 1 velocity",
       {{0, 300, 1}, {500, 300, 0.5f}, {1000, 300, 1}, {1500, 300, 0.5f}, {2000, 300, 1}, {2500, 300, 0.5f},
        {3000, 300, 1}, {3500, 300, 0.5f}, {4000, 300, 1}, {4500, 300, 0.5f}, {5000, 300, 1}, {5500, 300, 0.5f},
        {6000, 300, 1}, {6500, 300, 0.5f}, {7000, 300, 1}, {7500, 300, 0.5f}}},
      // Section changes: every section start but the first.
      {"trigger l sections length 100", {{4000, 100, 1}, {6000, 100, 1}}},
      // A chord is one trigger; "nooverlap" ends it where the next begins.
      {"trigger l pad length 3000 nooverlap", {{2000, 2000, 1}, {4000, 3000, 1}}},
      {"trigger l pad.end length 100 power 0.4", {{4000, 100, 0.4f}, {5000, 100, 0.4f}}},
      {"trigger l kick length 100 in c", {{6000, 100, 1}, {6500, 100, 1}, {7000, 100, 1}, {7500, 100, 1}}},
      // A section change and a kick at the same moment merge.
      {"trigger l kick sections length 100 power 0.5 velocity in b",
       {{4000, 100, 0.5f}, {4500, 100, 0.25f}, {5000, 100, 0.5f}, {5500, 100, 0.25f}}},
      // Two rules for one list make one list.
      {"trigger l sections length 200\ntrigger l pad length 100", {{2000, 100, 1}, {4000, 200, 1}, {6000, 200, 1}}},
      {"trigger l kick length 800 nooverlap in a", {{0, 500, 1}, {500, 500, 1}, {1000, 500, 1}, {1500, 500, 1},
                                                     {2000, 500, 1}, {2500, 500, 1}, {3000, 500, 1}, {3500, 800, 1}}},
  };
  for (const auto& c : cases) {
    SyncData sync;
    std::string error;
    ASSERT_TRUE(derive(c.rule, sync, error)) << c.rule << ": " << error;
    ASSERT_EQ(sync.lists.size(), 1u) << c.rule;
    const std::vector<TriggerOut>& got = sync.lists[0].triggers;
    ASSERT_EQ(got.size(), c.expected.size()) << c.rule;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].time, c.expected[i].time) << c.rule << " #" << i;
      EXPECT_EQ(got[i].length, c.expected[i].length) << c.rule << " #" << i;
      EXPECT_FLOAT_EQ(got[i].power, c.expected[i].power) << c.rule << " #" << i;
    }
  }
}

TEST(SyncDerivation, EventsSpanTheirSectionOrPlay) {
  const struct {
    const char* rule;
    int time, length;
  } cases[] = {
      {"event e section b", 4000, 2000},
      {"event e section a start 1 length 2", 500, 1000},
      {"event e section c start 2", 7000, 1000},  // the last section ends with the song
      {"event e play chords", 2000, 4000},
      {"event e play beat start 4 length 0.5", 2000, 250},
  };
  for (const auto& c : cases) {
    SyncData sync;
    std::string error;
    ASSERT_TRUE(derive(c.rule, sync, error)) << c.rule << ": " << error;
    ASSERT_EQ(sync.events.size(), 1u);
    EXPECT_EQ(sync.events[0].time, c.time) << c.rule;
    EXPECT_EQ(sync.events[0].length, c.length) << c.rule;
  }
}

TEST(SyncDerivation, SilentMistakesAreRefused) {
  const struct {
    const char* rule;
    const char* message;
  } cases[] = {
      {"trigger l pad length 100 in c", "gets no trigger"},
      {"event e section c start 1 length 8", "ends after the music"},
  };
  for (const auto& c : cases) {
    SyncData sync;
    std::string error;
    EXPECT_FALSE(derive(c.rule, sync, error)) << c.rule;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.rule << " -> " << error;
  }
}

TEST(SyncDerivation, SettingsAndTimelineComeFromTheSong) {
  SyncData sync;
  std::string error;
  ASSERT_TRUE(derive("", sync, error)) << error;
  EXPECT_EQ(sync.song, "small.ogg");
  EXPECT_EQ(sync.endTime, 8000);
  EXPECT_EQ(sync.jumpTime, 4000);
  EXPECT_EQ(sync.beatName, "pulse");
  ASSERT_EQ(sync.timeline.size(), 2u);
  EXPECT_EQ(sync.timeline[0].scene, "first");
  EXPECT_EQ(sync.timeline[0].start, 0);
  EXPECT_EQ(sync.timeline[0].end, 4000);
  EXPECT_EQ(sync.timeline[1].start, 4000);
  EXPECT_EQ(sync.timeline[1].end, 8000);
  EXPECT_EQ(sync.timeline[1].priority, 2);
}

TEST(SyncDerivation, GridTimesRoundToTheNearestMillisecond) {
  // At 130 bpm a sixteenth is 115.38 ms and a bar 1846.15 ms.
  Song song;
  std::string error;
  ASSERT_TRUE(parseSong("tempo 130\nlength 2\ninstrument i\nosc sine\nend\npattern p i\n. x .*14\nend\n"
                        "section a 0\nsection b 1\nplay p 0 2\ntrigger t i length 50\n",
                        song, error))
      << error;
  SyncData sync;
  ASSERT_TRUE(deriveSync(song, expandNotes(song), sync, error)) << error;
  ASSERT_EQ(sync.lists[0].triggers.size(), 2u);
  EXPECT_EQ(sync.lists[0].triggers[0].time, 115);
  EXPECT_EQ(sync.lists[0].triggers[1].time, 1962);  // 17 × 115.385
  EXPECT_EQ(sync.endTime, 3692);                    // 162,831 samples, truncated to whole ms
  EXPECT_EQ(song.stepToSample(17), 86504);          // 17 × 5088.46
}

// ---- the generated text through the engine's script reader -----------------

class EngineReads : public musictest::EngineScriptTest {};

TEST_F(EngineReads, GeneratedBlocksLoadWithoutAnError) {
  SyncData sync;
  std::string error;
  ASSERT_TRUE(derive("trigger hb kick length 300 velocity\ntrigger cut sections length 100\n"
                     "event e section b start 1 length 2\n",
                     sync, error))
      << error;
  // The production's own settings are the author's: the generated text
  // leaves developer mode and sound as they were, whichever way they are.
  const bool devModeBefore = system.devMode(), soundBefore = system.soundOn();
  read(formatSync(sync));
  EXPECT_EQ(log.str().find("parse error"), std::string::npos) << log.str();
  EXPECT_EQ(demo.endTime(), 8000);
  EXPECT_EQ(system.songName(), "small.ogg");
  EXPECT_EQ(system.jumpTime(), 4000);
  EXPECT_EQ(system.devMode(), devModeBefore);
  EXPECT_EQ(system.soundOn(), soundBefore);
  ASSERT_EQ(demo.timeline().size(), 2u);
  EXPECT_EQ(demo.timeline()[1]->sceneName, "second");

  auto& sm = democore::SyncManager::instance();
  const democore::TriggerList& hb = sm.getTriggerList("hb");
  ASSERT_EQ(hb.count(), 16);
  EXPECT_FLOAT_EQ(hb.value(500), 0.5f);  // the power survives the round trip
  EXPECT_FLOAT_EQ(hb.value(1000), 1.0f);
  EXPECT_EQ(sm.getTriggerList("cut").passedCount(6000), 2);
  EXPECT_FLOAT_EQ(sm.getEvent("e").progress(5000), 0.5f);
  ASSERT_NE(sm.getBeat("pulse"), nullptr);
  EXPECT_FLOAT_EQ(sm.getBeat("pulse")->bpm, 120.0f);
  EXPECT_EQ(log.str().find("Cannot find"), std::string::npos) << log.str();
}

}  // namespace

#endif  // LH_HAVE_SYNTH
