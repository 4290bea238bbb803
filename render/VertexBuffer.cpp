/*
 * Flattens a mesh's indexed triangles into three unindexed float arrays, corner after corner, and
 * copies each array into its own ARB array buffer. draw points the fixed-function vertex,
 * texture-coordinate and normal arrays at those buffers and draws them as triangles, and release
 * deletes them. create must run first; before that, draw only logs.
 */
#include "render/VertexBuffer.h"

#include <vector>

#include "render/GL.h"
#include "render/Mesh.h"
#include "base/Log.h"

namespace {

void upload(GLuint buffer, const std::vector<float>& data) {
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
  // Static-draw usage: the data is written once here and afterwards only read by draws.
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(data.size() * sizeof(float)), data.data(),
                  GL_STATIC_DRAW_ARB);
  // Unbound so that no later client-memory array is read as an offset into this buffer.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

}  // namespace

void VertexBuffer::create(const Mesh& mesh) {
  hasTexcoords = mesh.hasTexcoords;
  if (mesh.triangles.empty()) {
    logEntry("    Trying to create a VBO with no data for mesh ", mesh.name, "!");
    return;
  }
  std::vector<float> positions;
  std::vector<float> texcoords;
  std::vector<float> normals;
  // Each triangle has three corners, each with three position floats (9 per triangle) and two
  // texture floats (6); two triangles give 18 position floats and a vertexCount of 6.
  positions.reserve(mesh.triangles.size() * 9);
  texcoords.reserve(mesh.triangles.size() * 6);
  normals.reserve(mesh.triangles.size() * 9);
  for (const Triangle& triangle : mesh.triangles) {
    for (int corner : triangle.index) {
      const MeshVertex& vertex = mesh.vertices[static_cast<std::size_t>(corner)];
      positions.insert(positions.end(), {vertex.position.x, vertex.position.y, vertex.position.z});
      texcoords.insert(texcoords.end(), {vertex.u, vertex.v});
      normals.insert(normals.end(), {vertex.normal.x, vertex.normal.y, vertex.normal.z});
    }
  }
  vertexCount = static_cast<int>(mesh.triangles.size() * 3);

  GLuint names[3] = {0, 0, 0};
  glGenBuffersARB(3, names);
  positionBuffer = names[0];
  texcoordBuffer = names[1];
  normalBuffer = names[2];
  upload(positionBuffer, positions);
  upload(texcoordBuffer, texcoords);
  upload(normalBuffer, normals);
  valid = true;
  hasNormals = true;
}

void VertexBuffer::draw() {
  if (!valid) {
    logEntry("trying to render a VBO that has no vertices");
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionBuffer);
  // With a buffer bound, the null pointer means offset 0 into that buffer.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, texcoordBuffer);
  glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
  if (hasNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  // Leaves depth testing on and blending off for whatever draws next.
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  // Unbind the array buffer: while one is bound, the client-memory arrays
  // that other drawing code passes to glVertexPointer would be taken as
  // offsets into this buffer.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void VertexBuffer::release() {
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  GLuint* const buffers[3] = {&positionBuffer, &texcoordBuffer, &normalBuffer};
  for (GLuint* buffer : buffers) {
    // Absent buffers are skipped, so a second release deletes nothing.
    if (*buffer != kNoBuffer) glDeleteBuffersARB(1, buffer);
    *buffer = kNoBuffer;
  }
  // Clearing valid makes draw log instead of using the deleted buffers.
  valid = false;
}
