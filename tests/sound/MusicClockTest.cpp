// DemoSystem's music: the demo clock driven by a really playing stream on
// the null audio device, the audible flag fixed at load, mute, and the
// silent runs without music.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SoundFixtures.h"
#include "app/Sound.h"
#include "app/DemoSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class MusicClockTest : public ::testing::Test {
 protected:
  void SetUp() override { DemoSystem::instance().reset(); }
  void TearDown() override { DemoSystem::instance().reset(); }

  std::string tone(double seconds, FixtureFormat format = FixtureFormat::OggVorbis) {
    const std::filesystem::path path = dir_.path() / (format == FixtureFormat::OggVorbis ? "song.ogg" : "song.wav");
    EXPECT_TRUE(writeTone(path, format, seconds));
    return path.string();
  }

  TempFolder dir_{"lh-sound"};
};

struct ClockRun {
  // Pull-backs the device's own timing does not explain: the clock and the
  // music parted by themselves.
  int pullBacks = 0;
  // Pull-backs while the device ran late or caught up (its mixer lost the
  // processor on a busy machine): the clock follows the music, as it must.
  int lateDevice = 0;
  int worstGap = 0;       // largest |clock - play-head| after an update
  double deviceMs = 0.0;  // sound the device mixed during the run
  // When the last update began and ended, on the wall clock.
  Clock::time_point lastUpdateBegan;
  Clock::time_point lastUpdateEnded;
};

// How far the play-head may be from the device's clock: it runs smoothly
// between the mixer's updates, up to its slack ahead of them, and after a
// stall of the mixer it catches up gradually from up to 100 ms behind.
constexpr double kHeardSlack = 150.0;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the frame loop's clock update every `frameMs` (about 60 frames a
// second by default) until the device has mixed `ms` of sound. `midway` is
// called once, half-way through.
//
// The clock runs on the system timer and is pulled to the play-head when
// the two part by more than 30 ms; the play-head runs on the device's
// mixer. Between two pull-backs their gap changes by exactly as much as the
// device's lag behind the system timer does, so a pull-back is the clock's
// fault only when that lag stayed put. The lag is read at each update
// against the device clock, before and after it.
template <typename Midway>
ClockRun runFrames(int ms, Midway midway, int frameMs = 16) {
  DemoSystem& system = DemoSystem::instance();
  ClockRun run;
  const Clock::time_point wallStart = Clock::now();
  const double deviceStart = deviceClockMs();
  EXPECT_GE(deviceStart, 0.0) << "the device has no clock";
  const auto lag = [&] {
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
    return wall - (deviceClockMs() - deviceStart);
  };
  double lagAtPull = lag();
  bool done = false;
  while (deviceClockMs() - deviceStart < ms && Clock::now() - wallStart < std::chrono::seconds(60)) {
    if (!done && deviceClockMs() - deviceStart >= ms / 2) {
      midway();
      done = true;
    }
    const double before = lag();
    run.lastUpdateBegan = Clock::now();
    const bool pulled = system.updateClock();
    run.lastUpdateEnded = Clock::now();
    const double after = lag();
    if (pulled) {
      const bool deviceMoved = std::abs(before - lagAtPull) > 15.0 || std::abs(after - lagAtPull) > 15.0;
      ++(deviceMoved ? run.lateDevice : run.pullBacks);
      lagAtPull = after;
    }
    run.worstGap = std::max(run.worstGap, std::abs(system.timer().time() - system.musicPosition()));
    sleepMs(frameMs);
  }
  run.deviceMs = deviceClockMs() - deviceStart;
  return run;
}

TEST_F(MusicClockTest, TheClockFollowsThePlayingMusicWithoutStuttering) {
  struct Case {
    const char* name;
    int seek;  // seekRelative half-way through; 0: none
  } cases[] = {{"playing on", 0}, {"seek forward", 4000}, {"seek backward", -700}};
  const std::string song = tone(10.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoSystem& system = DemoSystem::instance();
    system.reset();
    system.loadMusic(song);
    EXPECT_EQ(system.musicLength(), 10000);
    system.startMusic();
    const ClockRun run = runFrames(2000, [&] { system.seekRelative(c.seek); });
    EXPECT_LE(run.pullBacks, 1) << run.lateDevice << " more while the device was late";
    EXPECT_LE(run.worstGap, 30) << "clock and play-head apart";
    // Where the music is after two seconds of sound, the clock is too.
    EXPECT_NEAR(system.timer().time(), run.deviceMs + c.seek, kHeardSlack) << "the clock after two seconds";
  }
}

TEST_F(MusicClockTest, PausingStopsClockAndMusicTogether) {
  DemoSystem& system = DemoSystem::instance();
  system.loadMusic(tone(5.0));
  system.startMusic();
  runFrames(400, [] {});
  system.setPaused(true);
  const int time = system.timer().time();
  const int position = system.musicPosition();
  runFrames(300, [] {});
  EXPECT_EQ(system.timer().time(), time);
  EXPECT_EQ(system.musicPosition(), position);
  system.setPaused(false);
  const ClockRun run = runFrames(400, [] {});
  EXPECT_EQ(run.pullBacks, 0) << "pull-backs after resuming (" << run.lateDevice << " more while the device was late)";
  EXPECT_NEAR(system.timer().time(), time + run.deviceMs, kHeardSlack) << "the clock 400 ms of sound after resuming";
}

TEST_F(MusicClockTest, TheClockRunsOnPastTheEndOfTheMusic) {
  DemoSystem& system = DemoSystem::instance();
  system.loadMusic(tone(1.0, FixtureFormat::Wav16));
  system.startMusic();
  // The device plays the last tens of milliseconds after the mixer is done
  // with them; the play-head must not drop to 0 while the clock may still
  // be pulled to it. Frames come fast so that one falls into that moment.
  const ClockRun run = runFrames(1600, [] {}, 2);
  EXPECT_EQ(run.pullBacks, 0);
  EXPECT_GT(system.timer().time(), 1400);
  EXPECT_EQ(system.musicPosition(), 0);
  EXPECT_FALSE(system.music()->hasChannel());
}

TEST_F(MusicClockTest, JumpTimeAndSeeksPastTheEnds) {
  DemoSystem& system = DemoSystem::instance();
  system.loadMusic(tone(6.0, FixtureFormat::Wav16));
  system.startMusic();
  system.setJumpTime(4000);
  system.jumpToJumpTime();
  EXPECT_EQ(system.timer().time(), 4000);
  EXPECT_NEAR(system.musicPosition(), 4000, 20);

  system.seekRelative(-10000);  // before the start: both go to 0
  EXPECT_EQ(system.timer().time(), 0);
  EXPECT_NEAR(system.musicPosition(), 0, 20);

  system.seekRelative(20000);  // past the end: only the clock moves
  EXPECT_EQ(system.timer().time(), 20000);
  EXPECT_LT(system.musicPosition(), 100);
  sleepMs(50);
  EXPECT_FALSE(system.updateClock());  // beyond the music: no pull-back
  EXPECT_GE(system.timer().time(), 20040);
}

TEST_F(MusicClockTest, TheAudibleFlagIsFixedWhenTheMusicLoads) {
  struct Case {
    bool soundOn;
    bool soundAllowed;
    float volume;         // after loadMusic
    float volumeMuted;    // after one S press
    float volumeUnmuted;  // after the second
  } cases[] = {
      {true, true, 1.0f, 0.0f, 1.0f},
      {false, true, 0.0f, 0.0f, 0.0f},
      {true, false, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "soundOn " << c.soundOn << " soundAllowed " << c.soundAllowed);
    DemoSystem& system = DemoSystem::instance();
    system.reset();
    system.setSoundAllowed(c.soundAllowed);
    system.setSoundOn(c.soundOn);
    system.loadMusic(tone(1.0, FixtureFormat::Wav16));
    EXPECT_TRUE(system.unmuted());
    EXPECT_EQ(system.music()->volume(), c.volume);
    system.toggleMute();
    EXPECT_FALSE(system.unmuted());
    EXPECT_EQ(system.music()->volume(), c.volumeMuted);
    system.toggleMute();
    EXPECT_EQ(system.music()->volume(), c.volumeUnmuted);
    // Turning sound on later does not make silent music audible.
    system.setSoundOn(true);
    EXPECT_EQ(system.music()->volume(), c.volume);
  }
}

TEST_F(MusicClockTest, WithoutPlayableMusicTheClockRunsOnTheSystemTimer) {
  struct Case {
    const char* name;
    const char* song;
    const char* line;
  } cases[] = {{"missing", "gone.ogg", "Cannot load sound stream "}, {"not music", "junk.ogg", "Cannot decode sound stream "}};
  writeFileBytes(dir_.path() / "junk.ogg", "OggS but not really a sound file at all");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoSystem& system = DemoSystem::instance();
    system.reset();
    CapturedLog log;
    const std::string path = (dir_.path() / c.song).string();
    system.loadMusic(path);
    EXPECT_NE(log.text().find(c.line + path + "\n"), std::string::npos) << log.text();
    EXPECT_EQ(system.musicLength(), 0);
    const Clock::time_point beforeStart = Clock::now();
    system.startMusic();
    const Clock::time_point afterStart = Clock::now();
    const ClockRun run = runFrames(500, [] {});
    EXPECT_EQ(run.pullBacks + run.lateDevice, 0);
    EXPECT_EQ(system.musicPosition(), 0);
    // The clock ran on the system timer: it shows the wall time between the
    // start and the last update (a millisecond either way for rounding).
    EXPECT_GE(system.timer().time(), msBetween(afterStart, run.lastUpdateBegan) - 2.0);
    EXPECT_LE(system.timer().time(), msBetween(beforeStart, run.lastUpdateEnded) + 2.0);
  }
}

TEST_F(MusicClockTest, ReleasingTheSoundAllowsLoadingAgain) {
  DemoSystem& system = DemoSystem::instance();
  system.loadMusic(tone(1.0, FixtureFormat::Wav16));
  system.releaseSound();
  EXPECT_EQ(system.music(), nullptr);
  EXPECT_EQ(system.musicPosition(), 0);
  EXPECT_EQ(system.musicLength(), 0);
  system.loadMusic(tone(2.0, FixtureFormat::Wav16));  // no second-instance error
  EXPECT_EQ(system.musicLength(), 2000);
}

}  // namespace
