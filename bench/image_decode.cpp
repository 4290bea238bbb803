// Start-up cost of the pictures: decoding the shipped PNG files into RGBA
// images, as loadImages does for every file of data\graphics\.
#include <benchmark/benchmark.h>

#include <string>

#include "render/Image.h"
#include "base/Files.h"

namespace {

std::string shippedFile(const char* name) {
  std::string bytes;
  files::readAll(std::string(LH_SOURCE_DIR) + "/data/graphics/" + name, bytes);
  return bytes;
}

void decode(benchmark::State& state, const char* name, ImageVariant variant) {
  const std::string bytes = shippedFile(name);
  if (bytes.empty()) {
    state.SkipWithError("shipped image not found");
    return;
  }
  Image image;
  std::string reason;
  for (auto _ : state) {
    if (!decodeImageData(bytes, variant, image, reason)) {
      state.SkipWithError(reason.c_str());
      return;
    }
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.width * image.height * 4);
  state.counters["pixels"] = static_cast<double>(image.width) * image.height;
}

// RGB file through the PNG variant (expanded to RGBA by the decoder).
void BM_DecodeTitle1024x256(benchmark::State& state) { decode(state, "title.png", ImageVariant::Png); }
// RGBA file, the common font texture case.
void BM_DecodeFont512(benchmark::State& state) { decode(state, "din.png", ImageVariant::Png); }
// The JPEG variant's per-pixel alpha fill on top of decoding.
void BM_DecodeNoise256AsJpegVariant(benchmark::State& state) {
  decode(state, "noise1.png", ImageVariant::Jpeg);
}

BENCHMARK(BM_DecodeTitle1024x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFont512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNoise256AsJpegVariant)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
