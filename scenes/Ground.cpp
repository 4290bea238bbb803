#include "scenes/Ground.h"

#include <cmath>

#include "scenes/VertexBatch.h"
#include "scenes/ParamLimits.h"
#include "script/ParamView.h"

namespace scenes {

using demomath::Vector3;

void Ground::init(const script::ParamView& params) {
  squareSize = params.getFloat("groundsquaresize");
  squareCount = readCount(params, kGroundSquareCount);
  texture = params.getString("groundtexture");
  lastCamera = Vector3();
  offset = Vector3();
}

void Ground::follow(const Vector3& camera) {
  offset += camera - lastCamera;
  // Remainders keep the sign of the dividend (fmod). Without a square size
  // there is no grid to wrap to; a remainder by 0 would turn the offset
  // into NaN for good.
  if (squareSize != 0.0f) {
    offset.x = std::fmod(offset.x, squareSize);
    offset.z = std::fmod(offset.z, squareSize);
  }
  lastCamera = camera;
}

void Ground::appendSquares(VertexBatch& quads) const {
  if (squareCount <= 0) return;
  const int n = squareCount;
  const int h = n / 2;
  const float s = squareSize;
  quads.reserve(quads.size() + static_cast<size_t>(n) * n * 4);
  quads.color(1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float x0 = (j - h) * s;
      const float z0 = (i - h) * s;
      quads.texCoord(0.0f, 0.0f);
      quads.vertex(Vector3(x0, 0.0f, z0) - offset);
      quads.texCoord(1.0f, 0.0f);
      quads.vertex(Vector3(x0 + s, 0.0f, z0) - offset);
      quads.texCoord(1.0f, 1.0f);
      quads.vertex(Vector3(x0 + s, 0.0f, z0 + s) - offset);
      quads.texCoord(0.0f, 1.0f);
      quads.vertex(Vector3(x0, 0.0f, z0 + s) - offset);
    }
  }
}

}  // namespace scenes
