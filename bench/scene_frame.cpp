// Full frames at 1280 x 720: Mordvale at a busy moment (every emitter at
// its peak, a verse on screen) and the title, each cleared, drawn with the
// whole post-processing chain and swapped; and what batching vertices into
// client-side arrays saves over immediate mode. Needs a display (run under
// xvfb-run); the scenes draw with the production's data.

#include <benchmark/benchmark.h>

#include <time.h>

#include <sstream>

#include "render/FontManager.h"
#include "render/GL.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "math/Random.h"
#include "scene_support.h"
#include "scenes/Globe.h"
#include "scenes/Mordvale.h"
#include "scenes/Particle.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"
#include "scenes/Title.h"
#include "base/Log.h"
#include "app/StartupSettings.h"
#include "app/Demo.h"
#include "app/DemoSystem.h"
#include "render/SceneContext.h"

namespace {

// Not inlined, so that a profiler can count frames by this function
// (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*::frame(render*', or '*partFrame*' for the parts below,
// with LP_NUM_THREADS=0 so that the rasterizer works in this thread).
__attribute__((noinline)) void frame(render::Scene& scene, render::SceneContext& context) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.draw(DemoSystem::instance().frame(), context);
  platform::swapBuffers();
  glFinish();
}

// One frame drawn before the timed ones, outside frame(): the renderer
// builds (or reads from its disk cache) the code for each new state on first
// use, which is not what a frame costs.
void warmUp(render::Scene& scene, render::SceneContext& context) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.draw(DemoSystem::instance().frame(), context);
  glFinish();
}

void BM_MordvaleFrame(benchmark::State& state) {
  if (!scenebench::setUpWindow()) {
    state.SkipWithError("needs a display and data/script.txt");
    return;
  }
  std::ostringstream quiet;
  logging::redirect(&quiet);
  scenebench::peakSync(24500);  // the first verse line at full strength
  Mordvale scene;
  render::SceneContext context = democore::sceneContextFor("mordvale");
  scene.init(context);
  scene.setPosition(0.3f);
  for (int i = 0; i < 3000; ++i) scene.update(DemoSystem::instance().frame(), context);
  demomath::seedRandom(1);
  warmUp(scene, context);
  for (auto _ : state) frame(scene, context);
  state.counters["beams"] = static_cast<double>(scene.site()->beams.size());
  int drawn = 0;
  for (const scenes::Beam& beam : scene.site()->beams) drawn += beam.addsNothing() ? 0 : 1;
  state.counters["beams_drawn"] = drawn;
  logging::redirect(nullptr);
}

void BM_TitleFrame(benchmark::State& state) {
  if (!scenebench::setUpWindow()) {
    state.SkipWithError("needs a display and data/script.txt");
    return;
  }
  std::ostringstream quiet;
  logging::redirect(&quiet);
  Title title;
  render::SceneContext context = democore::sceneContextFor("title");
  title.init(context);
  title.update(DemoSystem::instance().frame(), context);
  title.setPosition(0.5f);
  warmUp(title, context);
  for (auto _ : state) frame(title, context);
  logging::redirect(nullptr);
}

BENCHMARK(BM_MordvaleFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// ---- where a busy Mordvale frame goes ------------------------------------
// Each part of the scene's own drawing alone, from the scene's camera into
// the 1280 x 720 window, finished before the clock stops. The CPU column is
// the whole process (the rasterizer's threads too), which is where a
// software renderer spends its fill: on a shared machine it moves much less
// than the wall clock.

// kClear draws nothing: the clear and the finish every part pays too.
// kGlobeWaiting is the globe drawn as before its "arrival" (no wireframe).
enum Part { kClear, kGround, kWorld, kAir, kSite, kBeams, kGlobe, kGlobeWaiting };

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The busy scene of BM_MordvaleFrame, made once per process.
Mordvale& busyMordvale(render::SceneContext*& contextOut) {
  static render::SceneContext* context = nullptr;
  static Mordvale* scene = nullptr;
  if (!scene) {
    std::ostringstream quiet;
    logging::redirect(&quiet);
    scenebench::peakSync(24500);
    context = new render::SceneContext(democore::sceneContextFor("mordvale"));
    scene = new Mordvale;
    scene->init(*context);
    scene->setPosition(0.3f);
    for (int i = 0; i < 3000; ++i) scene->update(DemoSystem::instance().frame(), *context);
    logging::redirect(nullptr);
  }
  contextOut = context;
  return *scene;
}

void drawPart(Part part, Mordvale& scene, const render::SceneContext& context, int time) {
  TextureManager::instance().resetTextureUnits();
  render::perspective();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const demomath::Vector3& e = scene.eye();
  const demomath::Vector3& t = scene.target();
  const demomath::Vector3& u = scene.up();
  gluLookAt(e.x, e.y, e.z, t.x, t.y, t.z, u.x, u.y, u.z);
  glDisable(GL_DEPTH_TEST);
  switch (part) {
    case kClear: break;
    case kGround: scene.ground()->draw(context); break;
    case kWorld: scene.drawWorld(context, time); break;
    case kAir: scene.airParticles()->draw(context, time); break;
    case kSite: scene.site()->draw(context, time); break;
    case kBeams: {
      glDisable(GL_TEXTURE_2D);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      scenes::VertexBatch triangles(scenes::VertexBatch::Primitive::Triangles);
      scene.site()->appendBeams(triangles);
      triangles.submit();
      glDisable(GL_BLEND);
      break;
    }
    case kGlobe: scene.globe()->draw(context, time); break;
    case kGlobeWaiting: {
      scenebench::setEvent("arrival", 100000000, 1);
      scene.globe()->draw(context, time);
      scenebench::setEvent("arrival", 0, 1);
      break;
    }
  }
}

// One part on a cleared window, finished; not inlined, like frame().
__attribute__((noinline)) void partFrame(Part part, Mordvale& scene, const render::SceneContext& context, int time) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawPart(part, scene, context, time);
  glFinish();
}

void BM_MordvalePart(benchmark::State& state) {
  if (!scenebench::setUpWindow()) {
    state.SkipWithError("needs a display and data/script.txt");
    return;
  }
  render::SceneContext* context = nullptr;
  Mordvale& scene = busyMordvale(context);
  const Part part = static_cast<Part>(state.range(0));
  const int time = DemoSystem::instance().frame().time;
  std::ostringstream quiet;
  logging::redirect(&quiet);
  demomath::seedRandom(1);
  drawPart(part, scene, *context, time);  // warm-up, as warmUp() above
  glFinish();
  double mainSeconds = 0.0;
  for (auto _ : state) {
    const double before = threadSeconds();
    partFrame(part, scene, *context, time);
    mainSeconds += threadSeconds() - before;
  }
  logging::redirect(nullptr);
  static const char* const kNames[] = {"clear", "ground", "world", "air", "site", "beams", "globe", "globe waiting"};
  state.SetLabel(kNames[part]);
  // The calling thread's share: vertex work, state changes and draw calls;
  // the rest of the CPU column is the rasterizer's fill.
  state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_MordvalePart)
    ->DenseRange(kClear, kGlobeWaiting)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// ---- what batching saves -------------------------------------------------
// The globe (1620 faces as lines and as triangles) and 1000 particle
// billboards, sent with one immediate-mode call per vertex and as the
// scenes send them, from client-side arrays in one draw call.

// The same vertices a batch holds, one immediate-mode call each.
void sendImmediate(const scenes::VertexBatch& batch, GLenum primitive) {
  const std::vector<float>& p = batch.positions();
  const std::vector<float>& c = batch.colors();
  const std::vector<float>& t = batch.texCoords();
  glBegin(primitive);
  for (size_t i = 0; i < batch.size(); ++i) {
    glColor4f(c[i * 4], c[i * 4 + 1], c[i * 4 + 2], c[i * 4 + 3]);
    if (batch.textured()) glTexCoord2f(t[i * 2], t[i * 2 + 1]);
    glVertex3f(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
  }
  glEnd();
}

struct Batches {
  scenes::VertexBatch lines{scenes::VertexBatch::Primitive::Lines};
  scenes::VertexBatch triangles{scenes::VertexBatch::Primitive::Triangles};
  scenes::VertexBatch quads{scenes::VertexBatch::Primitive::Quads, true};
};

Batches& batches() {
  static Batches b;
  static bool made = false;
  if (made) return b;
  made = true;
  std::ostringstream quiet;
  logging::redirect(&quiet);
  const render::SceneContext context = democore::sceneContextFor("mordvale");
  render::perspective();
  gluLookAt(0, 25, -40, 0, 25, 0, 0, 1, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  scenes::Globe globe;
  globe.initDefault(context.params);
  globe.update(context, DemoSystem::instance().frame().time, 0.0f);
  globe.appendWireframe(b.lines, 0.5f, 1.0f, 0.0f);
  globe.appendFacets(b.triangles, 0.5f, 0.2f);
  std::vector<scenes::Particle> particles;
  for (int i = 0; i < 1000; ++i) {
    scenes::Particle p = scenes::Particle::born(demomath::randomOnSphere(20.0f) + demomath::Vector3(0, 20, 0),
                                                demomath::Vector3(), 1, 0.4f, 0.5f);
    p.tick();
    particles.push_back(p);
  }
  scenes::appendBillboards(b.quads, particles, demomath::Color3(1, 0.8f, 0.5f),
                           demomath::Vector3(1, 0, 0), demomath::Vector3(0, 1, 0));
  logging::redirect(nullptr);
  return b;
}

void BM_GlobeImmediate(benchmark::State& state) {
  if (!scenebench::setUpWindow()) return state.SkipWithError("needs a display and data/script.txt");
  Batches& b = batches();
  for (auto _ : state) {
    sendImmediate(b.lines, GL_LINES);
    sendImmediate(b.triangles, GL_TRIANGLES);
    glFinish();
  }
}

void BM_GlobeBatched(benchmark::State& state) {
  if (!scenebench::setUpWindow()) return state.SkipWithError("needs a display and data/script.txt");
  Batches& b = batches();
  for (auto _ : state) {
    b.lines.submit();
    b.triangles.submit();
    glFinish();
  }
}

void BM_BillboardsImmediate(benchmark::State& state) {
  if (!scenebench::setUpWindow()) return state.SkipWithError("needs a display and data/script.txt");
  Batches& b = batches();
  for (auto _ : state) {
    sendImmediate(b.quads, GL_QUADS);
    glFinish();
  }
}

void BM_BillboardsBatched(benchmark::State& state) {
  if (!scenebench::setUpWindow()) return state.SkipWithError("needs a display and data/script.txt");
  Batches& b = batches();
  for (auto _ : state) {
    b.quads.submit();
    glFinish();
  }
}

BENCHMARK(BM_GlobeImmediate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GlobeBatched)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BillboardsImmediate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BillboardsBatched)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
