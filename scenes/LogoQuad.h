#pragma once
// The logo quad shared by the title scene and Mordvale's title and credit
// images: a textured rectangle of w x h around a centre, facing a camera at
// (0, 0, -10) looking along +z. World +x is screen left there, so the u
// coordinate runs from 1 on the -x side to 0 on the +x side.

#include <string>

#include "math/Vector3.h"

class TextureManager;

namespace scenes {

class VertexBatch;

void appendLogoQuad(VertexBatch& quads, const demomath::Vector3& center, float width, float height);

// The centre of an image that drifts over a scene: pos + delta x position.
demomath::Vector3 logoCenter(const demomath::Vector3& pos, const demomath::Vector3& delta,
                             float scenePosition);

// Draws the named texture as a logo quad, additively blended in white at the
// given alpha; its size is the image's pixel size times sizeFactor. Depth
// testing is off while it draws and on again afterwards. Skipped (nothing
// drawn) when the texture has no image.
void drawLogoQuad(TextureManager& textures, const std::string& textureName, const demomath::Vector3& center,
                  float sizeFactor, float alpha);

}  // namespace scenes
