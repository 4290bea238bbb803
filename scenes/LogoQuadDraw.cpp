/*
 * Draws a named texture as one additive white quad sized from the image's pixel dimensions, with
 * depth testing off during the draw.
 */
#include "render/GL.h"
#include "render/TextureManager.h"
#include "scenes/LogoQuad.h"
#include "scenes/VertexBatch.h"

namespace scenes {

void drawLogoQuad(TextureManager& textures, const std::string& textureName, const demomath::Vector3& center,
                  float sizeFactor, float alpha) {
  textures.bindTexture(textureName, GL_TEXTURE0);
  const Image* image = textures.getImage(textureName);
  // The texture is bound before this test, so a missing image returns with that binding left in
  // place.
  if (!image) return;  // the picture is not loaded: nothing to show
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  VertexBatch quad(VertexBatch::Primitive::Quads, true);
  quad.color(1.0f, 1.0f, 1.0f, alpha);
  appendLogoQuad(quad, center, image->width * sizeFactor, image->height * sizeFactor);
  quad.submit();
  // Depth testing is switched on afterwards, whatever its state was before the call.
  glEnable(GL_DEPTH_TEST);
}

}  // namespace scenes
