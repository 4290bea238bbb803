#include "render/GL.h"
#include "render/SceneContext.h"
#include "scenes/Globe.h"
#include "scenes/SceneConstants.h"
#include "scenes/VertexBatch.h"

namespace scenes {

void Globe::draw(const render::SceneContext& context, int time) const {
  const democore::SyncView& sync = context.sync;
  glTranslatef(center.x, center.y, center.z);
  glRotatef(orientation.x * 360.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(orientation.y * 360.0f, 0.0f, 1.0f, 0.0f);
  glRotatef(orientation.z * 360.0f, 0.0f, 0.0f, 1.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_TEXTURE_2D);

  const float heartbeat = sync.triggerValue("heartbeat", time);
  const float arrival = sync.eventProgress("arrival", time);
  const float ripple = sync.triggerValue("ripple", time);

  // Both batches are built whatever they show: building them draws from
  // the generator. One whose alphas are all under half an 8-bit step adds
  // nothing to the picture and is not sent: the wireframe before "arrival"
  // without a ripple, everything once "apocalypse" has taken the facets.
  // The wireframe glows over the facets without hiding them.
  glDepthMask(GL_FALSE);
  VertexBatch lines(VertexBatch::Primitive::Lines);
  appendWireframe(lines, heartbeat, arrival, ripple);
  if (lines.maxAlpha() >= kNoAdditiveStep) {
    lines.submit();
  } else {
    lines.leaveCurrentColor();
  }
  glDepthMask(GL_TRUE);

  VertexBatch triangles(VertexBatch::Primitive::Triangles);
  appendFacets(triangles, heartbeat, sync.triggerValue("glimmer", time));
  if (triangles.maxAlpha() >= kNoAdditiveStep) {
    triangles.submit();
  } else {
    triangles.leaveCurrentColor();
  }
}

}  // namespace scenes
