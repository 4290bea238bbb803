// The ground grid's scroll and its squares.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "SceneFixture.h"
#include "scenes/ClipVolume.h"
#include "scenes/Ground.h"
#include "scenes/VertexBatch.h"
#include "script/Params.h"

using demomath::Vector3;

namespace {

class GroundTest : public SceneTest {};

struct FollowCase {
  const char* what;
  Vector3 camera;
  Vector3 offset;
};

TEST_F(GroundTest, OffsetWrapsWithinOneSquareKeepingTheSign) {
  const FollowCase cases[] = {
      {"2.5 squares along x", Vector3(25, 0, 0), Vector3(5, 0, 0)},
      {"backwards along z", Vector3(0, 0, -37), Vector3(0, 0, -7)},
      {"height is not wrapped", Vector3(0, 33, 0), Vector3(0, 33, 0)},
      {"exact multiple", Vector3(30, 0, 20), Vector3(0, 0, 0)},
  };
  for (const FollowCase& c : cases) {
    scenes::Ground ground;
    ground.init(params());
    ground.follow(c.camera);
    EXPECT_TRUE(near(ground.offset, c.offset)) << c.what;
    EXPECT_EQ(ground.lastCamera, c.camera) << c.what;
  }
}

TEST_F(GroundTest, OffsetAccumulatesCameraMovementBetweenTicks) {
  scenes::Ground ground;
  ground.init(params());
  ground.follow(Vector3(8, 1, 0));
  ground.follow(Vector3(14, 3, 0));  // moved 6 more: 14 wraps to 4
  EXPECT_TRUE(near(ground.offset, Vector3(4, 3, 0)));
}

TEST_F(GroundTest, WithoutSquareSizeOffsetStaysANumber) {
  Params::instance().reset();
  scenes::Ground ground;
  ground.init(params());  // every parameter missing: size 0
  ground.follow(Vector3(5, 1, 5));
  EXPECT_EQ(ground.offset, Vector3(5, 1, 5));
}

TEST_F(GroundTest, InitReadsTheMordvaleParameters) {
  Params::instance().setNamespace("title");
  scenes::Ground ground;
  ground.init(params());
  EXPECT_EQ(ground.squareSize, 10.0f);
  EXPECT_EQ(ground.squareCount, 40);
  EXPECT_EQ(ground.texture, "groundgrid.png");
}

TEST_F(GroundTest, ThreeSquaresASideSpanMinusOneToTwoSquares) {
  scenes::Ground ground;
  ground.squareSize = 10.0f;
  ground.squareCount = 3;
  ground.offset = Vector3(1, 2, 3);
  scenes::VertexBatch quads(scenes::VertexBatch::Primitive::Quads, true);
  ground.appendSquares(quads);
  ASSERT_EQ(quads.size(), 9u * 4u);
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (size_t i = 0; i < quads.size(); ++i) {
    const Vector3 p = quads.positionAt(i);
    EXPECT_EQ(p.y, -2.0f);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  EXPECT_EQ(minX, -10.0f - 1.0f);
  EXPECT_EQ(maxX, 20.0f - 1.0f);
  EXPECT_EQ(minZ, -10.0f - 3.0f);
  EXPECT_EQ(maxZ, 20.0f - 3.0f);
  // First square: row 0, column 0, corners in order with the whole texture.
  EXPECT_TRUE(near(quads.positionAt(0), Vector3(-11, -2, -13)));
  EXPECT_TRUE(near(quads.positionAt(1), Vector3(-1, -2, -13)));
  EXPECT_TRUE(near(quads.positionAt(2), Vector3(-1, -2, -3)));
  EXPECT_TRUE(near(quads.positionAt(3), Vector3(-11, -2, -3)));
  // Second square is the next column (x), not the next row.
  EXPECT_TRUE(near(quads.positionAt(4), Vector3(-1, -2, -13)));
  const std::vector<float> uv(quads.texCoords().begin(), quads.texCoords().begin() + 8);
  EXPECT_EQ(uv, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
}

}  // namespace

namespace {

// The clip test the ground's culling uses, in clip space (identity
// matrices): a set of points is outside only when all of them are beyond
// one same plane by more than rounding could move them.
TEST(ClipVolumeTest, OutsideOnlyWhenAllPointsAreBeyondOneSamePlane) {
  struct Case {
    std::vector<Vector3> points;
    bool outside;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {{Vector3(1.5f, 0, 0), Vector3(2, 0.5f, 0), Vector3(3, -3, 0.9f)}, true},  // all right of x = w
      {{Vector3(0, -1.2f, 0), Vector3(0.5f, -5, 0.5f)}, true},                    // all below
      {{Vector3(0, 0, 1.1f), Vector3(0, 0, 7)}, true},                            // all beyond the far plane
      {{Vector3(1.5f, 0, 0), Vector3(0, 1.5f, 0)}, false},  // beyond two different planes: may cross the view
      {{Vector3(1.5f, 0, 0), Vector3(0.5f, 0, 0)}, false},  // one inside
      {{Vector3(1.00001f, 0, 0), Vector3(1.00001f, 0.5f, 0)}, false},  // within the rounding margin
      {{Vector3(nan, 0, 0), Vector3(nan, 0, 0)}, false},
      {{}, false},
  };
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const scenes::ClipVolume view(identity, identity);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(view.outside(c.points.data(), static_cast<int>(c.points.size())), c.outside) << "case " << i;
  }
  // The matrices are combined as the GL does (projection x model-view): a
  // model-view that moves the point by 3 along x puts it beyond x = w.
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
  const Vector3 origin(0, 0, 0);
  EXPECT_TRUE(scenes::ClipVolume(identity, shift).outside(&origin, 1));
  EXPECT_FALSE(scenes::ClipVolume(identity, identity).outside(&origin, 1));
}

}  // namespace
