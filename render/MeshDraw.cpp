// Mesh::draw: the GL half of Mesh.

#include "render/RenderStats.h"
#include "render/GL.h"
#include "render/Mesh.h"
#include "render/VertexBuffer.h"

void Mesh::draw(int flags) {
  RenderStats::instance().meshesDrawn++;
  const bool wireframe = (flags & DRAW_WIREFRAME) != 0;
  if (vertexBuffer && !wireframe) {
    // Texture coordinates are always in the buffer; the textured bit is
    // for the immediate-mode path only.
    vertexBuffer->draw();
    return;
  }
  const bool textured = (flags & DRAW_TEXTURED) != 0;
  glEnable(GL_DEPTH_TEST);
  if (textured)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
  if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glBegin(GL_TRIANGLES);
  for (const Triangle& triangle : triangles) {
    for (int corner : triangle.index) {
      const MeshVertex& vertex = vertices[static_cast<std::size_t>(corner)];
      if (textured) glTexCoord2f(vertex.u, vertex.v);
      glNormal3f(vertex.normal.x, vertex.normal.y, vertex.normal.z);
      glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
    }
  }
  glEnd();
  if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
