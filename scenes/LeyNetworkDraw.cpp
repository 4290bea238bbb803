#include "render/GL.h"
#include "scenes/LeyNetwork.h"
#include "scenes/SyncReadings.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

namespace scenes {

void LeyNetwork::draw() const {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  VertexBatch lines(VertexBatch::Primitive::Lines);
  appendLines(lines);
  lines.submit();

  Params& params = Params::instance();
  const demomath::Color3 color = params.getColor3("leyparticlecolor")
                                     .lerp(params.getColor3("leyparticlecolor2"),
                                           eventProgress("newworld"));
  drawBillboards(leyParticles, color);
}

}  // namespace scenes
