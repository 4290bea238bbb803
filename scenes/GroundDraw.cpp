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

  GLfloat projection[16];
  GLfloat modelView[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  const ClipVolume view(projection, modelView);

  VertexBatch quads(VertexBatch::Primitive::Quads, true);
  appendSquaresInView(quads, nullptr, view, fogEnd);
  quads.submit();
  shaders.unbindShader();
}

}  // namespace scenes
