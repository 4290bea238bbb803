// The post-processing chain alone at 1280 x 720, with the production's
// shaders, noise pictures and render targets: what each effect costs on top
// of capturing a picture, and the whole chain as the main scene runs it
// (the colour split with its grain, the glow). The captured picture is the
// title picture drawn over the whole target, so the scene's own drawing is
// one cheap pass. Wall times on a shared machine vary with its load: compare two
// builds by running them in turn, several times. Needs a display (run
// under xvfb-run).

#include <benchmark/benchmark.h>

#include <functional>
#include <sstream>

#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "math/Random.h"
#include "scene_support.h"
#include "base/Log.h"
#include "app/StartupSettings.h"

namespace {

// Pushes `targets`, captures a full picture and runs `effects`, which must
// pop every target.
void chain(benchmark::State& state, int targets, const std::function<void(PostProcess&)>& effects) {
  if (!scenebench::setUpWindow()) {
    state.SkipWithError("needs a display and data/script.txt");
    return;
  }
  std::ostringstream quiet;
  logging::redirect(&quiet);
  demomath::seedRandom(1);
  PostProcess& post = PostProcess::instance();
  TextureManager& textures = TextureManager::instance();
  for (auto _ : state) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    textures.resetTextureUnits();
    for (int i = 0; i < targets; ++i) post.pushRenderTarget();
    post.beginCapture();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    post.drawTextureFullScreen("title.png");
    effects(post);
    platform::swapBuffers();
    glFinish();
  }
  logging::redirect(nullptr);
}

void BM_CaptureOnly(benchmark::State& state) {
  chain(state, 1, [](PostProcess& post) { post.invert(0.0f); });
}

void BM_ColorSplit(benchmark::State& state) {
  chain(state, 1, [](PostProcess& post) { post.colorSplit(0.3f, 0.3f, 0.3f, 0.01f); });
}

void BM_Noise(benchmark::State& state) {
  chain(state, 1, [](PostProcess& post) { post.noise(0.01f); });
}

void BM_Glow(benchmark::State& state) {
  chain(state, 1, [](PostProcess& post) { post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true); });
}

void BM_SplitWithGrain(benchmark::State& state) {
  chain(state, 1, [](PostProcess& post) { post.colorSplitWithGrain(0.3f, 0.3f, 0.3f, 0.01f, 0.01f); });
}

// The main scene's chain: two targets, the colour split with its grain,
// the glow.
void BM_MainChain(benchmark::State& state) {
  chain(state, 2, [](PostProcess& post) {
    post.colorSplitWithGrain(0.3f, 0.3f, 0.3f, 0.01f, 0.01f);
    post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true);
  });
}

// The same picture with the split and the grain as two passes (three
// targets): what the single pass saves.
void BM_MainChainSplitThenGrain(benchmark::State& state) {
  chain(state, 3, [](PostProcess& post) {
    post.colorSplit(0.3f, 0.3f, 0.3f, 0.01f);
    post.noise(0.01f);
    post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true);
  });
}

// The main chain with the invert the alternative look and the "psyko" hits
// add.
void BM_MainChainInverted(benchmark::State& state) {
  chain(state, 3, [](PostProcess& post) {
    post.colorSplitWithGrain(0.3f, 0.3f, 0.3f, 0.01f, 0.01f);
    post.glow(4, 0.012f, 0.012f, 1.0f, 2.4f, true);
    post.invert(1.0f);
  });
}

#define LH_POST_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
LH_POST_BENCH(BM_CaptureOnly);
LH_POST_BENCH(BM_ColorSplit);
LH_POST_BENCH(BM_Noise);
LH_POST_BENCH(BM_Glow);
LH_POST_BENCH(BM_SplitWithGrain);
LH_POST_BENCH(BM_MainChain);
LH_POST_BENCH(BM_MainChainSplitThenGrain);
LH_POST_BENCH(BM_MainChainInverted);

}  // namespace

BENCHMARK_MAIN();
