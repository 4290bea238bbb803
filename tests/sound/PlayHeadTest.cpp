// The play-head against a simulated mixer: the mixer reports the audible
// position only at its updates (every `period`, a little late at times), so
// the reported lower bound is a staircase under the true position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/AudioPlayHead.h"

namespace {

struct Mixer {
  double period = 0.0232;  // seconds between updates
  double lateBy = 0.004;   // updates come up to this much late
  double rate = 1.0;       // device seconds per system second
  double latency = 0.047;  // reported before the first update

  // Time of update k: regular, with a repeatable lateness.
  double updateTime(int k) const { return k * period + lateBy * ((k * 7919) % 13) / 12.0; }
  // What the listener hears at system time t.
  double truth(double t) const { return t * rate; }
  // The lower bound reported at system time t: the truth as of the last
  // update, or less than zero before the first one.
  double lower(double t) const {
    int k = static_cast<int>(t / period) + 1;
    while (k >= 0 && updateTime(k) > t) --k;
    return k < 0 ? -latency : truth(updateTime(k));
  }
};

struct Trace {
  double maxError = 0.0;   // |play-head - truth| after the first 200 ms
  double minPosition = 0.0;
  bool monotonic = true;
  double minRatio = 1e9;   // smallest and largest advance / elapsed time
  double maxRatio = 0.0;   // between polls after the first 200 ms
};

Trace drive(const Mixer& mixer, double slack, double seconds, double framePeriod = 1.0 / 60.0) {
  audio::PlayHead head(slack);
  head.reset(0.0, 0.0);
  Trace run;
  double previous = 0.0;
  double previousTime = 0.0;
  for (int frame = 1; frame * framePeriod <= seconds; ++frame) {
    // Frames come a little irregularly too.
    const double t = frame * framePeriod + 0.003 * ((frame * 31) % 5) / 4.0;
    const double p = head.update(mixer.lower(t), t);
    if (p < previous) run.monotonic = false;
    run.minPosition = std::min(run.minPosition, p);
    if (t > 0.2) {
      run.maxError = std::max(run.maxError, std::abs(p - mixer.truth(t)));
      const double ratio = (p - previous) / (t - previousTime);
      run.minRatio = std::min(run.minRatio, ratio);
      run.maxRatio = std::max(run.maxRatio, ratio);
    }
    previous = p;
    previousTime = t;
  }
  return run;
}

TEST(PlayHead, FollowsTheHeardPositionSmoothlyWhateverTheMixer) {
  struct Case {
    const char* name;
    Mixer mixer;
    double slack;
  } cases[] = {
      {"steady 23 ms updates", Mixer{}, 0.035},
      {"device clock 0.5% slow", Mixer{0.0232, 0.004, 0.995, 0.047}, 0.035},
      {"device clock 0.5% fast", Mixer{0.0232, 0.004, 1.005, 0.047}, 0.035},
      {"coarse 50 ms updates", Mixer{0.05, 0.008, 1.0, 0.1}, 0.062},
      {"updates up to 10 ms late", Mixer{0.0232, 0.010, 1.0, 0.047}, 0.035},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Trace run = drive(c.mixer, c.slack, 20.0);
    EXPECT_TRUE(run.monotonic);
    EXPECT_GE(run.minPosition, 0.0);
    // Never further from what is heard than one update (plus lateness).
    EXPECT_LE(run.maxError, c.slack);
    // No stutter: between two frames it moves at 0.75 to 1.25 times the
    // elapsed time, never stands still and never leaps.
    EXPECT_GE(run.minRatio, 0.75 - 1e-9);
    EXPECT_LE(run.maxRatio, 1.25 + 1e-9);
  }
}

TEST(PlayHead, RunsAtRealTimeWhenTheMixerIsSteady) {
  const Trace run = drive(Mixer{}, 0.035, 5.0);
  EXPECT_NEAR(run.minRatio, 1.0, 1e-9);
  EXPECT_NEAR(run.maxRatio, 1.0, 1e-9);
}

TEST(PlayHead, HoldsStillWhileTheMixerStallsAndNeverRunsBack) {
  audio::PlayHead head(0.035);
  head.reset(1.0, 0.0);
  double p = 0.0;
  // The mixer keeps reporting 1.0: the play-head runs on a little way past
  // what the mixer vouches for, then waits.
  for (int i = 1; i <= 60; ++i) {
    const double next = head.update(1.0, i * 0.01);
    EXPECT_GE(next, p);
    p = next;
  }
  EXPECT_LE(p, 1.0 + 0.035 + 0.05);
  EXPECT_EQ(head.update(1.0, 0.7), p);
  // The mixer comes back behind the play-head: it does not step back, it
  // goes on slowly until the mixer has caught up, then at full pace.
  const double held = p;
  const double slow = head.update(1.02, 0.71);
  EXPECT_GE(slow, held);
  EXPECT_LE(slow - held, 0.75 * 0.01 + 1e-9);
  double t = 0.71;
  for (int i = 0; i < 5; ++i) {
    const double before = head.position();
    t += 0.01;
    const double after = head.update(before, t);  // the mixer has caught up
    EXPECT_NEAR(after - before, 0.01, 1e-9);
  }
}

TEST(PlayHead, JumpsToTheMixerWhenFarBehind) {
  audio::PlayHead head(0.035);
  head.reset(0.0, 0.0);
  head.update(0.0, 0.016);
  // The mixer is suddenly half a second on (the device skipped ahead).
  EXPECT_NEAR(head.update(0.5, 0.032), 0.5, 1e-9);
}

TEST(PlayHead, ResetMovesItAnywhereAndItContinuesFromThere) {
  audio::PlayHead head(0.035);
  head.reset(10.0, 5.0);
  EXPECT_NEAR(head.update(9.99, 5.02), 10.02, 1e-9);
  head.reset(2.0, 6.0);  // a seek backwards
  EXPECT_NEAR(head.update(1.99, 6.016), 2.016, 1e-9);
}

TEST(PlayHead, PollsFarApartStillLandOnTheMixer) {
  audio::PlayHead head(0.035);
  head.reset(0.0, 0.0);
  EXPECT_NEAR(head.update(0.99, 1.0), 1.0, 1e-9);
  EXPECT_NEAR(head.update(3.49, 3.5), 3.5, 1e-9);
}

}  // namespace
