#include "render/Mesh.h"

#include <cmath>

#include "render/VertexBuffer.h"
#include "base/Log.h"

using demomath::Vector3;

namespace {

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// True when a 1-based index names an entry of a list of `size` entries.
bool inList(int index, std::size_t size) { return index >= 1 && static_cast<std::size_t>(index) <= size; }

}  // namespace

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

void Mesh::reset() {
  positions.clear();
  faces.clear();
  texcoords.clear();
  normals.clear();
  vertices.clear();
  triangles.clear();
  vertexBuffer.reset();
  name = "unnamed mesh";
  hasTexcoords = false;
  skippedFaces = 0;
  nonFiniteVertices = 0;
}

void Mesh::build() {
  vertices.clear();
  triangles.clear();
  skippedFaces = 0;
  nonFiniteVertices = 0;
  vertices.reserve(faces.size() * 3);
  triangles.reserve(faces.size());

  for (const Face& face : faces) {
    // Only the first three face vertices are used: a quad gives one triangle.
    bool usable = face.positionIndices.size() >= 3 && face.texcoordIndices.size() >= 3 &&
                  face.normalIndices.size() >= 3;
    for (int k = 0; usable && k < 3; ++k) {
      const int t = face.texcoordIndices[k];
      usable = inList(face.positionIndices[k], positions.size()) && (t == 0 || inList(t, texcoords.size()));
    }
    if (!usable) {
      ++skippedFaces;
      continue;
    }
    const int first = static_cast<int>(vertices.size());
    for (int k = 0; k < 3; ++k) {
      MeshVertex vertex;
      vertex.position = positions[face.positionIndices[k] - 1];
      // "7/2" repeats the texture index as the normal index, so a file
      // without normals still names one; such a vertex just has no normal.
      const int n = face.normalIndices[k];
      if (inList(n, normals.size())) vertex.normal = normals[n - 1];
      const int t = face.texcoordIndices[k];
      if (t > 0) {
        vertex.u = texcoords[t - 1].u;
        vertex.v = texcoords[t - 1].v;
        hasTexcoords = true;
      }
      vertices.push_back(vertex);
    }
    Triangle triangle;
    triangle.index[0] = first;
    triangle.index[1] = first + 1;
    triangle.index[2] = first + 2;
    triangles.push_back(triangle);
  }

  logEntry("  mesh contains ", vertices.size(), " vertices and ", triangles.size(), " triangles");
  if (skippedFaces > 0)
    logEntry("  mesh skipped ", skippedFaces, " faces with fewer than three vertices or an index out of range");

  // Normalise so the vertex farthest from the origin ends at distance 1.
  // Lengths are summed in double so that large but valid coordinates do not
  // overflow, and vertices that are not finite (a "v" line with w = 0) are
  // left out so one broken vertex does not collapse the whole mesh.
  double largest = 0.0;
  for (const MeshVertex& vertex : vertices) {
    if (!isFinite(vertex.position)) {
      ++nonFiniteVertices;
      continue;
    }
    const double x = vertex.position.x, y = vertex.position.y, z = vertex.position.z;
    const double squared = x * x + y * y + z * z;
    if (squared > largest) largest = squared;
  }
  if (nonFiniteVertices > 0)
    logEntry("  mesh has ", nonFiniteVertices, " vertices whose coordinates are not finite numbers");
  if (largest > 0.0) {
    const float factor = static_cast<float>(1.0 / std::sqrt(largest));
    for (MeshVertex& vertex : vertices) vertex.position *= factor;
  }

  // Centre on the average position. Scaling came first, so the farthest
  // vertex may end slightly beyond distance 1 from the new origin.
  double sx = 0.0, sy = 0.0, sz = 0.0;
  std::size_t counted = 0;
  for (const MeshVertex& vertex : vertices) {
    if (!isFinite(vertex.position)) continue;
    sx += vertex.position.x;
    sy += vertex.position.y;
    sz += vertex.position.z;
    ++counted;
  }
  if (counted > 0) {
    const double inverse = 1.0 / static_cast<double>(counted);
    const Vector3 centre(static_cast<float>(sx * inverse), static_cast<float>(sy * inverse),
                         static_cast<float>(sz * inverse));
    for (MeshVertex& vertex : vertices) vertex.position -= centre;
  }
}
