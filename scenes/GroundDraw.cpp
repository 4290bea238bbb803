#include "render/GL.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "scenes/Ground.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

namespace scenes {

void Ground::draw() const {
  ShaderManager& shaders = ShaderManager::instance();
  Shader* shader = shaders.getShader("ground");
  if (!shader) return;  // logged by the manager; the fog look needs it
  shader->bind();
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  TextureManager::instance().bindTexture(texture, GL_TEXTURE0);

  Params& params = Params::instance();
  shader->setUniform3f("cameraposition", lastCamera.x, lastCamera.y, lastCamera.z);
  shader->setUniform1f("fogstart", params.getFloat("fogstart"));
  shader->setUniform1f("fogend", params.getFloat("fogend"));
  shader->setUniform1i("groundtexture", 0);

  VertexBatch quads(VertexBatch::Primitive::Quads, true);
  appendSquares(quads);
  quads.submit();
  shaders.unbindShader();
}

}  // namespace scenes
