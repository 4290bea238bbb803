/*
 * Gives each scene test the same starting state. SetUp sends the log into the fixture's own
 * buffer, resets the shared Params and SyncManager singletons and turns DemoSystem's alternative
 * look off. It then moves time to zero, registers a fixed set of mordvale and title values,
 * selects the mordvale namespace and seeds the random generator with 5489. TearDown clears the
 * sync data and values and ends the log redirect. The helpers add events and trigger lists to
 * SyncManager, keep the timer and SyncManager at one time, and hand out scene contexts built once
 * per namespace.
 */
#include "SceneFixture.h"

#include <map>

#include "app/Demo.h"
#include <cmath>

#include "sync/SyncManager.h"
#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Random.h"
#include "script/Params.h"
#include "app/DemoSystem.h"
#include "base/Log.h"

using demomath::Color3;
using demomath::Color4;
using demomath::Range;
using demomath::Vector3;

// The log is redirected first, so anything the resets and the value registration log lands in
// log_.
void SceneTest::SetUp() {
  logging::redirect(&log_);
  Params::instance().reset();
  democore::SyncManager::instance().clear();
  democore::SyncManager::instance().setClock(nullptr);
  DemoSystem::instance().setAlternative(false);
  // Time goes back to zero after the sync data is cleared, so the timer and SyncManager both start
  // each test at 0.
  setTime(0);
  addMordvaleParams();
  Params::instance().setNamespace("mordvale");
  // A fixed seed gives every test the same random draws, so scene set-up is repeatable.
  demomath::seedRandom(5489);
}

// The timer and the alternative flag are left as the test set them; the next SetUp resets both.
void SceneTest::TearDown() {
  democore::SyncManager::instance().clear();
  Params::instance().reset();
  logging::redirect(nullptr);
}

// Every value goes under mordvale except the last block, which gives the title namespace its own
// logo and glow values.
void SceneTest::addMordvaleParams() {
  Params& p = Params::instance();
  const std::string m = "mordvale";
  p.addInt(m, "cameraseed", 1234);
  p.addInt(m, "starcount", 600);
  p.addRange(m, "starfade", Range(0.3f, 1.0f));
  p.addRange(m, "cameradistance", Range(30.0f, 90.0f));
  p.addRange(m, "camera_y_bound", Range(2.0f, 60.0f));
  p.addRange(m, "cameratargetoffset", Range(0.0f, 10.0f));
  p.addFloat(m, "glowexp", 2.0f);
  p.addFloat(m, "glowbluralpha", 0.5f);
  p.addFloat(m, "glowxstep", 0.004f);
  p.addFloat(m, "glowystep", 0.004f);
  p.addInt(m, "glowsteps", 3);

  p.addFloat(m, "groundsquaresize", 10.0f);
  p.addInt(m, "groundsquarecount", 40);
  p.addString(m, "groundtexture", "groundgrid.png");
  p.addFloat(m, "fogstart", 50.0f);
  p.addFloat(m, "fogend", 200.0f);
  p.addColor4(m, "horizoncolor1", Color4(0.1f, 0.1f, 0.3f, 1.0f));
  p.addColor4(m, "horizoncolor2", Color4(0.0f, 0.0f, 0.0f, 0.0f));
  p.addFloat(m, "horizonheight", 40.0f);

  // The air-particle birth test expects half of this, 150, at an event progress of 0.5.
  p.addInt(m, "maxairparticles", 300);
  p.addRange(m, "airparticlespawnradius", Range(20.0f, 150.0f));
  p.addRange(m, "airparticleenergy", Range(1.0f, 3.0f));
  p.addRange(m, "airparticlesize", Range(0.2f, 0.6f));
  p.addRange(m, "airparticlealpha", Range(0.2f, 0.8f));
  p.addRange(m, "airparticlespeed", Range(0.01f, 0.05f));
  p.addColor3(m, "airparticlecolor", Color3(0.6f, 0.7f, 1.0f));

  p.addInt(m, "maxlumenhavenparticles", 400);
  p.addInt(m, "lumenhaven_particleaddcount", 4);
  p.addRange(m, "lumenhavenparticlespawnradius", Range(0.0f, 1.5f));
  p.addRange(m, "lumenhavenparticleenergy", Range(0.5f, 1.5f));
  p.addRange(m, "lumenhavenparticlesize", Range(0.2f, 0.5f));
  p.addRange(m, "lumenhavenparticlealpha", Range(0.3f, 0.9f));
  p.addColor3(m, "lumenhavenparticlecolor", Color3(1.0f, 0.8f, 0.5f));
  p.addFloat(m, "lumenhaven_x", 6.0f);
  p.addFloat(m, "lumenhaven_y", 14.0f);
  p.addFloat(m, "lumenhaven_z", 6.0f);

  p.addInt(m, "maxleyparticles", 40);
  p.addInt(m, "leyparticleadd", 2);
  p.addRange(m, "leyparticleenergy", Range(0.5f, 1.0f));
  p.addRange(m, "leyparticlesize", Range(0.1f, 0.3f));
  p.addRange(m, "leyparticlealpha", Range(0.3f, 0.8f));
  p.addRange(m, "leyparticlespeed", Range(0.02f, 0.06f));
  p.addColor3(m, "leyparticlecolor", Color3(0.3f, 0.6f, 1.0f));
  p.addColor3(m, "leyparticlecolor2", Color3(1.0f, 0.9f, 0.6f));

  p.addInt(m, "leylinecount", 60);
  p.addRange(m, "leylinelength", Range(3.0f, 9.0f));
  p.addRange(m, "leyfade", Range(0.5f, 1.0f));
  p.addRange(m, "leyrotate", Range(-0.6f, 0.6f));
  p.addColor3(m, "leycolor", Color3(0.2f, 0.5f, 1.0f));
  p.addColor3(m, "leycolor2", Color3(1.0f, 0.8f, 0.4f));

  p.addRange(m, "beamenergy", Range(0.3f, 0.8f));
  p.addRange(m, "beamalpha", Range(0.05f, 0.2f));
  p.addRange(m, "beamradius", Range(0.0f, 3.0f));
  p.addRange(m, "beamheight", Range(20.0f, 60.0f));
  p.addRange(m, "beamrotation", Range(-0.4f, 0.4f));
  p.addFloat(m, "beamwidth", 4.0f);
  p.addRange(m, "beamadd", Range(1.0f, 1.0f));
  p.addVector3(m, "globerotationspeed", Vector3(0.001f, 0.002f, 0.0f));
  p.addFloat(m, "globesize", 8.0f);
  p.addFloat(m, "globe_y_fadein", 40.0f);
  p.addFloat(m, "globefadeinstart", 0.0f);
  p.addFloat(m, "globefadeinend", 1000.0f);
  p.addRange(m, "globefadeinspeed", Range(100.0f, 200.0f));

  p.addVector3(m, "logopos", Vector3(0.0f, 0.0f, 0.0f));
  p.addVector3(m, "logodelta", Vector3(0.0f, 0.5f, 0.0f));
  p.addFloat(m, "logosize", 0.01f);
  // The three credit lines start side by side at x = 2i - 4, that is -2, 0 and 2.
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    p.addVector3(m, "creditspos" + n, Vector3(2.0f * i - 4.0f, -1.0f, 0.0f));
    p.addVector3(m, "creditsdelta" + n, Vector3(0.0f, 0.2f, 0.0f));
    p.addFloat(m, "creditssize" + n, 0.008f);
  }

  const std::string t = "title";
  p.addVector3(t, "logopos", Vector3(0.0f, 0.0f, 0.0f));
  p.addVector3(t, "logodelta", Vector3(0.0f, 0.3f, 0.0f));
  p.addFloat(t, "logosize", 0.01f);
  p.addFloat(t, "glowexp", 2.0f);
  p.addFloat(t, "glowbluralpha", 0.5f);
  p.addFloat(t, "glowxstep", 0.004f);
  p.addFloat(t, "glowystep", 0.004f);
  p.addInt(t, "glowsteps", 3);
}

// The caller's values are added to the emptied Params before the defaults, and the mordvale
// namespace is selected again, as in SetUp.
void SceneTest::overrideParams(const std::function<void(Params&)>& own) {
  Params& params = Params::instance();
  params.reset();
  own(params);
  addMordvaleParams();
  params.setNamespace("mordvale");
}

void SceneTest::addEvent(const std::string& name, int time, int length) {
  democore::Event event;
  event.time = time;
  event.length = length;
  event.name = name;
  democore::SyncManager::instance().addEvent(name, event);
}

// Every time in the list becomes one trigger with the same length and power.
void SceneTest::addTriggers(const std::string& name, std::initializer_list<int> times, int length,
                            float power) {
  democore::TriggerList list;
  list.name = name;
  for (int time : times) list.add(democore::Trigger{time, length, power});
  democore::SyncManager::instance().addTriggerList(name, list);
}

// Both clocks move together, so the frame DemoSystem hands out and the sync values scenes read
// agree.
void SceneTest::setTime(int ms) {
  DemoSystem::instance().timer().seek(ms);
  democore::SyncManager::instance().setTime(ms);
}

democore::Frame SceneTest::currentFrame() { return DemoSystem::instance().frame(); }

// The map is static, so each namespace's context is built once by sceneContextFor and then reused
// by every later test in the process; std::map keeps the returned references valid when more
// namespaces are added.
render::SceneContext& SceneTest::context(const std::string& space) {
  static std::map<std::string, render::SceneContext> contexts;
  auto found = contexts.find(space);
  if (found == contexts.end()) found = contexts.emplace(space, democore::sceneContextFor(space)).first;
  return found->second;
}

::testing::AssertionResult near(const Vector3& a, const Vector3& b, float tolerance) {
  // Each axis is checked on its own against the tolerance, so this is a box test rather than a
  // distance test; a failure prints both vectors.
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
      std::fabs(a.z - b.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}
