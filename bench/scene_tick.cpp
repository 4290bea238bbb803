// One fixed tick of the Mordvale scene at peak particle and beam counts,
// with the production script's parameter values.

#include <benchmark/benchmark.h>

#include <sstream>

#include "scene_support.h"
#include "scenes/Mordvale.h"
#include "base/Log.h"
#include "app/Demo.h"
#include "render/SceneContext.h"

namespace {

void BM_MordvaleTick(benchmark::State& state) {
  std::ostringstream quiet;
  logging::redirect(&quiet);
  scenebench::enterDataFolder();
  // Without a script there is nothing to run, so the benchmark is skipped and the log redirect is
  // undone before returning.
  if (!scenebench::loadScript()) {
    state.SkipWithError("no data/script.txt");
    logging::redirect(nullptr);
    return;
  }
  // peakSync sets the sync data and the clock to 24500 so every emitter sits at its largest count.
  scenebench::peakSync(24500);
  Mordvale scene;
  render::SceneContext context = democore::sceneContextFor("mordvale");
  scene.init(context);
  const democore::Frame frame = DemoSystem::instance().frame();
  for (int i = 0; i < 3000; ++i) scene.update(frame, context);  // fill every list up

  // Only this loop is timed, and every tick reuses the same frame.
  for (auto _ : state) scene.update(frame, context);

  // Read after timing, these counters show how many particles and beams each measured tick
  // handled.
  size_t leyParticles = 0;
  for (const auto& network : scene.site()->leyNetworks) leyParticles += network->leyParticles.size();
  state.counters["air"] = static_cast<double>(scene.airParticles()->particles.size());
  state.counters["site"] = static_cast<double>(scene.site()->particles.size());
  state.counters["ley"] = static_cast<double>(leyParticles);
  state.counters["beams"] = static_cast<double>(scene.site()->beams.size());
  logging::redirect(nullptr);
}

// Only the aggregates over the five repetitions are reported.
BENCHMARK(BM_MordvaleTick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
