#include "scenes/Ground.h"

#include <algorithm>
#include <cmath>

#include "scenes/ClipVolume.h"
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

namespace {

// One textured square, corners in the order the grid sends them.
void appendSquare(VertexBatch& quads, const Vector3 (&corners)[4]) {
  quads.texCoord(0.0f, 0.0f);
  quads.vertex(corners[0]);
  quads.texCoord(1.0f, 0.0f);
  quads.vertex(corners[1]);
  quads.texCoord(1.0f, 1.0f);
  quads.vertex(corners[2]);
  quads.texCoord(0.0f, 1.0f);
  quads.vertex(corners[3]);
}

// The nearest point of the square (corners 0 and 2 are opposite, the
// square is level) to the camera: at least `distance` away, with a margin
// far above the rounding of the shader's own distance.
bool wholeSquareBeyond(const Vector3 (&corners)[4], const Vector3& camera, float distance) {
  const double x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
  const double z0 = std::min(corners[0].z, corners[2].z), z1 = std::max(corners[0].z, corners[2].z);
  const double dx = std::max({x0 - camera.x, 0.0, camera.x - x1});
  const double dz = std::max({z0 - camera.z, 0.0, camera.z - z1});
  const double dy = double(corners[0].y) - camera.y;
  const double nearest = std::sqrt(dx * dx + dy * dy + dz * dz);
  return nearest >= double(distance) * (1.0 + 1e-4) + 1e-3;
}

}  // namespace

void Ground::squareCorners(int i, int j, Vector3 corners[4]) const {
  const int h = squareCount / 2;
  const float s = squareSize;
  const float x0 = (j - h) * s;
  const float z0 = (i - h) * s;
  corners[0] = Vector3(x0, 0.0f, z0) - offset;
  corners[1] = Vector3(x0 + s, 0.0f, z0) - offset;
  corners[2] = Vector3(x0 + s, 0.0f, z0 + s) - offset;
  corners[3] = Vector3(x0, 0.0f, z0 + s) - offset;
}

void Ground::appendSquares(VertexBatch& quads) const {
  if (squareCount <= 0) return;
  const int n = squareCount;
  quads.reserve(quads.size() + static_cast<size_t>(n) * n * 4);
  quads.color(1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      Vector3 corners[4];
      squareCorners(i, j, corners);
      appendSquare(quads, corners);
    }
  }
}

void Ground::appendSquaresInView(VertexBatch& quads, VertexBatch* fogged, const ClipVolume& view, float fogEnd) const {
  if (squareCount <= 0) return;
  const int n = squareCount;
  quads.color(1.0f, 1.0f, 1.0f, 1.0f);
  if (fogged) fogged->color(1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // The same corners as appendSquares, so the GL gets the same numbers.
      Vector3 corners[4];
      squareCorners(i, j, corners);
      if (view.outside(corners, 4)) continue;
      if (fogged && wholeSquareBeyond(corners, lastCamera, fogEnd)) {
        for (const Vector3& corner : corners) fogged->vertex(corner);
      } else {
        appendSquare(quads, corners);
      }
    }
  }
}

}  // namespace scenes
