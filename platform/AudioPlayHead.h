#pragma once
// The play-head: what the listener hears now, as a clock that moves smoothly
// and never backwards.
//
// The mixer reports a source's offset only once per mixing period (tens of
// milliseconds), and it mixes ahead of what the speaker plays by the device
// latency. Offset minus latency is therefore a position the listener has
// certainly reached, but it stands still between updates and then jumps. A
// demo clock pulled back to that staircase every time it drifts would
// stutter, so the play-head runs on a monotonic clock of its own and is only
// steered by the mixer: it must stay between that lower bound and the lower
// bound plus `slack` (one mixing period and some scheduling jitter). Small
// departures are corrected by running a little faster or slower; a large
// lead (the device stalled) holds it still, a large lag (it fell far behind)
// moves it straight to the lower bound.
//
// Pure arithmetic on seconds: the voice feeds it, tests drive it directly.

namespace audio {

class PlayHead {
 public:
  explicit PlayHead(double slack = 0.035) : slack_(slack) {}

  void setSlack(double slack) { slack_ = slack; }
  double slack() const { return slack_; }

  // Puts the play-head at `position` at time `now` (start, seek, resume).
  void reset(double position, double now);

  // Advances to `now`, steered by the lower bound `lower` (offset minus
  // latency, seconds). Returns the new position; never less than before.
  double update(double lower, double now);

  // Advances to `now` at real time, with nothing to steer by (the mixer is
  // done and the device plays out what it holds).
  double advance(double now);

  double position() const { return position_; }

 private:
  double slack_;
  double position_ = 0.0;
  double lastNow_ = 0.0;
};

}  // namespace audio
