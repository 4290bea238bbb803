/*
 * Grows a random tree of ley segments from a root point, streams particles up from one randomly
 * chosen segment each tick, and appends the lines for drawing. regrow fills `segments`. update
 * stores the fade and emits along those segments into `leyParticles`, so a network that was never
 * regrown emits nothing. appendLines uses the stored fade to scale both the length and the alpha
 * of each line.
 */
#include "scenes/LeyNetwork.h"

#include <cmath>

#include "math/Color3.h"
#include "math/Matrix3.h"
#include "math/Random.h"
#include "math/Range.h"
#include "scenes/Globe.h"
#include "scenes/VertexBatch.h"
#include "scenes/ParamLimits.h"
#include "render/SceneContext.h"

namespace scenes {

using demomath::Color3;
using demomath::Matrix3;
using demomath::Vector3;

void LeyNetwork::regrow(const script::ParamView& params) {
  const int count = readCount(params, kLeyLineCount);
  const demomath::Range length = params.getRange("leylinelength");
  segments.clear();

  // The five roots are made whatever the count, so a regrown network has at least five segments,
  // and their directions lie in the ground plane.
  for (int i = 0; i < kRootSegments; ++i) {
    LeySegment segment;
    segment.start = root;
    const float a = demomath::randomBetween(-1.0f, 1.0f);
    const float b = demomath::randomBetween(-1.0f, 1.0f);
    const Vector3 direction = Vector3(b, 0.0f, a).normalized();
    segment.end = segment.start + direction * length.random();
    segment.brightness = params.getRange("leyfade").random();
    segments.push_back(segment);
  }

  const demomath::Range turn = params.getRange("leyrotate");
  for (int i = kRootSegments; i < count; ++i) {
    // At this point the vector holds exactly i segments, so any earlier one, root or branch, can
    // be the parent.
    const LeySegment parent = segments[demomath::randomIntBetween(0, i - 1)];
    // Branches start in the middle of the parent, between 20% and 80% of its length, never at its
    // ends.
    const float t = demomath::randomBetween(0.2f, 0.8f);
    LeySegment segment;
    segment.start = parent.start + (parent.end - parent.start) * t;
    const Vector3 d = (parent.end - parent.start).normalized();
    const float l = length.random();
    const float r1 = turn.random();
    const float r2 = turn.random();
    const float r3 = turn.random();
    // The parent's direction is turned by three random angles from "leyrotate" and stretched to a
    // fresh random length.
    segment.end = segment.start + (Matrix3::rotation(r3, r2, r1) * d) * l;
    // Lines run over the ground: a branch never ends below it.
    if (!(segment.end.y >= 0.0f)) segment.end.y = 0.0f;
    // Each generation dims by 0.7: a root of brightness 1 has children at 0.7 and grandchildren at
    // 0.49.
    segment.brightness = parent.brightness * 0.7f;
    segments.push_back(segment);
  }
}

void LeyNetwork::update(const render::SceneContext& context, int time, float newFade, bool emitting,
                        const Globe* globe) {
  fade = newFade;
  // The segment is chosen on every tick, emitting or not, so the number of
  // draws per tick does not depend on the emission.
  const int chosen = demomath::randomIntBetween(0, static_cast<int>(segments.size()) - 1);
  tickParticles(leyParticles);

  const int maxParticles = readCount(context.params, kMaxLeyParticles);
  if (static_cast<int>(leyParticles.size()) >= maxParticles || !emitting) return;
  // A network without segments (never grown) has nowhere to emit from.
  if (chosen < 0 || chosen >= static_cast<int>(segments.size())) return;
  emitParticles(context, time, segments[chosen], globe);
}

void LeyNetwork::emitParticles(const render::SceneContext& context, int time, const LeySegment& segment,
                               const Globe* globe) {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const float newWorld = sync.eventProgress("newworld", time);
  // Upward speed factor: "movestart" half done gives 0.5^2.5 ≈ 0.18, and "breakupstart" adds up to
  // 50 on top of that.
  float move = std::pow(sync.eventProgress("movestart", time), 2.5f) + sync.eventProgress("breakupstart", time) * 50.0f;
  bool blow = sync.eventStarted("particleblow", time);
  const int count = readCount(params, kLeyParticleAdd);
  if (newWorld > 0.01f) {
    // After the new world the particles stand still.
    blow = false;
    move = 0.0f;
  }
  if (count < 1) return;

  const demomath::Range energy = params.getRange("leyparticleenergy");
  const demomath::Range size = params.getRange("leyparticlesize");
  const demomath::Range alpha = params.getRange("leyparticlealpha");
  const demomath::Range speed = params.getRange("leyparticlespeed");
  const Vector3 beamPoint = globe ? globe->beamPoint() : Vector3();
  for (int i = 0; i < count; ++i) {
    const Vector3 position =
        segment.start + (segment.end - segment.start) * demomath::randomFloat(1.0f);
    const float maxEnergy = energy.random();
    const float maxSize = size.random();
    const float maxAlpha = alpha.random();
    // Example: speed 2 and move 0.18 give an upward velocity of length 0.36, or 3.6 away from the
    // globe when blown; with move 0 the particle stands still, blown or not.
    Vector3 velocity = Vector3(0.0f, 1.0f, 0.0f) * speed.random() * move;
    if (blow) {
      // Blown particles fly straight away from the globe at ten times their speed.
      velocity = (beamPoint - position).normalized() * (-10.0f * velocity.length());
    }
    leyParticles.push_back(Particle::born(position, velocity, maxEnergy, maxSize, maxAlpha));
  }
}

void LeyNetwork::appendLines(const render::SceneContext& context, int time, VertexBatch& lines) const {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  // The colour moves from "leycolor" to "leycolor2" as "newworld" progresses, and "bloodred" then
  // pulls it towards pure red.
  Color3 c = params.getColor3("leycolor").lerp(params.getColor3("leycolor2"),
                                               sync.eventProgress("newworld", time));
  const float heartbeat = sync.triggerValue("heartbeat", time);
  const float red = sync.triggerValue("bloodred", time);
  if (red > 0.001f) c = c.lerp(Color3(1.0f, 0.0f, 0.0f), red);
  lines.reserve(lines.size() + segments.size() * 2);
  for (const LeySegment& segment : segments) {
    // Alpha example: brightness 0.49, fade 0.5 and heartbeat 1 give 0.49, while a heartbeat of 0
    // leaves brightness times fade.
    lines.color(c, segment.brightness * fade * (heartbeat + 1.0f));
    lines.vertex(segment.start);
    // The end moves out from the start with the fade, so at fade 0 every line has no length.
    lines.vertex(segment.start + (segment.end - segment.start) * fade);
  }
}

}  // namespace scenes
