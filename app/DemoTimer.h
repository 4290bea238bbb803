#pragma once
// The demo clock: milliseconds of demo time on the system timer, pulled back
// to the music's play-head whenever the two drift more than 30 ms apart.
//
// The pull-back is skipped in the last 40 ms of the music and after its end,
// where the music reports no position, and when no music is loaded (length 0).

#include <cstdint>

class DemoTimer {
 public:
  // Starts the clock at demo time 0.
  void start();
  void stop() {}
  // Advances the clock to the system time and resynchronises it with the
  // music position (both in ms). Returns true when it pulled the time back.
  bool update(int musicPosition, int musicLength);
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  void seekRelative(int ms);
  void seek(int ms);
  int time() const { return time_; }

 private:
  bool paused_ = false;
  int start_ = 0;
  int last_ = 0;
  int time_ = 0;
};

// Frames per second measured against demo time: recomputed once more than a
// second of demo time has gone by, so a paused clock keeps the last value.
class FpsCounter {
 public:
  void reset();
  void update(int demoTime);
  float fps() const { return fps_; }

 private:
  int frames_ = 0;
  int lastTime_ = 0;
  int elapsed_ = 0;
  float fps_ = 0.0f;
};
