// The OBJ reader and Mesh::build without a GL context: tokens, w division,
// face rules, normalising and centring, and broken files.

#include <gtest/gtest.h>

#include <cmath>

#include "support/CapturedLog.h"
#include "render/Mesh.h"
#include "render/ObjReader.h"

using demomath::Vector3;

namespace {

void expectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

Vector3 average(const Mesh& mesh) {
  Vector3 sum;
  for (const MeshVertex& v : mesh.vertices) sum += v.position;
  return sum * (1.0f / static_cast<float>(mesh.vertices.size()));
}

float farthest(const Mesh& mesh) {
  float best = 0.0f;
  for (const MeshVertex& v : mesh.vertices) best = std::max(best, v.position.length());
  return best;
}

}  // namespace

TEST(ObjFaceVertex, TokensSplitAtSlashes) {
  struct Case {
    const char* token;
    int position, texcoord, normal;
  };
  const Case cases[] = {
      {"7", 7, 0, 0},
      {"7//3", 7, 0, 3},
      {"7/2", 7, 2, 2},  // no second slash: the rest is both indices
      {"7/2/5", 7, 2, 5},
      {"/2/3", 0, 2, 3},
      {"7/", 7, 0, 0},
      {"7//", 7, 0, 0},
      {"1/2/3/4", 1, 2, 3},  // trailing characters ignored
      {"x/y/z", 0, 0, 0},
      {"+3", 3, 0, 0},
      {"-1/-2/-3", -1, -2, -3},
      {"99999999999", 0, 0, 0},  // outside 32 bits reads as 0
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const FaceVertex v = parseFaceVertex(c.token);
    EXPECT_EQ(v.position, c.position) << c.token;
    EXPECT_EQ(v.texcoord, c.texcoord) << c.token;
    EXPECT_EQ(v.normal, c.normal) << c.token;
  }
}

TEST(ObjReader, OneTriangleIsNormalisedThenCentred) {
  CapturedLog log;
  const auto mesh = parseObj({"# a triangle", "v 0 0 0", "v 2 0 0", "v 0 2 0", "f 1 2 3"}, "tri.obj");
  EXPECT_TRUE(log.contains("Parsing mesh tri.obj\n"));
  EXPECT_TRUE(log.contains("  mesh contains 3 vertices and 1 triangles\n"));
  ASSERT_EQ(mesh->vertices.size(), 3u);
  ASSERT_EQ(mesh->triangles.size(), 1u);
  EXPECT_EQ(mesh->triangles[0].index[0], 0);
  EXPECT_EQ(mesh->triangles[0].index[2], 2);
  // Scaled by 1/2 so (2,0,0) reached distance 1, then moved by the average (1/3, 1/3, 0).
  const float third = 1.0f / 3.0f;
  expectNear(mesh->vertices[0].position, Vector3(-third, -third, 0), "first");
  expectNear(mesh->vertices[1].position, Vector3(1 - third, -third, 0), "second");
  expectNear(mesh->vertices[2].position, Vector3(-third, 1 - third, 0), "third");
  expectNear(average(*mesh), Vector3(), "average");
  EXPECT_EQ(mesh->name, "tri.obj");
  EXPECT_FALSE(mesh->hasTexcoords);
}

TEST(ObjReader, FourNumbersDivideByW) {
  const auto mesh = parseObj({"v 2 4 6 2", "v 2 4 6 2 9", "v 1 2", "vn 0 0 4 2", "vt 0.25 0.75 1"}, "w.obj");
  ASSERT_EQ(mesh->positions.size(), 3u);
  EXPECT_EQ(mesh->positions[0], Vector3(1, 2, 3));
  EXPECT_EQ(mesh->positions[1], Vector3(2, 4, 6));  // w is read only from exactly five tokens
  EXPECT_EQ(mesh->positions[2], Vector3(1, 2, 0));  // a missing number reads as 0
  EXPECT_EQ(mesh->normals[0], Vector3(0, 0, 2));
  EXPECT_FLOAT_EQ(mesh->texcoords[0].u, 0.25f);
  EXPECT_FLOAT_EQ(mesh->texcoords[0].v, 0.75f);
}

TEST(ObjReader, FacesTakeTheirFirstThreeVerticesAndOptionalAttributes) {
  const std::vector<std::string> lines = {
      "v -1 -1 0", "v 1 -1 0", "v 1 1 0", "v -1 1 0",
      "vt 0 0", "vt 1 0", "vt 1 1",
      "vn 0 0 1", "vn 0 1 0", "vn 1 0 0",
      "f 1 2 3 4",           // a quad gives one triangle
      "f 1//3 2//2 3//1",    // normals without texture coordinates
      "f 1/1 2/2 3/3",       // texture coordinates; the repeated index names a normal
  };
  const auto mesh = parseObj(lines, "attrs.obj");
  ASSERT_EQ(mesh->triangles.size(), 3u);
  EXPECT_EQ(mesh->vertices[0].normal, Vector3());
  EXPECT_EQ(mesh->vertices[3].normal, Vector3(1, 0, 0));
  EXPECT_EQ(mesh->vertices[4].normal, Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(mesh->vertices[3].u, 0.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[7].u, 1.0f);
  EXPECT_FLOAT_EQ(mesh->vertices[8].v, 1.0f);
  EXPECT_EQ(mesh->vertices[8].normal, Vector3(1, 0, 0));
  EXPECT_TRUE(mesh->hasTexcoords);
}

TEST(ObjReader, TextureCoordinatesWithoutNormalsStillMakeTriangles) {
  // "1/1" repeats 1 as the normal index; with no normals in the file that
  // names nothing, and the vertex simply has no normal.
  const auto mesh = parseObj({"v 0 0 0", "v 1 0 0", "v 0 1 0", "vt 0 0", "vt 1 0", "vt 0 1", "f 1/1 2/2 3/3"}, "uv.obj");
  ASSERT_EQ(mesh->triangles.size(), 1u);
  EXPECT_TRUE(mesh->hasTexcoords);
  EXPECT_FLOAT_EQ(mesh->vertices[1].u, 1.0f);
  EXPECT_EQ(mesh->vertices[1].normal, Vector3());
}

TEST(ObjReader, BrokenFacesAreSkippedAndCounted) {
  const std::vector<std::string> threeVertices = {"v 0 0 0", "v 1 0 0", "v 0 1 0", "vt 0 0"};
  struct Case {
    const char* face;
    std::size_t triangles;
  };
  const Case cases[] = {
      {"f 1 2 4", 0},           // position beyond the list
      {"f 0 1 2", 0},           // 0 names nothing
      {"f 1 2", 0},             // too few vertices
      {"f", 0},
      {"f 1/2 2/1 3/1", 0},     // texture index beyond the list
      {"f 1/-2 2/1 3/1", 0},    // relative texture index before the first
      {"f -3 -2 -1", 1},        // relative indices count back from the last vertex
      {"f -4 -2 -1", 0},        // ... but not past the first
      {"f 1//9 2//9 3//9", 1},  // a normal that does not exist is no normal
      {"f a b c", 0},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    std::vector<std::string> lines = threeVertices;
    lines.push_back(c.face);
    const auto mesh = parseObj(lines, "bad.obj");
    EXPECT_EQ(mesh->triangles.size(), c.triangles) << c.face;
    EXPECT_EQ(mesh->skippedFaces, c.triangles == 0 ? 1 : 0) << c.face;
    EXPECT_EQ(log.contains("  mesh skipped 1 faces with fewer than three vertices or an index out of range\n"),
              c.triangles == 0)
        << c.face;
  }
}

TEST(ObjReader, RelativeIndicesCountFromTheFaceNotTheFileEnd) {
  const auto mesh = parseObj({"v 0 0 0", "v 4 0 0", "v 0 4 0", "f -3 -2 -1", "v 9 9 9"}, "rel.obj");
  ASSERT_EQ(mesh->faces.size(), 1u);
  EXPECT_EQ(mesh->faces[0].positionIndices, (std::vector<int>{1, 2, 3}));
}

TEST(ObjReader, EmptyAndCommentOnlyFilesGiveAnEmptyMesh) {
  for (const auto& lines : {std::vector<std::string>{}, std::vector<std::string>{"# nothing", "", "g group", "mtllib a.mtl"}}) {
    CapturedLog log;
    const auto mesh = parseObj(lines, "empty.obj");
    EXPECT_TRUE(mesh->vertices.empty());
    EXPECT_TRUE(log.contains("  mesh contains 0 vertices and 0 triangles\n"));
  }
}

TEST(ObjReader, UnreadableNumbersAreZero) {
  const auto mesh = parseObj({"v nan 1 inf", "v 1.5abc -2e1 x", "v 1e999 0 0"}, "nums.obj");
  EXPECT_EQ(mesh->positions[0], Vector3(0, 1, 0));
  EXPECT_EQ(mesh->positions[1], Vector3(1.5f, -20.0f, 0));
  EXPECT_EQ(mesh->positions[2], Vector3(0, 0, 0));
}

TEST(ObjReader, AVertexWithWZeroDoesNotSpoilTheRestOfTheMesh) {
  CapturedLog log;
  const auto mesh = parseObj({"v 0 0 0", "v 2 0 0", "v 0 2 0", "v 1 1 1 0", "f 1 2 3", "f 1 2 4"}, "w0.obj");
  ASSERT_EQ(mesh->vertices.size(), 6u);
  EXPECT_EQ(mesh->nonFiniteVertices, 1);
  EXPECT_TRUE(log.contains("  mesh has 1 vertices whose coordinates are not finite numbers\n"));
  // The finite vertices are scaled and centred as if the broken one were absent.
  for (int i = 0; i < 5; ++i) {
    const Vector3& p = mesh->vertices[static_cast<std::size_t>(i)].position;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
  }
  // Five finite vertices: (0,0,0), (1,0,0), (0,1,0), (0,0,0), (1,0,0) after scaling.
  expectNear(mesh->vertices[1].position, Vector3(1 - 0.4f, -0.2f, 0), "second");
}

TEST(ObjReader, HugeCoordinatesStillNormaliseToUnitSize) {
  // Squared lengths of these overflow a float.
  const auto mesh = parseObj({"v 3e30 0 0", "v -3e30 0 0", "v 0 1e30 0", "f 1 2 3"}, "big.obj");
  EXPECT_NEAR(mesh->vertices[0].position.x - mesh->vertices[1].position.x, 2.0f, 1e-5f);
  EXPECT_LT(farthest(*mesh), 1.1f);
  EXPECT_GT(farthest(*mesh), 0.9f);
}

TEST(ObjReader, ResetForgetsEverything) {
  auto mesh = parseObj({"v 0 0 0", "v 1 0 0", "v 0 1 0", "vt 0 0", "f 1/1 2/1 3/1"}, "x.obj");
  mesh->reset();
  EXPECT_EQ(mesh->name, "unnamed mesh");
  EXPECT_TRUE(mesh->positions.empty() && mesh->faces.empty() && mesh->texcoords.empty() &&
              mesh->vertices.empty() && mesh->triangles.empty());
  EXPECT_FALSE(mesh->hasTexcoords);
  EXPECT_EQ(mesh->vertexBuffer, nullptr);
}

TEST(ObjReader, AnUnreadableFileGivesNoMesh) {
  CapturedLog log;
  EXPECT_EQ(readObj("/nonexistent/cube.obj"), nullptr);
  EXPECT_TRUE(log.contains("Could not open file /nonexistent/cube.obj for reading"));
  EXPECT_FALSE(log.contains("Parsing mesh"));
}
