// What the scenes leave out of a draw because it could not change a pixel,
// checked on the real renderer: the frame with the culling is the frame
// without it, to the byte. Run under xvfb-run.

#include <gtest/gtest.h>

#include "SceneGLFixture.h"
#include "render/GL.h"
#include "scenes/Beam.h"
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

}  // namespace
