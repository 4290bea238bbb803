#pragma once
// LeyNetwork: the branching glowing lines that spread over the ground from
// the foot of one lumenhaven pillar, with the particles that stream up from
// them. Five root segments leave the foot in random flat directions; every
// further segment sprouts from the middle part of an earlier one, turned at
// random, and dims with each generation. Regrown on every camera cut.
//
// The lines are drawn at `fade` of their length, so they grow out from
// their starts as the network fades in.

#include <vector>

#include "math/Vector3.h"
#include "scenes/Particle.h"

namespace render {
struct SceneContext;
}

namespace script {
class ParamView;
}

namespace scenes {

class Globe;
class VertexBatch;

struct LeySegment {
  demomath::Vector3 start;
  demomath::Vector3 end;
  float brightness = 0.0f;
};

class LeyNetwork {
 public:
  // Number of segments that leave the root.
  static const int kRootSegments = 5;

  explicit LeyNetwork(const demomath::Vector3& root) : root(root) {}

  // Throws the segments away and grows "leylinecount" new ones (kept
  // within 0..10000, ParamLimits.h).
  void regrow(const script::ParamView& params);
  // One tick at demo time `time`: sets the fade and runs the ley particles
  // (ticks them, and while emitting gives birth to new ones along one
  // random segment; blown ones fly away from the globe, or the origin
  // without one).
  void update(const render::SceneContext& context, int time, float fade, bool emitting, const Globe* globe);

  // The lines and the ley particles, as draw() sends them.
  void appendLines(const render::SceneContext& context, int time, VertexBatch& lines) const;
  void draw(const render::SceneContext& context, int time) const;

  demomath::Vector3 root;
  std::vector<LeySegment> segments;
  std::vector<Particle> leyParticles;
  float fade = 0.0f;

 private:
  void emitParticles(const render::SceneContext& context, int time, const LeySegment& segment, const Globe* globe);
};

}  // namespace scenes
