#pragma once
// Globe: the faceted sphere in Mordvale's sky. It is built by subdividing
// an icosahedron (new vertices stay on the flat facets) and speckling the
// faces in colour, eases down into place on "arrival", pulses with the
// music, and its facets fade and fly apart as "apocalypse" runs.
//
// The scene owns the globe and hands it to the lumenhaven site, whose beams
// and blown ley particles aim at its beam point.

#include <vector>

#include "math/Color3.h"
#include "math/Vector3.h"

namespace render {
struct SceneContext;
}

namespace script {
class ParamView;
}

namespace scenes {

class VertexBatch;

struct GlobeFace {
  demomath::Vector3 vertexA;
  demomath::Vector3 vertexB;
  demomath::Vector3 vertexC;
  float presence = 1.0f;  // 1 intact, 0 gone
  demomath::Color3 color;
  // When the face would fade in, in ms (stored for a face-by-face reveal;
  // every tick sets presence from the apocalypse instead).
  float fadeInStart = 0.0f;
  float fadeInEnd = 0.0f;
};

class Globe {
 public:
  // The built-in start shape: a regular icosahedron of circumradius 1.
  static const int kIcosahedronFaces = 20;
  static const demomath::Vector3 kIcosahedronVertices[12];
  static const int kIcosahedronFaceTable[20][3];

  Globe() = default;
  ~Globe();
  Globe(const Globe&) = delete;
  Globe& operator=(const Globe&) = delete;

  // Builds the faces from a shape (faceCount triangles of a vertex table)
  // with the given number of subdivision passes, then sorts them by the
  // height of their first vertex. Reads "globerotationspeed", "globesize",
  // "globefadeinstart", "globefadeinend", "globefadeinspeed".
  void init(const script::ParamView& params, int faceCount, const demomath::Vector3* vertices, const int (*faceTable)[3],
            int passes, bool centroidMode);
  // The production's globe: the icosahedron, four centroid passes.
  void initDefault(const script::ParamView& params);

  // One tick at demo time `time`, given the progress of "apocalypse".
  void update(const render::SceneContext& context, int time, float apocalypse);
  // A new random orientation (on every camera cut).
  void newOrientation();
  demomath::Vector3 beamPoint() const { return center; }

  // The two batches draw() sends, in the globe's own frame (draw translates
  // and rotates first). Both draw from the generator: one number per face
  // for the wireframe's ripple, one for the facets' flicker.
  void appendWireframe(VertexBatch& lines, float heartbeat, float arrival, float ripple) const;
  void appendFacets(VertexBatch& triangles, float heartbeat, float glimmer) const;
  void draw(const render::SceneContext& context, int time) const;

  std::vector<GlobeFace> faces;
  demomath::Vector3 center;
  demomath::Vector3 orientation;  // rotation about x, y, z in full turns
  demomath::Vector3 spin;         // added to orientation every tick

 private:
  void subdivide(bool centroidMode);
};

}  // namespace scenes
