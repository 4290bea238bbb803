/*
 * Stores vertices as flat float arrays that grow in step. color and texCoord only set the current
 * values; vertex appends the position, the current colour and, in a textured batch, the current
 * coordinate. The read-back accessors index these arrays by vertex number.
 */
#include "scenes/VertexBatch.h"

#include <algorithm>

namespace scenes {

// Only the arrays are emptied; the current colour and coordinate carry over to the next vertices.
void VertexBatch::clear() {
  positions_.clear();
  colors_.clear();
  texCoords_.clear();
}

// The count is in vertices and is multiplied by the floats per vertex; an untextured batch
// reserves no coordinates.
void VertexBatch::reserve(std::size_t vertices) {
  positions_.reserve(vertices * 3);
  colors_.reserve(vertices * 4);
  if (textured_) texCoords_.reserve(vertices * 2);
}

void VertexBatch::color(float r, float g, float b, float a) {
  color_[0] = r;
  color_[1] = g;
  color_[2] = b;
  color_[3] = a;
}

void VertexBatch::texCoord(float u, float v) {
  texCoord_[0] = u;
  texCoord_[1] = v;
}

void VertexBatch::vertex(float x, float y, float z) {
  positions_.insert(positions_.end(), {x, y, z});
  colors_.insert(colors_.end(), color_, color_ + 4);
  if (textured_) texCoords_.insert(texCoords_.end(), texCoord_, texCoord_ + 2);
}

float VertexBatch::maxAlpha() const {
  float most = 0.0f;
  // Every fourth float from index 3 is an alpha. The maximum starts at 0, so negative alphas and
  // an empty batch both give 0.
  for (std::size_t i = 3; i < colors_.size(); i += 4) most = std::max(most, colors_[i]);
  return most;
}

// i must be below size(); nothing here checks it.
demomath::Vector3 VertexBatch::positionAt(std::size_t i) const {
  return demomath::Vector3(positions_[i * 3], positions_[i * 3 + 1], positions_[i * 3 + 2]);
}

demomath::Color4 VertexBatch::colorAt(std::size_t i) const {
  return demomath::Color4(colors_[i * 4], colors_[i * 4 + 1], colors_[i * 4 + 2], colors_[i * 4 + 3]);
}

}  // namespace scenes
