/*
 * Sets up and advances the site: four pillars, a ley network grown from each pillar's foot, a
 * fountain of particles around the pillars, and light beams. init must run first, because it
 * builds the pillars that addParticles picks from and the networks that update ticks. update reads
 * sync progress to scale the fountain, wakes the networks during the second wave, ages and
 * compacts the beams, and adds more beams on the "beamadd" trigger.
 */
#include "scenes/Lumenhaven.h"

#include <cmath>

#include "math/Random.h"
#include "math/Range.h"
#include "scenes/Globe.h"
#include "scenes/VertexBatch.h"
#include "scenes/ParamLimits.h"
#include "render/SceneContext.h"

namespace scenes {

using demomath::Vector3;

void Lumenhaven::init(const script::ParamView& params) {
  focus = Vector3(0.0f, 20.0f, 0.0f);
  particles.clear();
  beams.clear();

  const float x = params.getFloat("lumenhaven_x");
  const float h = params.getFloat("lumenhaven_y");
  const float z = params.getFloat("lumenhaven_z");
  // The feet sit at the four corners (±x, 0, ±z), and each top is h above its foot.
  const Vector3 feet[kPillars] = {Vector3(-x, 0.0f, -z), Vector3(-x, 0.0f, z),
                                  Vector3(x, 0.0f, z), Vector3(x, 0.0f, -z)};
  pillars.clear();
  for (const Vector3& foot : feet) pillars.push_back(Pillar{foot, foot + Vector3(0.0f, h, 0.0f)});

  leyNetworks.clear();
  for (const Pillar& pillar : pillars) {
    leyNetworks.push_back(std::make_unique<LeyNetwork>(pillar.bottom));
    leyNetworks.back()->regrow(params);
  }
}

void Lumenhaven::update(const render::SceneContext& context, int time, const Globe* globe) {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const float secondWave = sync.eventProgress("lumenhavenparticles2", time);
  // Example: the first wave done (1) and the second a quarter through (0.25) give strength 0.75,
  // and a maximum of 20000 then gives a limit of 15000.
  const float strength = sync.eventProgress("lumenhavenparticles", time) * (1.0f - secondWave);
  const int limit = static_cast<int>(readCount(params, kMaxLumenhavenParticles) * strength);

  // The networks wake once the second wave has begun (its progress is above
  // 0 while it runs and 1 after it): before it their lines have no length
  // and they emit nothing.
  if (secondWave > 0.0f) {
    const bool emitting = sync.eventStarted("emitstart", time);
    for (auto& network : leyNetworks) network->update(context, time, secondWave, emitting, globe);
  }

  // The limit is tested once per tick, so a batch may overshoot it.
  if (static_cast<int>(particles.size()) < limit) addParticles(params, strength);

  tickParticles(particles);

  // In-place compaction: beams whose age() returns false are dropped, and the rest keep their
  // order.
  size_t kept = 0;
  for (size_t i = 0; i < beams.size(); ++i) {
    if (!beams[i].age()) continue;
    if (kept != i) beams[kept] = beams[i];
    ++kept;
  }
  beams.resize(kept);

  const float add = sync.triggerValue("beamadd", time) * (1.0f - sync.eventProgress("apocalypse", time));
  // Beams are added four at a time while the trigger is above 0.2 and fewer than 500 times its
  // value are alive; a value of 0.5 keeps adding while under 250.
  if (add > 0.2f && add * 500.0f > static_cast<float>(beams.size())) {
    const Vector3 point = globe ? globe->beamPoint() : Vector3();
    for (int i = 0; i < 4; ++i) {
      beams.emplace_back();
      beams.back().init(params, point, 2.0f);
    }
  }
}

void Lumenhaven::addParticles(const script::ParamView& params, float strength) {
  const int count = readCount(params, kLumenhavenParticleAddCount);
  if (count <= 0 || pillars.empty()) return;
  const demomath::Range radius = params.getRange("lumenhavenparticlespawnradius");
  const demomath::Range energy = params.getRange("lumenhavenparticleenergy");
  const demomath::Range size = params.getRange("lumenhavenparticlesize");
  const demomath::Range alpha = params.getRange("lumenhavenparticlealpha");
  for (int i = 0; i < count; ++i) {
    // The index runs 0..3, so this relies on init having built exactly kPillars pillars.
    const Pillar& pillar = pillars[demomath::randomIntBetween(0, kPillars - 1)];
    // The fountain climbs the pillars as the strength grows.
    Vector3 position = pillar.bottom + (pillar.top - pillar.bottom) * demomath::randomFloat(1.0f) * strength;
    const float r = radius.random();
    position += demomath::randomOnSphere(r);
    // Mirrors the sphere offset upwards so no particle starts below the ground.
    position.y = std::fabs(position.y);
    const float maxEnergy = energy.random();
    const float maxSize = size.random();
    const float maxAlpha = alpha.random();
    const Vector3 velocity = demomath::randomOnSphere(1.0f) * 0.01f;
    particles.push_back(Particle::born(position, velocity, maxEnergy, maxSize, maxAlpha));
  }
}

void Lumenhaven::regrowLeyNetworks(const script::ParamView& params) {
  for (auto& network : leyNetworks) network->regrow(params);
}

void Lumenhaven::spawnBeams(const script::ParamView& params, const Vector3& point) {
  // The random value is truncated: 3.7 gives three beams.
  const int n = static_cast<int>(readCountRange(params, kBeamAdd).random());
  for (int i = 0; i < n; ++i) {
    beams.emplace_back();
    beams.back().init(params, point, 1.0f);
  }
}

void Lumenhaven::appendBeams(VertexBatch& triangles) const {
  triangles.reserve(triangles.size() + beams.size() * 12);
  for (const Beam& beam : beams) {
    if (!beam.addsNothing()) beam.appendTo(triangles);
  }
}

}  // namespace scenes
