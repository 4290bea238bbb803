// The globe: its faces, its descent and break-up, and its drawing batches.

#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "math/Random.h"
#include "scenes/Globe.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

using demomath::Vector3;
using scenes::Globe;

namespace {

// Globe tests on the shared scene fixture, with no extra setup.
class GlobeTest : public SceneTest {};

TEST_F(GlobeTest, HasSixteenHundredTwentyFlatFacesSortedByFirstVertexHeight) {
  Globe globe;
  globe.initDefault(params());
  // 20 icosahedron faces × 3⁴ from four centroid passes gives 1620.
  ASSERT_EQ(globe.faces.size(), 1620u);
  for (size_t i = 1; i < globe.faces.size(); ++i) {
    EXPECT_LE(globe.faces[i - 1].vertexA.y, globe.faces[i].vertexA.y) << i;
  }
  // Centroids stay on the flat facets: no vertex is farther out than the
  // icosahedron's corners (circumradius x "globesize" 8), and the
  // innermost are well inside the sphere.
  float nearest = 1e9f;
  for (const scenes::GlobeFace& f : globe.faces) {
    for (const Vector3& v : {f.vertexA, f.vertexB, f.vertexC}) {
      // The 1e-3 allows for float rounding at the corners.
      EXPECT_LE(v.length(), 8.0f + 1e-3f);
      nearest = std::min(nearest, v.length());
    }
  }
  EXPECT_LT(nearest, 8.0f * 0.8f);
  // The default spin added by each update.
  EXPECT_EQ(globe.spin, Vector3(0.001f, 0.002f, 0.0f));
}

TEST_F(GlobeTest, IcosahedronIsRegularWithCircumradiusOne) {
  for (const Vector3& v : Globe::kIcosahedronVertices) EXPECT_NEAR(v.length(), 1.0f, 1e-4f);
  for (const auto& face : Globe::kIcosahedronFaceTable) {
    for (int e = 0; e < 3; ++e) {
      const Vector3 a = Globe::kIcosahedronVertices[face[e]];
      const Vector3 b = Globe::kIcosahedronVertices[face[(e + 1) % 3]];
      // 1.05146 is the edge length of a regular icosahedron with circumradius 1.
      EXPECT_NEAR((a - b).length(), 1.05146f, 1e-3f);  // every edge the same
    }
  }
}

TEST_F(GlobeTest, PassesMultiplyFacesByThreeOrFour) {
  struct Case {
    int passes;
    bool centroid;
    size_t faces;
  };
  // Centroid splitting gives three faces per face, so 20 becomes 60. The other way gives four, so
  // two passes make 20 × 16 = 320.
  for (const Case& c : {Case{0, true, 20}, Case{1, true, 60}, Case{2, false, 320}}) {
    Globe globe;
    globe.init(params(), Globe::kIcosahedronFaces, Globe::kIcosahedronVertices, Globe::kIcosahedronFaceTable,
               c.passes, c.centroid);
    EXPECT_EQ(globe.faces.size(), c.faces);
  }
}

TEST_F(GlobeTest, DescendsOnArrivalAndSpins) {
  addEvent("arrival", 1000, 2000);
  Globe globe;
  globe.initDefault(params());
  setTime(0);
  globe.update(context(), now(), 0.0f);
  // Before "arrival" starts at 1000.
  EXPECT_TRUE(near(globe.center, Vector3(0, 25 + 40, 0)));  // "globe_y_fadein" 40 above
  setTime(2000);
  globe.update(context(), now(), 0.0f);
  EXPECT_GT(globe.center.y, 25.0f);
  EXPECT_LT(globe.center.y, 65.0f);
  // At 3000, the arrival's start plus its length, the globe is at rest.
  setTime(3000);
  globe.update(context(), now(), 0.0f);
  EXPECT_TRUE(near(globe.center, Vector3(0, 25, 0)));
  EXPECT_EQ(globe.beamPoint(), globe.center);
  // Three updates at spin (0.001, 0.002, 0) add up to (0.003, 0.006, 0).
  EXPECT_TRUE(near(globe.orientation, Vector3(0.003f, 0.006f, 0)));
}

TEST_F(GlobeTest, PresenceFollowsTheApocalypse) {
  Globe globe;
  globe.initDefault(params());
  for (float p : {0.0f, 0.25f, 1.0f}) {
    globe.update(context(), now(), p);
    // Exact equality: presence is 1 minus the apocalypse value.
    for (const scenes::GlobeFace& f : globe.faces) ASSERT_EQ(f.presence, 1.0f - p);
  }
  // At presence 0 nothing of the globe is visible.
  scenes::VertexBatch lines(scenes::VertexBatch::Primitive::Lines);
  scenes::VertexBatch triangles;
  // The last update used apocalypse 1, so every face has presence 0 here.
  globe.appendWireframe(lines, 1.0f, 1.0f, 1.0f);
  globe.appendFacets(triangles, 1.0f, 1.0f);
  // Six line vertices per face (two per edge) and three triangle vertices per face.
  ASSERT_EQ(lines.size(), 1620u * 6u);
  ASSERT_EQ(triangles.size(), 1620u * 3u);
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines.colorAt(i).a, 0.0f);
  for (size_t i = 0; i < triangles.size(); ++i) ASSERT_EQ(triangles.colorAt(i).a, 0.0f);
  // ... and the facets have flown out to 1.7 times their place.
  EXPECT_TRUE(near(triangles.positionAt(0), globe.faces[0].vertexA * 1.7f));
}

TEST_F(GlobeTest, WireframeDrawsOneNumberPerFaceAndFacetsOnePerFrame) {
  Globe globe;
  globe.initDefault(params());
  globe.update(context(), now(), 0.0f);
  demomath::seedRandom(9);
  // One draw per face for the wireframe plus one for the facets. The draw after those is the
  // expected next one.
  for (int i = 0; i < 1620 + 1; ++i) demomath::randomUInt();
  const uint32_t expected = demomath::randomUInt();
  demomath::seedRandom(9);
  scenes::VertexBatch lines(scenes::VertexBatch::Primitive::Lines);
  scenes::VertexBatch triangles;
  globe.appendWireframe(lines, 0.0f, 1.0f, 0.0f);
  globe.appendFacets(triangles, 0.0f, 0.0f);
  EXPECT_EQ(demomath::randomUInt(), expected);
  // Without ripple the edges sit just outside the facets.
  EXPECT_TRUE(near(lines.positionAt(0), globe.faces[0].vertexA * 1.002f));
  EXPECT_TRUE(near(lines.positionAt(1), globe.faces[0].vertexB * 1.002f));
  EXPECT_TRUE(near(lines.positionAt(5), globe.faces[0].vertexA * 1.002f));
  // e = (0.2 x 0.03 + 0.02) x arrival at heartbeat 0; facets at 0.01 alpha.
  EXPECT_NEAR(lines.colorAt(0).a, 0.026f, 1e-6f);
  EXPECT_NEAR(triangles.colorAt(0).a, 0.01f, 1e-6f);
}

TEST_F(GlobeTest, NewOrientationIsARandomPointTimesTwoPi) {
  Globe globe;
  demomath::seedRandom(4);
  const Vector3 expected = demomath::randomOnSphere(1.0f) * (2.0f * 3.141592f);
  demomath::seedRandom(4);
  globe.newOrientation();
  // Exact equality: the same draw goes through the same arithmetic.
  EXPECT_EQ(globe.orientation, expected);
}

}  // namespace
