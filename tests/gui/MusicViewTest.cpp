// The music window's arithmetic without a window: waveform columns and their
// cache, the time axis, the beat grid and the lanes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/MusicView.h"

namespace {

using namespace demogui;

constexpr double kPi = 3.14159265358979323846;

// A sine of `amplitude` with a period of `period` frames.
std::vector<float> sine(int frames, int period, float amplitude) {
  std::vector<float> out(static_cast<size_t>(frames));
  // Frame f gets amplitude * sin(2 pi f / period); with a period of 20 the crest is at frame 5 and
  // the trough at frame 15.
  for (int f = 0; f < frames; ++f) out[static_cast<size_t>(f)] = amplitude * static_cast<float>(std::sin(2 * kPi * f / period));
  return out;
}

// Music of our own: its samples, and how many frames are decoded.
struct FakeMusic {
  std::vector<float> samples;
  // Tells the cache about the music: an id, the rate and the length; decoded starts equal to
  // frames, so everything is available until a test lowers it.
  GuiMusic info;
  int64_t read = 0;  // samples handed out so far

  FakeMusic(std::vector<float> s, int rate, int id = 1) : samples(std::move(s)) {
    info.id = id;
    info.sampleRate = rate;
    info.frames = static_cast<int64_t>(samples.size());
    info.decoded = info.frames;
  }
  WaveformCache::Reader reader() {
    // The requested count is added to read whether or not the frames exist, so read counts samples
    // asked for; frames before 0 or at or past decoded come back as 0.
    return [this](int64_t first, int count, float* out) {
      read += count;
      for (int i = 0; i < count; ++i) {
        const int64_t f = first + i;
        out[i] = f >= 0 && f < info.decoded ? samples[static_cast<size_t>(f)] : 0.0f;
      }
    };
  }
};

// The lowest and highest sample of the frames that start inside
// [column * ms, (column + 1) * ms), found by walking every frame.
WaveColumn expectedColumn(const std::vector<float>& samples, int rate, int ms, int64_t column) {
  WaveColumn out;
  for (size_t f = 0; f < samples.size(); ++f) {
    // A frame's start in ms: at 1000 frames a second frame 23 starts at 23 ms, so with 7 ms
    // columns it belongs to column 3.
    const double t = static_cast<double>(f) * 1000.0 / rate;
    // Half-open: a frame starting exactly at (column + 1) * ms belongs to the next column.
    if (t < static_cast<double>(column * ms) || t >= static_cast<double>((column + 1) * ms)) continue;
    // The first frame found sets both bounds; a column no frame starts in stays empty.
    if (out.empty) {
      out.low = out.high = samples[f];
      out.empty = false;
    } else {
      out.low = std::min(out.low, samples[f]);
      out.high = std::max(out.high, samples[f]);
    }
  }
  return out;
}

TEST(MusicWaveform, ColumnsHoldTheLowestAndHighestSampleTheyCover) {
  // One second at 1000 frames a second: a 50 Hz sine of amplitude 0.8, so a
  // period is 20 frames and its peaks fall on frames 5 and 15.
  FakeMusic music(sine(1000, 20, 0.8f), 1000);
  struct Case {
    int ms;
    int64_t first;
    int count;
  } cases[] = {
      {20, 0, 50},    // a period to the column
      {10, 0, 100},   // half a period: one peak each
      {7, 3, 40},     // columns that do not line up with periods
      {50, 0, 20},
      {1000, 0, 1},   // the whole music in one column
  };
  // A fresh cache for each case, so every case reads from the music and not from another zoom's
  // columns.
  for (const Case& c : cases) {
    WaveformCache cache;
    std::vector<WaveColumn> columns;
    cache.columns(music.info, c.ms, c.first, c.count, music.reader(), columns);
    ASSERT_EQ(columns.size(), static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      // Each column is checked against the frame-by-frame walk; with 7 ms from column 3 the first
      // one covers frames 21 to 27.
      const WaveColumn want = expectedColumn(music.samples, 1000, c.ms, c.first + i);
      const WaveColumn& got = columns[static_cast<size_t>(i)];
      ASSERT_EQ(got.empty, want.empty) << c.ms << " ms, column " << c.first + i;
      EXPECT_FLOAT_EQ(got.low, want.low) << c.ms << " ms, column " << c.first + i;
      EXPECT_FLOAT_EQ(got.high, want.high) << c.ms << " ms, column " << c.first + i;
    }
  }
  // A column of a whole period reaches the tone's amplitude both ways.
  WaveformCache cache;
  std::vector<WaveColumn> columns;
  // Column 10 at 20 ms covers frames 200 to 219, a whole period, so it holds the crest at 205 and
  // the trough at 215.
  cache.columns(music.info, 20, 10, 1, music.reader(), columns);
  EXPECT_NEAR(columns[0].high, 0.8f, 1e-5f);
  EXPECT_NEAR(columns[0].low, -0.8f, 1e-5f);
}

TEST(MusicWaveform, ColumnsAtTheEdgesOfTheMusic) {
  // Frames 0..9 at 1000 a second, each its own index / 10.
  std::vector<float> ramp;
  // Frame f holds f / 10, so a column's low and high name its first and last frame.
  for (int f = 0; f < 10; ++f) ramp.push_back(f / 10.0f);
  FakeMusic music(ramp, 1000);
  // 500 frames a second with 1 ms to the pixel: a column covers half a frame.
  FakeMusic slow(ramp, 500);
  // With ramp at 1000 a second, 2 ms column 0 is frames 0 and 1, giving 0.0 and 0.1; 4 ms column 2
  // spans frames 8 to 11, of which only 8 and 9 exist, giving 0.8 and 0.9; 2 ms column 5 starts at
  // frame 10, past the end.
  struct Case {
    const char* what;
    FakeMusic* music;
    int ms;
    int64_t column;
    bool empty;
    float low, high;
  } cases[] = {
      {"before the start", &music, 2, -1, true, 0, 0},
      {"far before the start", &music, 2, -1000, true, 0, 0},
      {"the first column", &music, 2, 0, false, 0.0f, 0.1f},
      {"reaching past the end", &music, 4, 2, false, 0.8f, 0.9f},
      {"right after the end", &music, 2, 5, true, 0, 0},
      {"far after the end", &music, 2, 100000, true, 0, 0},
      {"less than a frame, on its start", &slow, 1, 4, false, 0.2f, 0.2f},
      {"less than a frame, inside it", &slow, 1, 5, false, 0.2f, 0.2f},
      {"less than a frame, the last", &slow, 1, 19, false, 0.9f, 0.9f},
      {"less than a frame, after the end", &slow, 1, 20, true, 0, 0},
      {"less than a frame, before the start", &slow, 1, -1, true, 0, 0},
  };
  // In slow music frame f spans 2f and 2f + 1 ms, so 1 ms columns 4 and 5 both show frame 2's 0.2,
  // column 19 shows frame 9's 0.9 and column 20 is past the end.
  for (const Case& c : cases) {
    WaveformCache cache;
    std::vector<WaveColumn> columns;
    cache.columns(c.music->info, c.ms, c.column, 1, c.music->reader(), columns);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].empty, c.empty) << c.what;
    // The values of an empty column are not checked.
    if (c.empty || columns[0].empty) continue;
    EXPECT_FLOAT_EQ(columns[0].low, c.low) << c.what;
    EXPECT_FLOAT_EQ(columns[0].high, c.high) << c.what;
  }
  // Without music nothing is read and every column is empty.
  FakeMusic none({}, 1000, 0);
  WaveformCache cache;
  std::vector<WaveColumn> columns;
  // Music with no frames: the test expects the reader never to be asked, so read stays 0.
  cache.columns(none.info, 20, 0, 10, none.reader(), columns);
  EXPECT_EQ(none.read, 0);
  for (const WaveColumn& column : columns) EXPECT_TRUE(column.empty);
}

TEST(MusicWaveform, ColumnsAreReadOncePerZoomAndMusic) {
  FakeMusic music(sine(10000, 40, 0.5f), 1000);
  WaveformCache cache;
  std::vector<WaveColumn> columns;
  // 100 columns of 10 ms at 1000 frames a second are 1000 frames, each read once.
  cache.columns(music.info, 10, 0, 100, music.reader(), columns);
  EXPECT_EQ(music.read, 1000);

  // Scrolling by five columns reads only the five new ones, 5 x 10 = 50 frames; scrolling back
  // reads nothing because columns 0 to 4 are still held; 20 ms needs 100 x 20 = 2000 frames;
  // returning to 10 ms reads all 1000 again, so the earlier zoom's columns are gone.
  struct Step {
    const char* what;
    int ms;
    int64_t first;
    int64_t read;  // samples read by this step
  } steps[] = {
      {"the same columns again", 10, 0, 0},
      {"scrolled by five columns", 10, 5, 50},
      {"scrolled back", 10, 0, 0},
      {"another zoom", 20, 0, 2000},
      {"the first zoom again starts over", 10, 0, 1000},
  };
  for (const Step& s : steps) {
    // Reset each step so read counts only that step's samples.
    music.read = 0;
    cache.columns(music.info, s.ms, s.first, 100, music.reader(), columns);
    EXPECT_EQ(music.read, s.read) << s.what;
  }

  // Other music with the same length and rate is read again.
  FakeMusic other(sine(10000, 40, 0.25f), 1000, 2);
  // Same rate and length as before but a different id and samples, and the test expects all 1000
  // frames to be read again.
  cache.columns(other.info, 10, 0, 100, other.reader(), columns);
  EXPECT_EQ(other.read, 1000);
  // Column 1 covers frames 10 to 19; frame 10 is a quarter of the 40-frame period, the crest, so
  // high is the new amplitude 0.25.
  EXPECT_NEAR(columns[1].high, 0.25f, 1e-6f);  // frames 10..19: the first peak
}

TEST(MusicWaveform, ColumnsNotYetDecodedAreReadAgainLater) {
  FakeMusic music(sine(1000, 20, 0.5f), 1000);
  music.info.decoded = 105;  // columns of 10 frames: 10 whole, one half
  WaveformCache cache;
  std::vector<WaveColumn> columns;
  cache.columns(music.info, 10, 0, 20, music.reader(), columns);
  EXPECT_FALSE(columns[10].empty) << "the half-decoded column shows what is there";
  EXPECT_TRUE(columns[11].empty);
  EXPECT_EQ(cache.size(), 10u) << "only whole columns are kept";

  music.info.decoded = music.info.frames;
  music.read = 0;
  cache.columns(music.info, 10, 0, 20, music.reader(), columns);
  // Only columns 10 to 19, which were not kept, are read: 10 x 10 = 100 frames, including column
  // 10 that was half-filled before.
  EXPECT_EQ(music.read, 100) << "the ten columns decoded since";
  const WaveColumn want = expectedColumn(music.samples, 1000, 10, 11);
  EXPECT_FLOAT_EQ(columns[11].high, want.high);
}

TEST(MusicWaveform, ScrollingThroughALongPieceKeepsTheCacheBounded) {
  // A constant level at 1 ms a column and 1000 frames a second: one column for each frame.
  FakeMusic music(std::vector<float>(600000, 0.1f), 1000);
  WaveformCache cache;
  std::vector<WaveColumn> columns;
  // The view of 800 columns moves on 100 at a time through 600000 columns; the check allows at
  // most 5 x 800 + 1024 = 5024 of them to be held.
  for (int64_t first = 0; first < 600000; first += 100) cache.columns(music.info, 1, first, 800, music.reader(), columns);
  EXPECT_LE(cache.size(), 5u * 800 + 1024);
}

TEST(MusicTimeAxis, TimesAndPixelsMapBothWays) {
  TimeAxis axis;
  axis.msPerPixel = 20;
  axis.now = 1010;
  axis.nowX = 500;
  struct Case {
    int x;
    int64_t timeAt;
    int64_t column;
  } cases[] = {
      {500, 1010, 50}, {550, 2010, 100}, {450, 10, 0}, {449, -10, -1}, {0, -8990, -450}, {501, 1030, 51},
  };
  // With 20 ms to the pixel and time 1010 at x 500, x maps to 1010 + (x - 500) * 20, so x 0 gives
  // -8990; the column is time / 20 rounded down, so -10 is column -1 and -8990 is column -450.
  for (const Case& c : cases) {
    EXPECT_EQ(axis.timeAt(c.x), c.timeAt) << c.x;
    EXPECT_EQ(axis.columnAt(c.x), c.column) << c.x;
    // Mapping the time at x back to a pixel gives x again in every case.
    EXPECT_EQ(axis.xOf(axis.timeAt(c.x)), c.x) << c.x;
  }
  // A time is drawn in the column that holds it.
  struct Back {
    int64_t t;
    int64_t x;
  } backs[] = {{1000, 500}, {1019, 500}, {1020, 501}, {999, 499}, {0, 450}, {-1, 449}, {-20, 449}, {-21, 448}};
  for (const Back& b : backs) EXPECT_EQ(axis.xOf(b.t), b.x) << b.t;
}

TEST(MusicBeatGrid, BeatsFromTimeZeroWithStrongerBars) {
  // At 120 bpm a beat is 500 ms and every perBar-th beat counted from time 0 is a bar numbered
  // from 1, so at 4 a bar time 2000 is bar 2; at 90 bpm beats fall every 666.7 ms and round to 667
  // and 1333.
  struct Case {
    const char* what;
    float bpm;
    int perBar;
    int64_t from, to;
    double spacing;
    std::vector<int64_t> times;
    std::vector<int> bars;  // bar numbers, 0 for a beat
  } cases[] = {
      {"4 a bar", 120, 4, 0, 2500, 0, {0, 500, 1000, 1500, 2000, 2500}, {1, 0, 0, 0, 2, 0}},
      {"3 a bar", 120, 3, 0, 2000, 0, {0, 500, 1000, 1500, 2000}, {1, 0, 0, 2, 0}},
      {"no bar length counts 4", 120, 0, 0, 2000, 0, {0, 500, 1000, 1500, 2000}, {1, 0, 0, 0, 2}},
      {"a span inside", 120, 4, 1700, 4100, 0, {2000, 2500, 3000, 3500, 4000}, {2, 0, 0, 0, 3}},
      {"nothing before time 0", 120, 4, -3000, 600, 0, {0, 500}, {1, 0}},
      {"uneven beats round", 90, 4, 0, 2100, 0, {0, 667, 1333, 2000}, {1, 0, 0, 0}},
      {"beats too close: bars only", 120, 4, 0, 6000, 600, {0, 2000, 4000, 6000}, {1, 2, 3, 4}},
      {"bars too close: nothing", 120, 4, 0, 6000, 3000, {}, {}},
      {"no tempo", 0, 4, 0, 6000, 0, {}, {}},
      {"a negative tempo", -120, 4, 0, 6000, 0, {}, {}},
      {"a tempo beyond music", 1e30f, 4, 0, 6000, 4, {}, {}},
      {"an empty span", 120, 4, 1000, 900, 0, {}, {}},
  };
  for (const Case& c : cases) {
    // The last argument acts as a least spacing in ms in these cases: 600 is more than a 500 ms
    // beat, so only bars 2000 ms apart remain, and 3000 is more than a bar, so nothing does.
    const std::vector<GridLine> grid = beatGrid(c.bpm, c.perBar, c.from, c.to, c.spacing);
    std::vector<int64_t> times;
    std::vector<int> bars;
    for (const GridLine& line : grid) {
      times.push_back(line.time);
      bars.push_back(line.bar ? line.barNumber : 0);
      // bar and a positive barNumber go together on every line.
      EXPECT_EQ(line.bar, line.barNumber > 0) << c.what;
    }
    EXPECT_EQ(times, c.times) << c.what;
    EXPECT_EQ(bars, c.bars) << c.what;
  }
  // A NaN tempo, like zero or a negative one, gives no lines.
  EXPECT_TRUE(beatGrid(std::nanf(""), 4, 0, 6000, 0).empty());
}

// 6 pixels a character, as the recording painter measures.
float sixPerChar(const std::string& text) { return 6.0f * static_cast<float>(text.size()); }

TEST(MusicLanes, LabelsAreCutToTheNameColumn) {
  // At 6 a byte "heartbeat" needs 54, so in 53 it keeps the 5 letters that leave room for "...", 5
  // x 6 + 18 = 48; "abcd" in 18 keeps only the dots, and below 18 not even those.
  struct Case {
    std::string text;
    float width;
    std::string label;
  } cases[] = {
      {"heartbeat", 60, "heartbeat"},
      {"heartbeat", 54, "heartbeat"},
      {"heartbeat", 53, "heart..."},
      {"lumenhavenparticles2", 60, "lumenha..."},
      {"abc", 18, "abc"},
      {"abcd", 18, "..."},
      {"abcd", 17, ""},
      {"", 0, ""},
      // "ä" is two bytes: the cut falls before it, never inside it.
      {"k\xC3\xA4rki", 35, "k..."},
  };
  for (const Case& c : cases) {
    const std::string label = fitLabel(c.text, c.width, sixPerChar);
    EXPECT_EQ(label, c.label) << c.text << " in " << c.width;
    // Every label, cut or not, fits the width it was given.
    EXPECT_LE(sixPerChar(label), c.width) << c.text;
  }
}

TEST(MusicLanes, LanesNeverOverlapWhateverTheNames) {
  auto many = [](int n, const std::string& stem) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(stem + std::to_string(i));
    return out;
  };
  const std::string longName(400, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int top, bottom, first;
  } cases[] = {
      {"none", {}, 100, 500, 0},
      {"one", {"grouplogo"}, 100, 500, 0},
      {"the shipped sync data", many(16, "lane"), 100, 500, 0},
      {"more than fit", many(200, "event"), 100, 500, 0},
      {"more than fit, scrolled", many(200, "event"), 100, 500, 150},
      {"scrolled past the end", many(200, "event"), 100, 500, 100000},
      {"scrolled before the start", many(200, "event"), 100, 500, -7},
      {"long names", {longName, longName + "2", "short"}, 100, 500, 0},
      {"the same name twice", {"fadein", "fadein"}, 100, 500, 0},
      {"no room for one lane", many(3, "e"), 100, 110, 0},
      {"no room at all", many(3, "e"), 100, 90, 0},
  };
  // The usual area is 500 - 100 = 400 pixels, room for 400 / 15 = 26 lanes at the least height, so
  // 200 names must hide some.
  const int minHeight = 15;
  const int maxHeight = 36;
  const float labelWidth = 128.0f;
  for (const Case& c : cases) {
    const LaneLayout layout = layoutLanes(c.names, c.top, c.bottom, minHeight, maxHeight, c.first, labelWidth, sixPerChar);
    const int n = static_cast<int>(c.names.size());
    // Every name is either laid out or counted as hidden.
    EXPECT_EQ(static_cast<int>(layout.lanes.size()) + layout.hidden, n) << c.what;
    // Everything must show when n lanes of the least height fit: 16 x 15 = 240, within 400.
    if (n * minHeight <= c.bottom - c.top) {
      EXPECT_EQ(layout.hidden, 0) << c.what << ": everything fits";
    }
    // A list with room for one lane of the least height shows at least one; the 10-pixel case
    // falls outside this check.
    if (n > 0 && c.bottom - c.top >= minHeight) {
      EXPECT_FALSE(layout.lanes.empty()) << c.what;
    }
    for (size_t i = 0; i < layout.lanes.size(); ++i) {
      const Lane& lane = layout.lanes[i];
      // Shown lanes are consecutive names starting at layout.first.
      EXPECT_EQ(lane.index, layout.first + static_cast<int>(i)) << c.what;
      EXPECT_GE(lane.height, minHeight) << c.what;
      EXPECT_LE(lane.height, maxHeight) << c.what;
      EXPECT_GE(lane.top, c.top) << c.what;
      EXPECT_LE(lane.top + lane.height, c.bottom) << c.what << ", lane " << i;
      if (i > 0) {
        const Lane& above = layout.lanes[i - 1];
        EXPECT_LE(above.top + above.height, lane.top) << c.what << ", lane " << i;
      }
      // Labels fit the 128-pixel name column and none is empty, not even a 400-character name.
      EXPECT_LE(sixPerChar(lane.label), labelWidth) << c.what << ", lane " << i;
      EXPECT_FALSE(lane.label.empty()) << c.what << ", lane " << i;
    }
    // Scrolled from `first` on, but never so far that room is left unused
    // below the last lane.
    const int shown = static_cast<int>(layout.lanes.size());
    if (shown > 0) {
      // With 200 names and 26 shown, a first of 150 or 100000 clamps to 174 and -7 clamps to 0.
      EXPECT_EQ(layout.first, std::clamp(c.first, 0, n - shown)) << c.what;
    }
  }
}

}  // namespace
