#pragma once
// Ground: the textured grid under Mordvale, lit by the "ground" fog shader.
// The grid stays centred on the world origin and slides back and forth by
// less than one square as the camera moves, so the ground seems endless
// without ever being moved far.

#include <string>

#include "math/Vector3.h"

namespace render {
struct SceneContext;
}

namespace script {
class ParamView;
}

namespace scenes {

class VertexBatch;

class Ground {
 public:
  // Reads "groundsquaresize", "groundsquarecount" and "groundtexture" from
  // the scene's parameters; the scroll starts over. The square count is
  // kept within 0..256 (ParamLimits.h).
  void init(const script::ParamView& params);
  // Once per tick, given the camera position.
  void follow(const demomath::Vector3& camera);
  // The n x n squares, each showing the whole texture once, shifted by -offset.
  void appendSquares(VertexBatch& quads) const;
  // Reads "fogstart" and "fogend" and draws with the "ground" shader.
  void draw(const render::SceneContext& context) const;

  demomath::Vector3 lastCamera;
  demomath::Vector3 offset;
  float squareSize = 0.0f;
  int squareCount = 0;
  std::string texture;
};

}  // namespace scenes
