#include "gui/MusicView.h"

#include <algorithm>
#include <cmath>

namespace demogui {

int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

namespace {

int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Samples copied per read while a column is computed; a column wider than
// this (a very coarse zoom) is read in several steps.
constexpr int kReadChunk = 1 << 16;

}  // namespace

FrameSpan columnFrames(int64_t column, int msPerPixel, int sampleRate) {
  // Frame f starts at f * 1000 / sampleRate ms: the column holds the frames
  // that start inside [column * ms, (column + 1) * ms).
  const int64_t start = column * msPerPixel * sampleRate;
  const int64_t end = (column + 1) * msPerPixel * sampleRate;
  FrameSpan span{ceilDiv(start, 1000), ceilDiv(end, 1000)};
  if (span.last <= span.first) {
    span.first = floorDiv(start, 1000);
    span.last = span.first + 1;
  }
  return span;
}

WaveColumn columnRange(const float* samples, int64_t count, FrameSpan span) {
  WaveColumn column;
  const int64_t first = std::max<int64_t>(span.first, 0);
  const int64_t last = std::min<int64_t>(span.last, count);
  for (int64_t i = first; i < last; ++i) {
    const float s = samples[i];
    if (column.empty) {
      column.low = column.high = s;
      column.empty = false;
    } else {
      column.low = std::min(column.low, s);
      column.high = std::max(column.high, s);
    }
  }
  return column;
}

void WaveformCache::clear() {
  held_.clear();
  musicId_ = 0;
  sampleRate_ = 0;
  frames_ = 0;
  msPerPixel_ = 0;
}

void WaveformCache::columns(const GuiMusic& music, int msPerPixel, int64_t firstColumn, int count,
                            const Reader& read, std::vector<WaveColumn>& out) {
  out.assign(static_cast<size_t>(std::max(count, 0)), WaveColumn());
  if (music.id == 0 || music.sampleRate <= 0 || msPerPixel <= 0 || count <= 0) return;
  if (music.id != musicId_ || music.sampleRate != sampleRate_ || music.frames != frames_ ||
      msPerPixel != msPerPixel_) {
    // Other music or another zoom: no column held so far is right any more.
    held_.clear();
    musicId_ = music.id;
    sampleRate_ = music.sampleRate;
    frames_ = music.frames;
    msPerPixel_ = msPerPixel;
  }
  for (int i = 0; i < count; ++i) {
    const int64_t column = firstColumn + i;
    const auto found = held_.find(column);
    if (found != held_.end()) {
      out[static_cast<size_t>(i)] = found->second;
      continue;
    }
    bool complete = true;
    const WaveColumn computed = compute(music, column, read, complete);
    out[static_cast<size_t>(i)] = computed;
    if (complete) held_.emplace(column, computed);
  }
  prune(firstColumn, firstColumn + count);
}

WaveColumn WaveformCache::compute(const GuiMusic& music, int64_t column, const Reader& read, bool& complete) {
  const FrameSpan span = columnFrames(column, msPerPixel_, sampleRate_);
  int64_t first = std::max<int64_t>(span.first, 0);
  int64_t last = std::min<int64_t>(span.last, music.frames);
  if (last > music.decoded) {
    // The decode has not got this far: show what is there, read it again
    // later.
    complete = false;
    last = music.decoded;
  }
  WaveColumn result;
  while (first < last) {
    const int n = static_cast<int>(std::min<int64_t>(last - first, kReadChunk));
    buffer_.resize(static_cast<size_t>(n));
    read(first, n, buffer_.data());
    const WaveColumn part = columnRange(buffer_.data(), n, FrameSpan{0, n});
    if (result.empty) {
      result = part;
    } else {
      result.low = std::min(result.low, part.low);
      result.high = std::max(result.high, part.high);
    }
    first += n;
  }
  return result;
}

void WaveformCache::prune(int64_t first, int64_t last) {
  const int64_t shown = std::max<int64_t>(last - first, 1);
  if (static_cast<int64_t>(held_.size()) <= 4 * shown + 1024) return;
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->first < first - shown || it->first >= last + shown) {
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<GridLine> beatGrid(float bpm, int beatsPerBar, int64_t from, int64_t to, double minSpacingMs) {
  std::vector<GridLine> lines;
  if (!(bpm > 0.0f) || !std::isfinite(bpm) || to < from) return lines;
  if (beatsPerBar < 1) beatsPerBar = 4;
  const double period = 60000.0 / static_cast<double>(bpm);
  if (period * beatsPerBar < minSpacingMs) return lines;
  const int step = period < minSpacingMs ? beatsPerBar : 1;
  // Beats before time 0 do not exist: the grid starts there.
  const double firstBeat = std::max(0.0, std::ceil(static_cast<double>(from) / period));
  const double lastBeat = std::floor(static_cast<double>(to) / period);
  if (lastBeat < firstBeat) return lines;
  // However small the spacing asked for, a grid never has more lines than
  // this (a bpm far beyond music would otherwise fill the memory).
  constexpr double kMostLines = 100000.0;
  if ((lastBeat - firstBeat) / step > kMostLines) return lines;
  int64_t k = static_cast<int64_t>(firstBeat);
  if (step > 1) k = ceilDiv(k, step) * step;
  for (; static_cast<double>(k) <= lastBeat; k += step) {
    GridLine line;
    line.time = std::llround(static_cast<double>(k) * period);
    line.bar = k % beatsPerBar == 0;
    if (line.bar) line.barNumber = static_cast<int>(k / beatsPerBar) + 1;
    lines.push_back(line);
  }
  return lines;
}

std::string fitLabel(const std::string& text, float width,
                     const std::function<float(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  const std::string dots = "...";
  if (measure(dots) > width) return std::string();
  // The widths of the starts grow with their length: find the longest one
  // that fits with the dots.
  size_t fits = 0;
  size_t tooLong = text.size();
  while (tooLong - fits > 1) {
    const size_t mid = fits + (tooLong - fits) / 2;
    if (measure(text.substr(0, mid) + dots) <= width) {
      fits = mid;
    } else {
      tooLong = mid;
    }
  }
  // Never end inside a multi-byte character.
  while (fits > 0 && (static_cast<unsigned char>(text[fits]) & 0xC0) == 0x80) --fits;
  return text.substr(0, fits) + dots;
}

LaneLayout layoutLanes(const std::vector<std::string>& names, int top, int bottom, int minHeight, int maxHeight,
                       int first, float labelWidth, const std::function<float(const std::string&)>& measure) {
  LaneLayout layout;
  const int n = static_cast<int>(names.size());
  minHeight = std::max(minHeight, 1);
  maxHeight = std::max(maxHeight, minHeight);
  const int space = bottom - top;
  if (n == 0 || space < minHeight) {
    layout.hidden = n;
    return layout;
  }
  const int height = std::clamp(space / n, minHeight, maxHeight);
  const int fit = space / height;
  layout.first = n <= fit ? 0 : std::clamp(first, 0, n - fit);
  const int shown = std::min(n - layout.first, fit);
  layout.hidden = n - shown;
  for (int i = 0; i < shown; ++i) {
    Lane lane;
    lane.index = layout.first + i;
    lane.top = top + i * height;
    lane.height = height;
    lane.label = fitLabel(names[static_cast<size_t>(lane.index)], labelWidth, measure);
    layout.lanes.push_back(lane);
  }
  return layout;
}

}  // namespace demogui
