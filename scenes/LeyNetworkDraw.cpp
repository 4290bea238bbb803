/*
 * Draws a network's lines untextured with additive blending, then its particles as billboards
 * tinted from "leyparticlecolor" towards "leyparticlecolor2" as "newworld" progresses.
 */
#include "render/GL.h"
#include "scenes/LeyNetwork.h"
#include "scenes/VertexBatch.h"
#include "render/SceneContext.h"

namespace scenes {

void LeyNetwork::draw(const render::SceneContext& context, int time) const {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // Additive: where lines cross they brighten rather than cover each other.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  VertexBatch lines(VertexBatch::Primitive::Lines);
  appendLines(context, time, lines);
  lines.submit();

  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const demomath::Color3 color = params.getColor3("leyparticlecolor")
                                     .lerp(params.getColor3("leyparticlecolor2"),
                                           sync.eventProgress("newworld", time));
  drawBillboards(context.textures, leyParticles, color);
}

}  // namespace scenes
