/*
 * Draws the site in layers: each ley network, then the fountain particles tinted
 * "lumenhavenparticlecolor", then the beams as additive untextured triangles, leaving blending off
 * at the end.
 */
#include "render/GL.h"
#include "scenes/Lumenhaven.h"
#include "scenes/VertexBatch.h"
#include "render/SceneContext.h"

namespace scenes {

void Lumenhaven::draw(const render::SceneContext& context, int time) const {
  for (const auto& network : leyNetworks) network->draw(context, time);
  drawBillboards(context.textures, particles, context.params.getColor3("lumenhavenparticlecolor"));

  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  VertexBatch triangles(VertexBatch::Primitive::Triangles);
  appendBeams(triangles);
  triangles.submit();
  glDisable(GL_BLEND);
}

}  // namespace scenes
