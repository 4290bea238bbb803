/*
 * Emits the four textured corners of a rectangle centred on c in the plane z = c.z, with u
 * mirrored along x, and computes the centre of an image drifting with the scene position.
 */
#include "scenes/LogoQuad.h"

#include "scenes/VertexBatch.h"

namespace scenes {

using demomath::Vector3;

void appendLogoQuad(VertexBatch& quads, const Vector3& c, float width, float height) {
  const float hw = width / 2.0f;
  const float hh = height / 2.0f;
  quads.texCoord(1.0f, 1.0f);
  quads.vertex(c.x - hw, c.y - hh, c.z);
  quads.texCoord(0.0f, 1.0f);
  quads.vertex(c.x + hw, c.y - hh, c.z);
  quads.texCoord(0.0f, 0.0f);
  quads.vertex(c.x + hw, c.y + hh, c.z);
  quads.texCoord(1.0f, 0.0f);
  quads.vertex(c.x - hw, c.y + hh, c.z);
}

// Example: pos (0,0,0), delta (2,0,0) and position 0.5 give (1,0,0).
Vector3 logoCenter(const Vector3& pos, const Vector3& delta, float scenePosition) {
  return pos + delta * scenePosition;
}

}  // namespace scenes
