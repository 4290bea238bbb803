// The music view's waveform on a song of the shipped length (222 s, 44100
// frames a second) across a 1024-pixel window's time area (874 columns):
// working out every column at a new zoom level (once per zoom, so a wheel
// notch costs this much in one frame) and a frame of plain playing, where
// the view has moved on by a column or so and everything else is kept. The
// frame must stay far below a millisecond.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/MusicView.h"

namespace {

constexpr int kRate = 44100;
constexpr int kColumns = 874;

const std::vector<float>& song() {
  static const std::vector<float> samples = [] {
    std::vector<float> s(static_cast<size_t>(222) * kRate);
    for (size_t f = 0; f < s.size(); ++f) s[f] = 0.5f * static_cast<float>(std::sin(f * 0.0627));
    return s;
  }();
  return samples;
}

demogui::GuiMusic songInfo() {
  demogui::GuiMusic music;
  music.id = 1;
  music.sampleRate = kRate;
  music.frames = music.decoded = static_cast<int64_t>(song().size());
  return music;
}

void read(int64_t first, int count, float* out) {
  const std::vector<float>& s = song();
  for (int i = 0; i < count; ++i) {
    const int64_t f = first + i;
    out[i] = f >= 0 && f < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(f)] : 0.0f;
  }
}

// Every column of the view worked out afresh, at range(0) ms a pixel, with
// the view in the middle of the song.
void BM_WaveformNewZoom(benchmark::State& state) {
  const int ms = static_cast<int>(state.range(0));
  const demogui::GuiMusic music = songInfo();
  std::vector<demogui::WaveColumn> columns;
  const int64_t first = 111000 / ms - kColumns / 2;
  for (auto _ : state) {
    demogui::WaveformCache cache;
    cache.columns(music, ms, first, kColumns, read, columns);
    benchmark::DoNotOptimize(columns.data());
  }
}
BENCHMARK(BM_WaveformNewZoom)->Arg(1)->Arg(20)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A frame while playing at 20 ms a pixel and 60 frames a second: the view
// moves on 16 or 17 ms, about one new column in every frame or two.
void BM_WaveformPlayingFrame(benchmark::State& state) {
  const demogui::GuiMusic music = songInfo();
  demogui::WaveformCache cache;
  std::vector<demogui::WaveColumn> columns;
  int64_t now = 20000;
  for (auto _ : state) {
    now += 17;
    if (now > 200000) now = 20000;
    cache.columns(music, 20, now / 20 - kColumns / 2, kColumns, read, columns);
    benchmark::DoNotOptimize(columns.data());
  }
}
BENCHMARK(BM_WaveformPlayingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
