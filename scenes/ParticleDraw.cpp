// Particle billboards on screen: one textured quad batch per particle kind.

#include "render/DrawUtil.h"
#include "render/GL.h"
#include "render/TextureManager.h"
#include "scenes/Particle.h"
#include "scenes/VertexBatch.h"

namespace scenes {

// Binds "drop1.png", turns on texturing and additive blending (source alpha, one) and takes the
// camera's right and up axes from cameraAxes. It then submits every particle in one quad batch.
// The state set here is left as it is on return.
void drawBillboards(TextureManager& textures, const std::vector<Particle>& particles,
                    const demomath::Color3& color) {
  textures.bindTexture("drop1.png", GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  demomath::Vector3 right, up, back;
  cameraAxes(right, up, back);
  VertexBatch quads(VertexBatch::Primitive::Quads, true);
  appendBillboards(quads, particles, color, right, up);
  quads.submit();
}

}  // namespace scenes
