/*
 * Sends a material's stored colours and shininess to fixed-function OpenGL lighting; apply counts
 * each call in the render statistics even when every flag is false.
 */
#include "render/Material.h"

#include "render/RenderStats.h"
#include "render/GL.h"

void Material::apply(bool useDiffuse, bool useAmbient, bool useSpecular, bool useEmission,
                     bool useShininess) const {
  RenderStats::instance().materialsBound++;
  if (useDiffuse) glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse.data());
  if (useAmbient) glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient.data());
  if (useSpecular) glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular.data());
  if (useEmission) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission.data());
  if (useShininess) glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}
