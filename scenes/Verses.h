#pragma once
// The verse lines of Mordvale: three blocks of scripture, each a few verse
// lines and a reference line, written over the picture at fixed moments of
// the music. Every line has its own place on the screen (window pixels) and
// its own window of demo time, over which it fades in and out on a half sine.

#include <string>
#include <vector>

namespace scenes {

struct VerseLine {
  int x = 0;
  int y = 0;
  std::string text;
  int shownFrom = 0;   // ms, first moment it is drawn
  int shownUntil = 0;  // ms, last moment it is drawn
};

// All lines, in drawing order: block by block, the reference line last.
const std::vector<VerseLine>& verseLines();

// The line's alpha at demo time t: sin(pi (t - from) / (until - from))
// inside [from, until], both ends included; -1 when it is not drawn at all:
// outside its window, or once the world has begun to break up.
float verseAlpha(const VerseLine& line, int time, bool breakupStarted);

}  // namespace scenes
