#include "render/GL.h"
#include "scenes/Lumenhaven.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

namespace scenes {

void Lumenhaven::draw() const {
  for (const auto& network : leyNetworks) network->draw();
  drawBillboards(particles, Params::instance().getColor3("lumenhavenparticlecolor"));

  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  VertexBatch triangles(VertexBatch::Primitive::Triangles);
  appendBeams(triangles);
  triangles.submit();
  glDisable(GL_BLEND);
}

}  // namespace scenes
