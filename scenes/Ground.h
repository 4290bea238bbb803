#pragma once
// Ground: the textured grid under Mordvale, lit by the "ground" fog shader.
// The grid stays centred on the world origin and slides back and forth by
// less than one square as the camera moves, so the ground seems endless
// without ever being moved far.

#include <string>

#include "math/Vector3.h"
#include "scenes/ParamLimits.h"

namespace render {
struct SceneContext;
}

namespace script {
class ParamView;
}

namespace scenes {

// "groundsquarecount": squares per side of the ground grid; n x n quads are
// drawn every frame, so 256 is 65536 quads.
constexpr IntLimit kGroundSquareCount{"groundsquarecount", 0, 256};

class ClipVolume;
class VertexBatch;

class Ground {
 public:
  // Reads "groundsquaresize", "groundsquarecount" and "groundtexture" from
  // the scene's parameters; the scroll starts over. The square count is
  // kept within 0..256 (kGroundSquareCount above).
  void init(const script::ParamView& params);
  // Once per tick, given the camera position.
  void follow(const demomath::Vector3& camera);
  // The n x n squares, each showing the whole texture once, shifted by -offset.
  void appendSquares(VertexBatch& quads) const;
  // The squares draw() sends, in appendSquares' order: those wholly outside
  // `view` are left out (they could not put a pixel on screen). With
  // `fogged` given, a square whose every point is at least `fogEnd` from
  // the camera goes there instead, as bare positions: the fog is whole
  // there and the "ground" shader gives the fog colour whatever the tile.
  void appendSquaresInView(VertexBatch& quads, VertexBatch* fogged, const ClipVolume& view, float fogEnd) const;
  // Reads "fogstart" and "fogend" and draws with the "ground" shader the
  // squares that are not wholly outside the view, those wholly beyond
  // "fogend" with the plain "groundfog" one (the same pixels without a
  // texture read or the light's arithmetic).
  void draw(const render::SceneContext& context) const;
  // The corners of square (row i, column j), shifted by -offset.
  void squareCorners(int i, int j, demomath::Vector3 corners[4]) const;

  demomath::Vector3 lastCamera;
  demomath::Vector3 offset;
  float squareSize = 0.0f;
  int squareCount = 0;
  std::string texture;
};

}  // namespace scenes
