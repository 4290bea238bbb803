// What the music costs at start-up, for a four-minute Ogg Vorbis song (made
// here once with libsndfile):
//  - DecodeWholeSong: decoding it all at once, the time a synchronous load
//    would hold the first picture up;
//  - LoadMusic: DemoSystem::loadMusic alone, the time the loading bar waits;
//  - LoadMusicToFirstFrame: loadMusic, startMusic and the first clock
//    update with nothing loaded in between, the worst case for the first
//    frame;
//  - DecodeInTheBackground: from loadMusic until the last piece is decoded
//    and handed to the device, while the main thread is free.
//
// Runs on the null audio device unless ALSOFT_DRIVERS says otherwise.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Sound.h"
#include "platform/AudioClip.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioDevice.h"
#include "base/Files.h"
#include "app/DemoSystem.h"

namespace {

constexpr int kSongSeconds = 240;

// A four-minute stereo song: two tones and a slow sweep, so the encoder has
// real work and the file is of a usual size.
const std::string& songPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/lh-bench-sound-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string file = dir + "/song.ogg";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    std::vector<float> block(44100 * 2);
    for (int second = 0; second < kSongSeconds && out; ++second) {
      for (int i = 0; i < 44100; ++i) {
        const double t = second + i / 44100.0;
        const double v = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * (330 + 2 * second) * t);
        block[2 * i] = static_cast<float>(v);
        block[2 * i + 1] = static_cast<float>(0.8 * v);
      }
      sf_writef_float(out, block.data(), 44100);
    }
    if (out) sf_close(out);
    return file;
  }();
  return path;
}

void DecodeWholeSong(benchmark::State& state) {
  std::string bytes;
  files::readAll(songPath(), bytes);
  std::vector<int16_t> pcm;
  for (auto _ : state) {
    audio::Decoder decoder;
    decoder.open(bytes.data(), bytes.size());
    int64_t frames = 0;
    while (const int64_t got = decoder.read(44100 * 5, pcm)) frames += got;
    benchmark::DoNotOptimize(frames);
    if (frames != int64_t(kSongSeconds) * 44100) state.SkipWithError("the song did not decode in full");
  }
}

void LoadMusic(benchmark::State& state) {
  DemoSystem& system = DemoSystem::instance();
  for (auto _ : state) {
    system.reset();
    system.loadMusic(songPath());
    state.PauseTiming();
    if (system.musicLength() != kSongSeconds * 1000) state.SkipWithError("no music");
    system.releaseSound();
    state.ResumeTiming();
  }
}

void LoadMusicToFirstFrame(benchmark::State& state) {
  DemoSystem& system = DemoSystem::instance();
  for (auto _ : state) {
    system.reset();
    system.loadMusic(songPath());
    system.startMusic();
    system.updateClock();
    state.PauseTiming();
    if (system.musicLength() != kSongSeconds * 1000) state.SkipWithError("no music");
    system.releaseSound();
    state.ResumeTiming();
  }
}

void DecodeInTheBackground(benchmark::State& state) {
  std::string bytes;
  files::readAll(songPath(), bytes);
  audio::openDevice();
  for (auto _ : state) {
    audio::Clip clip;
    clip.open(bytes.data(), bytes.size());
    while (!clip.complete()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (clip.totalFrames() != int64_t(kSongSeconds) * 44100) state.SkipWithError("the song did not decode in full");
    state.PauseTiming();
    clip.close();
    state.ResumeTiming();
  }
  audio::closeDevice();
}

}  // namespace

BENCHMARK(DecodeWholeSong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(LoadMusic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(LoadMusicToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(DecodeInTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  benchmark::Initialize(&argc, argv);
  songPath();  // made before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(songPath()).parent_path(), ec);
  return 0;
}
