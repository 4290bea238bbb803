#include <gtest/gtest.h>

#include "support/FakeClock.h"
#include "sync/Timeline.h"
#include "app/DemoTimer.h"

namespace {

TEST(DemoTimer, ResyncsOnlyWhenDriftExceeds30Ms) {
  struct Case {
    int drift;
    bool pulledBack;
  } cases[] = {{31, true}, {30, false}, {-31, true}, {-30, false}, {0, false}};
  for (const Case& c : cases) {
    FakeClock clock;
    DemoTimer timer;
    timer.start();
    clock.now += 1000;
    // The music says 1000 - drift while the system timer says 1000.
    const bool pulled = timer.update(1000 - c.drift, 60000);
    EXPECT_EQ(pulled, c.pulledBack) << "drift " << c.drift;
    EXPECT_EQ(timer.time(), c.pulledBack ? 1000 - c.drift : 1000) << "drift " << c.drift;
  }
}

TEST(DemoTimer, NoResyncInTheLast40MsOrWithoutMusic) {
  FakeClock clock;
  DemoTimer timer;
  timer.start();
  clock.now += 9961;
  timer.update(9900, 10000);  // time 9961 > length - 40: left alone
  EXPECT_EQ(timer.time(), 9961);

  DemoTimer silent;
  silent.start();
  clock.now += 500;
  silent.update(0, 0);  // no music loaded
  EXPECT_EQ(silent.time(), 500);
}

TEST(DemoTimer, PausedClockStandsStillAndResumesWithoutAJump) {
  FakeClock clock;
  DemoTimer timer;
  timer.start();
  clock.now += 100;
  timer.update(0, 0);
  timer.setPaused(true);
  clock.now += 5000;
  timer.update(0, 0);
  EXPECT_EQ(timer.time(), 100);
  timer.setPaused(false);
  clock.now += 16;
  timer.update(0, 0);
  EXPECT_EQ(timer.time(), 116);
}

TEST(DemoTimer, SeeksClampAtZero) {
  FakeClock clock;
  DemoTimer timer;
  timer.start();
  timer.seekRelative(500);
  EXPECT_EQ(timer.time(), 500);
  timer.seekRelative(-1000);
  EXPECT_EQ(timer.time(), 0);
  timer.seek(-5);
  EXPECT_EQ(timer.time(), 0);
  timer.seek(1234);
  EXPECT_EQ(timer.time(), 1234);
}

// A start time near the top of demo time (--start 2147483647) stays there:
// it must not wrap round to a negative time, which reads as 0.
TEST(DemoTimer, TimeNearItsTopStaysThereInsteadOfWrapping) {
  struct Case {
    const char* what;
    int elapsedBefore;  // ms the clock ran before the seek
    int seek;
    int elapsedAfter;   // ms it runs after it
    int expected;
  } cases[] = {
      {"seek to the top after the clock ran", 16, 2147483647, 0, 2147483647},
      {"running on past the top", 0, 2147483000, 5000, 2147483647},
      {"seek just below the top", 5, 2147483640, 1, 2147483646},
      {"the whole range back", 0, -2147483647 - 1, 0, 0},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    DemoTimer timer;
    timer.start();
    clock.now += static_cast<uint32_t>(c.elapsedBefore);
    timer.update(0, 0);
    timer.seekRelative(c.seek);
    clock.now += static_cast<uint32_t>(c.elapsedAfter);
    timer.update(0, 0);
    EXPECT_EQ(timer.time(), c.expected) << c.what;
  }
  // A second of seeking back and forth, then a jump over the whole range:
  // more than a second of demo time has gone by, however long.
  FpsCounter fps;
  fps.update(0);
  fps.update(500);
  fps.update(0);
  fps.update(2147483647);
  EXPECT_GT(fps.fps(), 0.0f);
}

TEST(DemoTimer, SurvivesTheWrapOfThe32BitMillisecondCounter) {
  FakeClock clock;
  clock.now = 0xFFFFFFF0u;
  DemoTimer timer;
  timer.start();
  clock.now += 32;  // wraps past zero
  timer.update(0, 0);
  EXPECT_EQ(timer.time(), 32);
}

TEST(FpsCounter, ReportsOnlyAfterMoreThanOneSecondOfDemoTime) {
  FpsCounter fps;
  int t = 0;
  for (int frame = 0; frame < 50; ++frame) fps.update(t += 20);  // exactly 1000 ms
  EXPECT_EQ(fps.fps(), 0.0f);
  fps.update(t += 20);  // 1020 ms over 51 frames
  EXPECT_FLOAT_EQ(fps.fps(), 51.0f / 1020.0f * 1000.0f);
  // A paused clock adds no time: the value stays.
  for (int frame = 0; frame < 100; ++frame) fps.update(t);
  EXPECT_FLOAT_EQ(fps.fps(), 51.0f / 1020.0f * 1000.0f);
}

int ticksFor(democore::FixedStepTimer& timer, int time) {
  timer.update(time);
  int ticks = 0;
  while (timer.ready()) {
    timer.consume();
    ++ticks;
  }
  return ticks;
}

TEST(FixedStepTimer, EnteringAt10SecondsRuns29TicksAndKeeps10MsBack) {
  democore::FixedStepTimer timer(10, 30);
  EXPECT_EQ(ticksFor(timer, 10000), 29);
  EXPECT_EQ(timer.accumulated(), 10);
}

TEST(FixedStepTimer, TicksNeedStrictlyMoreThanOneStep) {
  democore::FixedStepTimer timer(10, 30);
  EXPECT_EQ(ticksFor(timer, 10), 0);   // exactly one step is kept back
  EXPECT_EQ(ticksFor(timer, 11), 1);
  EXPECT_EQ(ticksFor(timer, 27), 1);   // 17 accumulated: one tick, 7 left
  EXPECT_EQ(timer.accumulated(), 7);
}

TEST(FixedStepTimer, AccumulationIsCappedAt300MsInEitherDirection) {
  democore::FixedStepTimer timer(10, 30);
  ticksFor(timer, 5000);
  EXPECT_EQ(ticksFor(timer, 4000), 29);  // a jump back counts as elapsed time
  EXPECT_EQ(ticksFor(timer, 4016), 2);   // 16 + the 10 kept back: two ticks, 6 left
  EXPECT_EQ(timer.accumulated(), 6);
}

}  // namespace
