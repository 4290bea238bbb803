#pragma once
// VertexBuffer: a mesh's triangles in three buffer objects (positions,
// texture coordinates, normals), drawn as one GL_TRIANGLES call.
//
// What it does NOT do: index or share vertices, or free its buffers on
// destruction (meshes live as long as the process; release() is explicit,
// and a buffer without a context must be destroyable in tests).

class Mesh;

class VertexBuffer {
 public:
  static constexpr unsigned int kNoBuffer = ~0u;

  // Fills the three buffers from a built mesh. A mesh without triangles logs
  // "    Trying to create a VBO with no data for mesh <name>!" and stays invalid.
  void create(const Mesh& mesh);
  // Draws every vertex; logs "trying to render a VBO that has no vertices"
  // when invalid.
  void draw();
  // Deletes the buffers that exist and marks them absent.
  void release();

  bool valid = false;
  bool hasTexcoords = false;
  bool hasNormals = false;
  int vertexCount = 0;
  unsigned int positionBuffer = kNoBuffer;
  unsigned int texcoordBuffer = kNoBuffer;
  unsigned int normalBuffer = kNoBuffer;
};
