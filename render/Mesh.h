#pragma once
// Mesh: a triangle list read from a Wavefront OBJ file (see ObjReader.h),
// turned into unshared vertices, three per triangle, scaled so the farthest
// vertex is at distance 1 from the origin and then centred on the vertex
// average. It draws from its vertex buffer, or in immediate mode for
// wireframe.
//
// What it does NOT do: share vertices, compute normals, or read material
// libraries. The CPU half (reset, build) makes no GL call, so the reader can
// be tested without a context; drawing lives in MeshDraw.cpp.

#include <memory>
#include <string>
#include <vector>

#include "math/Vector3.h"

class VertexBuffer;

// One "f" line: parallel lists of 1-based indices, one entry per face vertex.
// 0 means the index was not given.
struct Face {
  std::vector<int> positionIndices;
  std::vector<int> texcoordIndices;
  std::vector<int> normalIndices;
};

struct MeshVertex {
  demomath::Vector3 position;
  demomath::Vector3 normal;
  float u = 0.0f;
  float v = 0.0f;
};

// Three indices into Mesh::vertices.
struct Triangle {
  int index[3] = {0, 0, 0};
};

struct TexCoord {
  float u = 0.0f;
  float v = 0.0f;
};

class Mesh {
 public:
  static constexpr int DRAW_TEXTURED = 0x01;
  static constexpr int DRAW_WIREFRAME = 0x02;

  Mesh();
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Empties every list, forgets the vertex buffer, names the mesh
  // "unnamed mesh" and clears hasTexcoords.
  void reset();
  // Builds vertices and triangles from the faces, logs the counts, then
  // normalises and centres the positions.
  void build();
  // Counts in the render statistics, then draws from the vertex buffer, or
  // in immediate mode when there is none or wireframe is asked for.
  void draw(int flags);

  std::string name = "unnamed mesh";
  std::vector<demomath::Vector3> positions;
  std::vector<Face> faces;
  std::vector<TexCoord> texcoords;
  std::vector<demomath::Vector3> normals;
  std::vector<MeshVertex> vertices;
  std::vector<Triangle> triangles;
  bool hasTexcoords = false;
  std::unique_ptr<VertexBuffer> vertexBuffer;
  // Faces that build left out (too few vertices, or an index that names
  // nothing), and vertices whose coordinates are not finite numbers.
  int skippedFaces = 0;
  int nonFiniteVertices = 0;
};
