// Meshes, materials and the shared drawing helpers in a real window.

#include <gtest/gtest.h>

#include "GLFixture.h"
#include "render/TextureManager.h"
#include "render/RenderStats.h"
#include "render/DrawUtil.h"
#include "render/GL.h"
#include "render/MeshManager.h"
#include "render/VertexBuffer.h"
#include "app/DemoSystem.h"

namespace {

// A square of two triangles in the z = 0 plane.
const char* const kSquare =
    "# square\n"
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\n"
    "f 1/1/1 2/2/1 3/3/1\n"
    "f 1/1/1 3/3/1 4/4/1\n";

// Fixture for tests that need a loaded mesh and a camera looking at it.
class MeshDraw : public GLFixture {
 protected:
  Mesh* loadSquare() {
    // The file is written as Square.OBJ but fetched as square.obj, because the loader stores
    // lower-cased names, as the first test checks.
    folder.write("data/meshes/Square.OBJ", kSquare);
    // Keeps the loader's parse lines out of the test output.
    CapturedLog quiet;
    MeshManager::instance().loadMeshes();
    return MeshManager::instance().getMesh("square.obj");
  }
  // Looks at the origin from 3 units away.
  static void camera() {
    render::perspective();
    // Moves the square, which lies in the z = 0 plane, 3 units in front of the eye so it fills the
    // middle of the frame.
    glTranslatef(0.0f, 0.0f, -3.0f);
  }
};

}  // namespace

TEST_F(MeshDraw, LoadMeshesReadsObjFilesAcceptsMshAndReportsTheRest) {
  folder.write("data/meshes/Cube.OBJ", kSquare);
  folder.write("data/meshes/notes.txt", "not a mesh");
  folder.write("data/meshes/old.msh", "binary");
  folder.write("data/meshes/ab", "short");
  CapturedLog log;
  MeshManager& meshes = MeshManager::instance();
  meshes.loadMeshes();

  // Of the four files only the OBJ becomes a mesh: the .msh file is passed over silently and the
  // other two are only reported.
  EXPECT_EQ(meshes.meshes().size(), 1u);
  Mesh* cube = meshes.getMesh("cube.obj");
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->name, "data\\meshes\\cube.obj");
  EXPECT_TRUE(log.contains("Parsing mesh data\\meshes\\cube.obj\n"));
  // Each triangle corner becomes its own vertex, so the 4 positions of two triangles give 2 × 3 =
  // 6 vertices.
  EXPECT_TRUE(log.contains("  mesh contains 6 vertices and 2 triangles\n"));
  EXPECT_TRUE(log.contains("non-mesh or material file notes.txt found in graphics directory!\n"));
  EXPECT_TRUE(log.contains("non-mesh or material file ab found in graphics directory!\n"));
  EXPECT_FALSE(log.contains("old.msh"));
  ASSERT_NE(cube->vertexBuffer, nullptr);
  EXPECT_TRUE(cube->vertexBuffer->valid);
  EXPECT_EQ(cube->vertexBuffer->vertexCount, 6);

  // The lookup does not lower-case its argument, so the original spelling finds nothing and is
  // logged.
  EXPECT_EQ(meshes.getMesh("Cube.OBJ"), nullptr);  // names are exact
  EXPECT_TRUE(log.contains("Cannot find mesh Cube.OBJ!\n"));
}

TEST_F(MeshDraw, TheVertexBufferDrawsTheMeshAndCountsIt) {
  Mesh* square = loadSquare();
  ASSERT_NE(square, nullptr);
  clearFrame();
  camera();
  // A flags value of 0 draws filled, untextured triangles.
  square->draw(0);
  EXPECT_EQ(RenderStats::instance().meshesDrawn, 1);
  // The window centre lies inside the square; (320, 40) lies above its top edge.
  EXPECT_EQ(pixel(320, 240), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(320, 40), (Rgb{0, 0, 0}));  // outside the square
  // Drawing the mesh leaves depth testing on and blending off; later drawing in the same frame
  // inherits this state.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // Client-memory arrays drawn afterwards must not be read from the mesh's
  // buffer: a quad in the top-left corner from a plain array.
  GLint bound = -1;
  // A bound array buffer of 0 means the client pointer below is read from memory, not as an offset
  // into the mesh's buffer.
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  render::orthoWindow();
  glDisable(GL_DEPTH_TEST);
  const GLfloat corner[] = {10, 10, 50, 10, 50, 50, 10, 50};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, corner);
  // The quad covers pixels 10 to 50 on both axes. The check at (30, 30) holds only if orthoWindow
  // maps coordinates with the origin at the top left, as pixel() does.
  glDrawArrays(GL_QUADS, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(pixel(30, 30), (Rgb{255, 255, 255}));
}

TEST_F(MeshDraw, WireframeDrawsOnlyTheEdges) {
  Mesh* square = loadSquare();
  ASSERT_NE(square, nullptr);
  clearFrame();
  camera();
  GLint polygonMode[2] = {0, 0};
  // Draws the square's triangle outlines, including the shared diagonal.
  square->draw(Mesh::DRAW_WIREFRAME);
  EXPECT_EQ(RenderStats::instance().meshesDrawn, 1);
  const LitBox box = litBox();
  ASSERT_TRUE(box.found);
  // Inside the square but off its diagonal: nothing.
  EXPECT_EQ(pixel((box.minX + box.maxX) / 2 - 30, (box.minY + box.maxY) / 2 + 10), (Rgb{0, 0, 0}));
  // A box wider than 100 pixels shows the outline was drawn at full size, not as a few stray
  // pixels.
  EXPECT_GT(box.maxX - box.minX, 100);
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  // Wireframe drawing restores the fill mode, so later meshes are drawn solid.
  EXPECT_EQ(polygonMode[0], GL_FILL);
}

// A file with no faces still gives a registered mesh without buffer data, and drawing it logs a
// message but still counts as a mesh drawn.
TEST_F(MeshDraw, AMeshWithoutTrianglesGetsNoBufferAndSaysSoWhenDrawn) {
  folder.write("data/meshes/empty.obj", "# nothing here\n");
  CapturedLog log;
  MeshManager::instance().loadMeshes();
  Mesh* empty = MeshManager::instance().getMesh("empty.obj");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(log.contains("  mesh contains 0 vertices and 0 triangles\n"));
  EXPECT_TRUE(log.contains("    Trying to create a VBO with no data for mesh data\\meshes\\empty.obj!\n"));
  clearFrame();
  empty->draw(0);
  EXPECT_TRUE(log.contains("trying to render a VBO that has no vertices\n"));
  EXPECT_EQ(RenderStats::instance().meshesDrawn, 1);
}

TEST_F(MeshDraw, MaterialApplySendsOnlyTheSelectedParts) {
  struct Case {
    bool diffuse, ambient, specular, emission, shininess;
  };
  const Case cases[] = {
      {true, false, false, false, false},
      {false, true, false, true, false},
      {true, true, true, true, true},
  };
  Material material;
  material.setDiffuse({0.5f, 0.25f, 0.75f}, 1.0f);
  material.setAmbient({0.125f, 0.5f, 1.0f}, 1.0f);
  material.setSpecular({1.0f, 0.0f, 0.5f}, 1.0f);
  material.setEmission({0.25f, 0.25f, 0.0f}, 1.0f);
  material.setShininess(32.0f);
  const GLfloat marker[4] = {0.0625f, 0.0625f, 0.0625f, 0.0625f};

  for (const Case& c : cases) {
    // Every part is reset to the marker before each case, so any part that apply() does not send
    // reads back as the marker.
    for (GLenum part : {GL_DIFFUSE, GL_AMBIENT, GL_SPECULAR, GL_EMISSION})
      glMaterialfv(GL_FRONT_AND_BACK, part, marker);
    // A shininess of 3 marks the unsent value; 32 means apply() sent it.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 3.0f);
    // Counters are cleared so the count below covers only this apply() call.
    RenderStats::instance().reset();
    material.apply(c.diffuse, c.ambient, c.specular, c.emission, c.shininess);
    EXPECT_EQ(RenderStats::instance().materialsBound, 1);

    const struct {
      GLenum part;
      bool selected;
      const Material::Rgba& value;
    } parts[] = {{GL_DIFFUSE, c.diffuse, material.diffuse},
                 {GL_AMBIENT, c.ambient, material.ambient},
                 {GL_SPECULAR, c.specular, material.specular},
                 {GL_EMISSION, c.emission, material.emission}};
    for (const auto& p : parts) {
      // GL_FRONT_AND_BACK is the face argument to apply(), so both faces are checked.
      for (GLenum face : {GL_FRONT, GL_BACK}) {
        GLfloat got[4];
        glGetMaterialfv(face, p.part, got);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], p.selected ? p.value[i] : marker[i]) << p.part;
      }
    }
    GLfloat shininess = 0.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, c.shininess ? 32.0f : 3.0f);
  }
}

TEST_F(MeshDraw, LineWidthAndPointSizeScaleByTheBaseValues) {
  // With base values of 1, the requested width 2 and size 3 pass through unchanged.
  setBaseLineWidth(1.0f);
  setBasePointSize(1.0f);
  setLineWidth(2.0f);
  setPointSize(3.0f);
  GLfloat width = 0.0f, size = 0.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_FLOAT_EQ(width, 2.0f);
  EXPECT_FLOAT_EQ(size, 3.0f);

  // After initDrawScales the same requests read back 2.8 and 4.8, which matches a line base of 2.8
  // / 2 = 1.4 and a point base of 4.8 / 3 = 1.6.
  initDrawScales();
  setLineWidth(2.0f);
  setPointSize(3.0f);
  glGetFloatv(GL_LINE_WIDTH, &width);
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_FLOAT_EQ(width, 2.8f);
  EXPECT_FLOAT_EQ(size, 4.8f);
}

TEST_F(MeshDraw, CameraAxesAreTheRowsOfTheModelViewRotation) {
  using demomath::Vector3;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Vector3 right, up, back;
  // With an identity model-view, the three axes are the world x, y and z unit vectors.
  cameraAxes(right, up, back);
  EXPECT_EQ(right, Vector3(1, 0, 0));
  EXPECT_EQ(up, Vector3(0, 1, 0));
  EXPECT_EQ(back, Vector3(0, 0, 1));

  // Turned 90 degrees about y: the camera's right axis is world +z.
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  glTranslatef(5.0f, 6.0f, 7.0f);  // translation does not enter the axes
  cameraAxes(right, up, back);
  EXPECT_NEAR(right.x, 0.0f, 1e-6f);
  EXPECT_NEAR(right.z, 1.0f, 1e-6f);
  EXPECT_NEAR(up.y, 1.0f, 1e-6f);
  EXPECT_NEAR(back.x, -1.0f, 1e-6f);
  EXPECT_NEAR(back.z, 0.0f, 1e-6f);
}

TEST_F(MeshDraw, FullScreenColourUsesTheScaledAlphaAndDisablesTexturing) {
  clearFrame();
  // Blending, texturing and depth testing are all switched on first, to show that
  // drawFullScreenColor sets its own state.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  demomath::Color4 colour(1.0f, 1.0f, 1.0f, 0.5f);
  // The effective alpha is 0.5 × 0.5 = 0.25. White blended over black then gives 255 × 0.25 ≈ 64
  // in every channel.
  colour.alphaScale = 0.5f;
  drawFullScreenColor(TextureManager::instance(), colour);
  // Two opposite corners and the centre are sampled, so the colour is known to cover the whole
  // window.
  for (const auto& at : {std::pair<int, int>{0, 0}, {639, 479}, {320, 240}}) {
    const Rgb p = pixel(at.first, at.second);
    EXPECT_NEAR(p[0], 64, 1) << at.first << "," << at.second;
    EXPECT_NEAR(p[2], 64, 1) << at.first << "," << at.second;
  }
  // Depth testing and texturing are left off after the call, while depth writes stay enabled.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
}
