#pragma once
// A real OpenGL window for tests that draw (run under xvfb-run): opened
// through DemoSystem as the program would, windowed, without multisampling
// or sound. Also a guard that sends the log nowhere, for start-up and
// shutdown lines a test does not look at.

#include <sstream>

// Resets DemoSystem and opens a window of this size with OpenGL; false when
// there is no display to open it on. Its log lines go wherever the log goes.
bool openTestWindow(int width, int height);

// Sends the log into a private buffer while the object lives.
class QuietLog {
 public:
  QuietLog();
  ~QuietLog();
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  std::ostringstream quiet_;
};
