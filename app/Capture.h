#pragma once
// Offline capture: the frame loop renders frame k at demo time
// start + floor(k * 1000 / fps) instead of following the system timer and
// the music, and the picture of each frame is read back after the production
// has drawn it (before the GUI and the debug text) and written to a folder of
// PNG files or piped into ffmpeg for a video with the music.
//
// Use, from the frame loop:
//   preflight()                before the production opens its window
//   begin(demo)                after the production has started
//   preRoll(advance)           before the first pass: the updates before the
//                              first frame, without drawing
//   per pass: setFrameClock() at the clock step, keepRunning() at the end
//             test, grabFrame() right after the production's draw
//   end()                      after the loop; gives the exit status
//
// Nothing depends on how fast the machine is: the scenes see the same demo
// times, and so advance through the same fixed ticks, on every run. Nor does
// a frame depend on where the capture began: a capture from S first runs
// the updates a capture from 0 would have run up to S (its own frame grid
// continued back to the production's start), and the random generator is
// reseeded per tick and per draw, so frames of 3-6 s equal the same frames
// of a capture of 0-6 s. A resumed capture pre-rolls the same way up to its
// first missing frame.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/CaptureIO.h"
#include "app/CapturePlan.h"
#include "app/CommandLine.h"

class CaptureWriter;
class FrameSink;
namespace democore {
class Demo;
}

class Capture {
 public:
  explicit Capture(const CommandLine& options);
  ~Capture();

  // Checks that the output can be written and, for a video, that ffmpeg can
  // be found, so such failures end the run before anything loads.
  bool preflight(std::string& error);
  // Fixes the range from the production, checks the window and opens the
  // output. The music is paused: the capture clock replaces it.
  bool begin(democore::Demo& demo, std::string& error);

  // Calls advance(time) for every update before the first frame to render,
  // in order: the frames of the capture's grid from the production's start.
  void preRoll(const std::function<void(int)>& advance);

  void setFrameClock();
  // False after the last frame, after a failure of the output, when the
  // viewer holds Escape, or after SIGINT or SIGTERM.
  bool keepRunning();
  void grabFrame();
  // Finishes the output, prints the summary (or the reason of the failure)
  // on standard error and returns the exit status: 0 only for a complete
  // capture.
  int end();

  long frameCount() const { return frames_; }

  // --sharp: replaces the post-processing render targets, before they are
  // uploaded, with ones sized for an output of width x height.
  static void sizeTargetsForOutput(int width, int height);

  // Prints "lumenhaven: capture failed: <reason>" on standard error, logs
  // it and gives the exit status of a failed capture.
  static int refuse(const std::string& reason);

 private:
  void reportProgress(bool last);
  // The X display went away mid-capture: ends the capture as failed (its
  // output taken back, the reason said) and the process with it.
  static void endAfterDisplayLost();
  int fail(const std::string& reason);

  CommandLine options_;
  CaptureKind kind_;
  std::string ffmpeg_;
  int startMs_ = 0;
  int endMs_ = 0;
  int width_ = 0;
  int height_ = 0;
  long frames_ = 0;
  long next_ = 0;  // the frame the current pass renders
  long first_ = 0;  // the first frame this run renders (a resumed capture skips the complete ones)
  bool begun_ = false;
  bool cancelled_ = false;
  std::string readBackError_;  // set when a frame's picture did not come back
  bool displayLost_ = false;
  platform::StopSignals stopSignals_;
  platform::DisplayLossGuard displayLoss_;
  std::unique_ptr<FrameSink> sink_;
  std::unique_ptr<CaptureWriter> writer_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point lastProgress_;
  bool progressShown_ = false;
  double readBackSeconds_ = 0.0;
};
