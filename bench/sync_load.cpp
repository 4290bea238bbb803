// Loading long sync and spline data: a trigger block of 100,000 lines read
// by the script reader, and a spline file of 50,000 control points. Both
// must stay well under a second; they used to sort the whole list after
// every line (48 s and 27 s).

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Demo.h"
#include "sync/SyncManager.h"
#include "math/Spline.h"
#include "app/EngineScriptSinks.h"
#include "app/SplineFiles.h"
#include "script/ScriptLoader.h"
#include "base/Log.h"
#include "app/DemoSystem.h"

namespace {

class BenchDemo : public democore::Demo {
 public:
  BenchDemo() : Demo(democore::kDemoProduction, NoStartup{}) {}
};

// Times in the order given by `order`: 0 ascending (a sorted file), 1
// descending, 2 scattered with many equal times.
int timeAt(int i, int count, int order) {
  switch (order) {
    case 0: return i * 10;
    case 1: return (count - i) * 10;
    default: return static_cast<int>((static_cast<unsigned>(i) * 2654435761u) % 5000u) * 10;
  }
}

std::string triggerScript(int count, int order) {
  std::string text = "trigger many\n{\n";
  for (int i = 0; i < count; ++i) text += std::to_string(timeAt(i, count, order)) + " 100 0.5\n";
  text += "}\n";
  return text;
}

void BM_ParseTriggers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string script = triggerScript(count, static_cast<int>(state.range(1)));
  std::ostringstream quiet;
  logging::redirect(&quiet);
  BenchDemo demo;
  for (auto _ : state) {
    EngineScriptSinks sinks(DemoSystem::instance(), &demo);
    ScriptLoader loader(sinks);
    loader.readText(script);
    loader.interpret(&demo);
    benchmark::DoNotOptimize(democore::SyncManager::instance().getTriggerList("many").count());
  }
  state.counters["triggers"] = count;
  democore::SyncManager::instance().clear();
  logging::redirect(nullptr);
}

void BM_LoadSplinePoints(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> lines = {"name = long", "type = 1"};
  for (int i = 0; i < count; ++i) {
    // Every hundredth point is half of a split pair.
    const bool split = i % 100 == 0;
    const int time = timeAt(split ? i - i % 2 : i, count, static_cast<int>(state.range(1)));
    lines.push_back("controlpoint " + std::to_string(i) + " = " + std::to_string(time) + " 0.5 " +
                    (split ? "true" : "false") + " -1");
  }
  for (auto _ : state) {
    demomath::Spline spline;
    splinefiles::readSplineLines(lines, spline);
    benchmark::DoNotOptimize(spline.pointCount());
  }
  state.counters["points"] = count;
}

}  // namespace

BENCHMARK(BM_ParseTriggers)
    ->ArgNames({"count", "order"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSplinePoints)
    ->ArgNames({"count", "order"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({50000, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
