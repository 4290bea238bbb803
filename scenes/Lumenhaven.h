#pragma once
// Lumenhaven: the glowing site at the centre of Mordvale. It owns the four
// corner pillars, the particle fountain that climbs them, one ley-line
// network per pillar and the light beams, and runs them in a fixed order
// every tick. The camera aims its shots around `focus`.
//
// It reads the scene's parameters ("mordvale") through the context the
// scene hands it, and aims its beams at the globe the scene hands it.

#include <memory>
#include <vector>

#include "math/Vector3.h"
#include "scenes/Beam.h"
#include "scenes/LeyNetwork.h"
#include "scenes/Particle.h"
#include "scenes/Pillar.h"
#include "scenes/ParamLimits.h"

namespace render {
struct SceneContext;
}

namespace script {
class ParamView;
}

namespace scenes {

// The fountain: the most particles alive, and the births per tick.
constexpr IntLimit kMaxLumenhavenParticles{"maxlumenhavenparticles", 0, 20000};
constexpr IntLimit kLumenhavenParticleAddCount{"lumenhaven_particleaddcount", 0, 1000};
// "beamadd": beams born per beam trigger, a random count between its ends.
constexpr RangeLimit kBeamAdd{"beamadd", 0.0f, 100.0f};

class Globe;
class VertexBatch;

class Lumenhaven {
 public:
  static const int kPillars = 4;

  // Places the pillars, empties the particles and beams and grows a new
  // ley-line network from each pillar's foot.
  void init(const script::ParamView& params);
  // One tick at demo time `time`: ley networks, fountain births and ticks,
  // beam ageing, and the "beamadd" trigger's beams, which start at the
  // globe's beam point (the origin without a globe).
  void update(const render::SceneContext& context, int time, const Globe* globe);
  void draw(const render::SceneContext& context, int time) const;

  // Regrows every ley network at random (the reaction to a camera cut).
  void regrowLeyNetworks(const script::ParamView& params);
  // Adds the integer part of a random "beamadd" value of beams at point.
  void spawnBeams(const script::ParamView& params, const demomath::Vector3& point);

  // The beams that add light, as draw() sends them: a beam that would
  // leave every pixel as it was (Beam::addsNothing) costs the rasterizer
  // its whole area for nothing and is left out.
  void appendBeams(VertexBatch& triangles) const;

  demomath::Vector3 focus = demomath::Vector3(0.0f, 20.0f, 0.0f);
  std::vector<Particle> particles;
  std::vector<Pillar> pillars;
  std::vector<std::unique_ptr<LeyNetwork>> leyNetworks;
  std::vector<Beam> beams;

 private:
  void addParticles(const script::ParamView& params, float strength);
};

}  // namespace scenes
