#pragma once
// The arithmetic of the music window, kept apart from its drawing so it can
// be checked without a window or a painter:
//
//  - TimeAxis: demo time <-> pixel columns. A column is msPerPixel wide and
//    columns are counted from time 0, so a column keeps its index while the
//    view scrolls with the time.
//  - WaveformCache: the minimum and maximum of the music's samples in each
//    column, computed once per zoom level and column and then kept.
//  - beatGrid: the beat and bar lines of a tempo over a span of time.
//  - layoutLanes / fitLabel: one lane per name, stacked without overlap,
//    each label cut to the name column.
//
// What it does NOT do: draw, read the input or ask the host (the window
// hands everything in).

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/GuiHost.h"

namespace demogui {

// a / b rounded towards minus infinity (b > 0).
int64_t floorDiv(int64_t a, int64_t b);

struct TimeAxis {
  int msPerPixel = 20;
  int now = 0;   // the current demo time...
  int nowX = 0;  // ...is in the column drawn at this x

  // The column drawn at pixel x, and the pixel that draws time t's column.
  int64_t columnAt(int x) const { return floorDiv(now, msPerPixel) + (x - nowX); }
  int64_t xOf(int64_t t) const { return nowX + floorDiv(t, msPerPixel) - floorDiv(now, msPerPixel); }
  // The time under pixel x: the current time at nowX, msPerPixel more per
  // pixel to the right.
  int64_t timeAt(int x) const { return static_cast<int64_t>(now) + static_cast<int64_t>(x - nowX) * msPerPixel; }
};

// The frames [first, last) of music at `sampleRate` that column `column`
// covers at `msPerPixel`. A column shorter than one frame covers the frame
// its start falls in.
struct FrameSpan {
  int64_t first = 0;
  int64_t last = 0;
};
FrameSpan columnFrames(int64_t column, int msPerPixel, int sampleRate);

// The lowest and highest sample of a column; `empty` when it covers no
// frame of the music (before its start, after its end, no music).
struct WaveColumn {
  float low = 0.0f;
  float high = 0.0f;
  bool empty = true;
};
// Over samples[span.first, span.last), the span cut to [0, count).
WaveColumn columnRange(const float* samples, int64_t count, FrameSpan span);

class WaveformCache {
 public:
  // Reads `count` samples from frame `first` on (GuiHost::musicSamples).
  using Reader = std::function<void(int64_t first, int count, float* out)>;

  // The columns [firstColumn, firstColumn + count) of `music` at this zoom,
  // into out. Columns are read only once: a change of zoom or music starts
  // over. A column that reaches into frames not decoded yet shows what is
  // there and is read again next time.
  void columns(const GuiMusic& music, int msPerPixel, int64_t firstColumn, int count, const Reader& read,
               std::vector<WaveColumn>& out);
  void clear();
  // Columns held now.
  size_t size() const { return held_.size(); }

 private:
  WaveColumn compute(const GuiMusic& music, int64_t column, const Reader& read, bool& complete);
  // Forgets columns far outside [first, last) once many are held, so a long
  // run keeps a bounded cache.
  void prune(int64_t first, int64_t last);

  int musicId_ = 0;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  int msPerPixel_ = 0;
  std::unordered_map<int64_t, WaveColumn> held_;
  std::vector<float> buffer_;
};

// One line of the beat grid.
struct GridLine {
  int64_t time = 0;
  bool bar = false;
  int barNumber = 0;  // counted from 1; set on bar lines
};
// The beats of `bpm` beats a minute from time 0 on (as the sync manager
// counts them) that lie in [from, to]; every beatsPerBar-th, from beat 0, is
// a bar line (4 when beatsPerBar < 1). Beats closer than minSpacingMs are
// left out, keeping the bars; bars closer than that are left out too.
// Nothing for a bpm of 0 or less.
std::vector<GridLine> beatGrid(float bpm, int beatsPerBar, int64_t from, int64_t to, double minSpacingMs);

// The text if it measures at most `width`, else its longest start that fits
// with "..." after it, else nothing. Multi-byte characters are not cut.
std::string fitLabel(const std::string& text, float width, const std::function<float(const std::string&)>& measure);

struct Lane {
  int index = 0;  // into the names
  int top = 0;
  int height = 0;
  std::string label;
};
struct LaneLayout {
  std::vector<Lane> lanes;  // the lanes that fit, top to bottom
  int first = 0;            // index of the first lane shown
  int hidden = 0;           // lanes left out above and below
};
// One lane per name between `top` and `bottom`, as tall as the space allows
// from minHeight to maxHeight, one below the other. When they do not all
// fit, the lanes from `first` on are shown (first is moved back so the last
// lane is shown when it could be) and the rest are left out. Labels are cut
// to labelWidth.
LaneLayout layoutLanes(const std::vector<std::string>& names, int top, int bottom, int minHeight, int maxHeight,
                       int first, float labelWidth, const std::function<float(const std::string&)>& measure);

}  // namespace demogui
