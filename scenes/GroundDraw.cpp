#include <cmath>

#include "render/GL.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "scenes/ClipVolume.h"
#include "scenes/Ground.h"
#include "scenes/VertexBatch.h"
#include "render/SceneContext.h"

namespace scenes {

void Ground::draw(const render::SceneContext& context) const {
  ShaderManager& shaders = context.shaders;
  Shader* shader = shaders.getShader("ground");
  if (!shader) return;  // logged by the manager; the fog look needs it
  shader->bind();
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  context.textures.bindTexture(texture, GL_TEXTURE0);

  const script::ParamView& params = context.params;
  const float fogStart = params.getFloat("fogstart");
  const float fogEnd = params.getFloat("fogend");
  shader->setUniform3f("cameraposition", lastCamera.x, lastCamera.y, lastCamera.z);
  shader->setUniform1f("fogstart", fogStart);
  shader->setUniform1f("fogend", fogEnd);
  shader->setUniform1i("groundtexture", 0);

  // The fog is whole from fogend on only when the ramp runs forwards
  // (smoothstep of a reversed or empty ramp is undefined), and only the
  // ground program draws it (one that did not link draws the fixed
  // pipeline's plain texture instead). The fog shader is looked up only
  // then, so an older data folder without it logs nothing and draws every
  // square with the ground shader.
  Shader* fog = nullptr;
  if (shader->linked && fogEnd > fogStart && std::isfinite(fogEnd)) {
    Shader* found = shaders.findShader("groundfog");
    if (found && found->works()) fog = found;
  }

  GLfloat projection[16];
  GLfloat modelView[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  const ClipVolume view(projection, modelView);

  VertexBatch quads(VertexBatch::Primitive::Quads, true);
  VertexBatch fogged(VertexBatch::Primitive::Quads);
  appendSquaresInView(quads, fog ? &fogged : nullptr, view, fogEnd);
  quads.submit();
  if (!fogged.empty()) {
    // Squares do not overlap and nothing blends: the order of the two
    // draws changes no pixel.
    fog->bind();
    fogged.submit();
  }
  shaders.unbindShader();
}

}  // namespace scenes
