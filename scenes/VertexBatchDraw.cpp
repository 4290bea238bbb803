// Submitting a VertexBatch: client-side arrays and one glDrawArrays.

#include "render/GL.h"
#include "scenes/VertexBatch.h"

namespace scenes {

namespace {

GLenum glPrimitive(VertexBatch::Primitive primitive) {
  switch (primitive) {
    case VertexBatch::Primitive::Points: return GL_POINTS;
    case VertexBatch::Primitive::Lines: return GL_LINES;
    case VertexBatch::Primitive::LineStrip: return GL_LINE_STRIP;
    case VertexBatch::Primitive::Triangles: return GL_TRIANGLES;
    case VertexBatch::Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case VertexBatch::Primitive::Quads: return GL_QUADS;
  }
  return GL_TRIANGLES;
}

}  // namespace

void VertexBatch::submit() const {
  if (positions_.empty()) return;
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions_.data());
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, 0, colors_.data());
  if (textured_) {
    // Texture coordinates go to unit 0, as glTexCoord2f would send them.
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
  }
  glDrawArrays(glPrimitive(primitive_), 0, static_cast<GLsizei>(size()));
  glPopClientAttrib();
  // With a colour array enabled the current colour is undefined afterwards;
  // leave it at the last vertex's colour, as immediate mode would.
  leaveCurrentColor();
}

void VertexBatch::leaveCurrentColor() const {
  if (colors_.empty()) return;
  const size_t last = colors_.size() - 4;
  glColor4f(colors_[last], colors_[last + 1], colors_[last + 2], colors_[last + 3]);
}

}  // namespace scenes
