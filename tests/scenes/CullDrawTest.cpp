// What the scenes leave out of a draw because it could not change a pixel,
// checked on the real renderer: the frame with the culling is the frame
// without it, to the byte. Run under xvfb-run.

#include <gtest/gtest.h>

#include "SceneGLFixture.h"
#include "render/GL.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "render/Viewport.h"
#include "math/Random.h"
#include "scenes/Beam.h"
#include "scenes/Globe.h"
#include "scenes/ClipVolume.h"
#include "scenes/Ground.h"
#include "scenes/SceneConstants.h"
#include "scenes/Lumenhaven.h"
#include "scenes/VertexBatch.h"

using demomath::Vector3;

namespace {

class CullDrawTest : public SceneGLTest {
 protected:
  // The window cleared to a grey that both blends can move, with the clip
  // space as the view: a fan with its apex at the centre and its corners
  // far out covers every pixel.
  static void clearToGrey() {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
  }

  static scenes::Beam coveringBeam(float peakAlpha) {
    scenes::Beam beam;
    beam.apex = Vector3(0, 0, 0);
    beam.corners[0] = Vector3(-4, -4, 0);
    beam.corners[1] = Vector3(4, -4, 0);
    beam.corners[2] = Vector3(4, 4, 0);
    beam.corners[3] = Vector3(-4, 4, 0);
    beam.color = demomath::Color3(1, 1, 1);
    beam.alpha = peakAlpha;
    beam.fade = 0.5f;  // sin(pi/2): the apex has the whole alpha
    return beam;
  }
};

// For apex alphas around the cut-off: the fan sent as it is, with the
// site's blending, and the site's own draw (which leaves out a fan that
// adds nothing) give the same frame; under the cut-off that frame is the
// grey, over it the fan shows.
TEST_F(CullDrawTest, BeamLeftOutOnlyWhereItWouldAddNothing) {
  const float step = 1.0f / 255.0f;
  for (const float peak : {0.0f, 0.2f * step, 0.45f * step, 0.489f * step, 0.52f * step, 3.0f * step}) {
    const scenes::Beam beam = coveringBeam(peak);
    clearToGrey();
    const RgbImage grey = readFrame();

    clearToGrey();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    scenes::VertexBatch triangles(scenes::VertexBatch::Primitive::Triangles);
    beam.appendTo(triangles);
    triangles.submit();
    glDisable(GL_BLEND);
    const RgbImage sent = readFrame();

    clearToGrey();
    scenes::Lumenhaven site;
    site.beams.push_back(beam);
    site.draw(context(), now());
    const RgbImage drawn = readFrame();

    EXPECT_TRUE(drawn.rgb == sent.rgb) << "apex alpha " << peak / step << " steps";
    EXPECT_EQ(sent.rgb == grey.rgb, beam.addsNothing()) << "apex alpha " << peak / step << " steps";
  }
}

// The globe before "arrival" (its wireframe has no alpha), at the arrival
// (both show) and after "apocalypse" (nothing shows): its own draw, which
// leaves out a batch that adds nothing, gives the frame of both batches
// sent, leaves the same current colour and draws the same random numbers.
TEST_F(CullDrawTest, GlobeLeavesOutOnlyBatchesThatAddNothing) {
  struct Moment {
    int time;
    float apocalypse;
    bool wireframeShows;
    bool facetsShow;
  };
  addEvent("arrival", 10000, 5000);
  const Moment moments[] = {{5000, 0.0f, false, true}, {20000, 0.0f, true, true}, {20000, 1.0f, false, false}};
  for (const Moment& m : moments) {
    setTime(m.time);
    scenes::Globe globe;
    globe.initDefault(params());
    globe.update(context(), now(), m.apocalypse);
    const Vector3 c = globe.center;  // high above before the arrival
    auto look = [&c] {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      render::perspective();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      gluLookAt(c.x, c.y, c.z - 20, c.x, c.y, c.z, 0, 1, 0);
      glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
    };
    auto currentColour = [] {
      GLfloat colour[4];
      glGetFloatv(GL_CURRENT_COLOR, colour);
      return std::vector<float>(colour, colour + 4);
    };

    look();
    demomath::seedRandom(3);
    glPushMatrix();
    globe.draw(context(), now());
    glPopMatrix();
    const uint32_t nextAfterDraw = demomath::randomUInt();
    const std::vector<float> colourAfterDraw = currentColour();
    const RgbImage drawn = readFrame();

    look();
    demomath::seedRandom(3);
    glPushMatrix();
    glTranslatef(globe.center.x, globe.center.y, globe.center.z);
    glRotatef(globe.orientation.x * 360.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(globe.orientation.y * 360.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(globe.orientation.z * 360.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    const float arrival = context().sync.eventProgress("arrival", now());
    scenes::VertexBatch lines(scenes::VertexBatch::Primitive::Lines);
    globe.appendWireframe(lines, 0.0f, arrival, 0.0f);
    glDepthMask(GL_FALSE);
    lines.submit();
    glDepthMask(GL_TRUE);
    scenes::VertexBatch triangles(scenes::VertexBatch::Primitive::Triangles);
    globe.appendFacets(triangles, 0.0f, 0.0f);
    triangles.submit();
    glPopMatrix();
    const uint32_t nextAfterAll = demomath::randomUInt();
    const std::vector<float> colourAfterAll = currentColour();
    const RgbImage all = readFrame();

    EXPECT_EQ(lines.maxAlpha() >= scenes::kNoAdditiveStep, m.wireframeShows) << m.time;
    EXPECT_EQ(triangles.maxAlpha() >= scenes::kNoAdditiveStep, m.facetsShow) << m.time;
    EXPECT_TRUE(drawn.rgb == all.rgb) << m.time << " apocalypse " << m.apocalypse;
    EXPECT_EQ(nextAfterDraw, nextAfterAll) << m.time;
    EXPECT_EQ(colourAfterDraw, colourAfterAll) << m.time;
    if (m.facetsShow) {
      EXPECT_GT(all.meanLevel(), 0.01) << m.time;
    }
  }
}

// The ground as the scene draws it (squares outside the view left out,
// those beyond fogend in the plain fog shader) against every square in the
// ground shader, from shots that see the fogged distance, the site and
// squares behind and beside the camera.
TEST_F(CullDrawTest, GroundLeavesOutAndFogsOnlyWhatChangesNoPixel) {
  struct Shot {
    Vector3 eye;
    Vector3 target;
  };
  const Shot shots[] = {
      {Vector3(40, 12, -50), Vector3(0, 20, 0)},
      {Vector3(-80, 2, 10), Vector3(0, 5, 0)},
      {Vector3(5, 34, 30), Vector3(0, 0, 0)},
      {Vector3(60, 30, 60), Vector3(-10, 25, -5)},
  };
  scenes::Ground ground;
  ground.init(params());
  const float fogEnd = params().getFloat("fogend");
  size_t foggedVertices = 0;
  size_t leftOutVertices = 0;
  for (const Shot& shot : shots) {
    ground.follow(shot.eye);
    auto look = [&shot] {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      TextureManager::instance().resetTextureUnits();
      render::perspective();
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      gluLookAt(shot.eye.x, shot.eye.y, shot.eye.z, shot.target.x, shot.target.y, shot.target.z, 0, 1, 0);
    };

    look();
    ground.draw(context());
    const RgbImage culled = readFrame();

    look();
    ShaderManager& shaders = ShaderManager::instance();
    Shader* shader = shaders.getShader("ground");
    ASSERT_NE(shader, nullptr);
    shader->bind();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    TextureManager::instance().bindTexture(ground.texture, GL_TEXTURE0);
    shader->setUniform3f("cameraposition", ground.lastCamera.x, ground.lastCamera.y, ground.lastCamera.z);
    shader->setUniform1f("fogstart", params().getFloat("fogstart"));
    shader->setUniform1f("fogend", fogEnd);
    shader->setUniform1i("groundtexture", 0);
    scenes::VertexBatch every(scenes::VertexBatch::Primitive::Quads, true);
    ground.appendSquares(every);
    every.submit();
    // What the culling did from this shot, with the same matrices.
    GLfloat projection[16];
    GLfloat modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    shaders.unbindShader();
    const RgbImage full = readFrame();

    scenes::VertexBatch shaded(scenes::VertexBatch::Primitive::Quads, true);
    scenes::VertexBatch fogged(scenes::VertexBatch::Primitive::Quads);
    ground.appendSquaresInView(shaded, &fogged, scenes::ClipVolume(projection, modelView), fogEnd);
    foggedVertices += fogged.size();
    leftOutVertices += every.size() - shaded.size() - fogged.size();
    EXPECT_GT(full.meanLevel(), 5.0);
    EXPECT_TRUE(culled.rgb == full.rgb) << "from " << shot.eye.x << " " << shot.eye.y << " " << shot.eye.z;
  }
  // Both kinds of square occur in these shots, so the frames above compare
  // something.
  EXPECT_GT(foggedVertices, 0u);
  EXPECT_GT(leftOutVertices, 0u);
  EXPECT_TRUE(logIsClean());
}

}  // namespace
