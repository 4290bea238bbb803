// ShaderManager on a real OpenGL context: pairing files, building programs,
// binding and setting uniforms by name.
#include <gtest/gtest.h>

#include <functional>

#include "GraphicsTestSupport.h"
#include "render/RenderStats.h"
#include "render/GL.h"
#include "render/ShaderManager.h"

namespace {

// Pass-through vertex shader, so the fragment file alone sets the colour.
const char* const kVertex =
    "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";

// Constant-colour fragment source from four comma-separated floats.
std::string solidFragment(const char* colour) {
  return std::string("void main() { gl_FragColor = vec4(") + colour + "); }\n";
}

// Every uniform and attribute kind the setters reach; all of them feed the
// output so none is optimised away.
const char* const kAllKindsVertex = R"(
attribute float a1; attribute vec2 a2; attribute vec3 a3; attribute vec4 a4;
varying float attribs;
void main() {
  attribs = a1 + a2.y + a3.z + a4.w;
  gl_Position = ftransform();
}
)";
// Each uniform is read at a component the setter cases set, and arrays have two elements, so
// element 1 shows whether the count argument reached past the first element.
const char* const kAllKindsFragment = R"(
uniform float uf1; uniform vec2 uf2; uniform vec3 uf3; uniform vec4 uf4;
uniform int ui1; uniform ivec2 ui2; uniform ivec3 ui3; uniform ivec4 ui4;
uniform float af1[2]; uniform vec2 af2[2]; uniform vec3 af3[2]; uniform vec4 af4[2];
uniform int ai1[2]; uniform ivec2 ai2[2]; uniform ivec3 ai3[2]; uniform ivec4 ai4[2];
uniform mat2 m2; uniform mat3 m3; uniform mat4 m4;
varying float attribs;
void main() {
  float f = uf1 + uf2.y + uf3.z + uf4.w + af1[1] + af2[1].y + af3[1].z + af4[1].w;
  int i = ui1 + ui2.y + ui3.z + ui4.w + ai1[1] + ai2[1].y + ai3[1].z + ai4[1].w;
  f += m2[1][1] + m3[2][2] + m4[3][3] + attribs;
  gl_FragColor = vec4(f, float(i), 0.0, 1.0);
}
)";

// Fixture for loading, binding and setting values on shaders built from files in the test
// directory.
class ShaderManagerTest : public GLTest {
 protected:
  ShaderManager& shaders = ShaderManager::instance();

  void writeShader(const std::string& file, const std::string& source) {
    // Written in place, since these tests load only after every file exists.
    dir.write("data/shaders/" + file, source);
  }
  void load() {
    CapturedLog quiet{kLogTime};
    shaders.loadShaders();
  }
  // Draws a full-window quad with the fixed-function colour white.
  void drawQuad() {
    glClearColor(0, 0, 0, 1);
    // Depth is cleared and the depth test is turned off, so no earlier depth state hides the quad.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An orthographic unit square makes the quad from (0,0) to (1,1) cover the whole window.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
  }
};

TEST_F(ShaderManagerTest, PairsFilesByTheirPositionInTheSortedListing) {
  writeShader("a.vs", kVertex);
  writeShader("b.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  writeShader("c.fs", solidFragment("0.0, 1.0, 0.0, 1.0"));
  // The sorted vertex list is a.vs, b.vs and the fragment list a.fs, c.fs; index by index that
  // gives #0 a.vs with a.fs and #1 b.vs with c.fs, named after the vertex file.
  CapturedLog log{kLogTime};
  shaders.loadShaders();
  // The exact log: a blank line, the heading, dashes, one line per pair, then a blank line.
  EXPECT_EQ(log.entries(), (std::vector<std::string>{"", "loadShaders()", "-------------",
                                                     "shader #0: a", "shader #1: b", ""}));
  ASSERT_EQ(shaders.shaders().size(), 2u);

  // b was built from b.vs and c.fs: it draws green.
  shaders.getShader("b")->bind();
  drawQuad();
  EXPECT_TRUE(near(windowPixel(10, 10), {0, 255, 0, 255}));
  shaders.getShader("a")->bind();
  drawQuad();
  EXPECT_TRUE(near(windowPixel(10, 10), {255, 0, 0, 255}));
  shaders.unbindShader();
  drawQuad();
  // With no shader bound, the fixed pipeline draws the glColor white.
  EXPECT_TRUE(near(windowPixel(10, 10), {255, 255, 255, 255}));
}

TEST_F(ShaderManagerTest, CountMismatchIsReportedAndNothingIsLoaded) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> expected;
  } cases[] = {
      {{"x.vs", "y.vs", "z.vs", "x.fs", "y.fs"},
       {"Error! Vertex and fragment shader counts do not match!", "    3 vertex and 2 fragment shaders",
        "   vertex shader filename: x.vs", "   vertex shader filename: y.vs",
        "   vertex shader filename: z.vs", "   fragment shader filename: x.fs",
        "   fragment shader filename: y.fs"}},
      // A vertex file without a fragment partner.
      {{"lonely.vs"},
       {"Error! Vertex and fragment shader counts do not match!", "    1 vertex and 0 fragment shaders",
        "   vertex shader filename: lonely.vs"}},
  };
  // Each case empties the folder and the manager, so files and records from the previous case
  // cannot carry over.
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path() / "data/shaders");
    // All files get vertex source; the contents do not matter, because the count check fails and
    // no build messages are logged.
    for (const std::string& file : c.files) writeShader(file, kVertex);
    shaders.clear();
    CapturedLog log{kLogTime};
    shaders.loadShaders();
    // The log gives the counts, then each vertex file name, then each fragment file name.
    EXPECT_EQ(log.entries(), c.expected);
    EXPECT_TRUE(shaders.shaders().empty());
  }
}

TEST_F(ShaderManagerTest, SourcesThatDoNotBuildAreReportedAtOnceAndStayHarmless) {
  // typo fails the fragment compile, empty fails the vertex compile, and mismatch compiles both
  // but declares shade as vec3 against vec4, so only the link fails.
  struct Case {
    const char* name;
    std::string vertex;
    std::string fragment;
    const char* header;
    const char* failure;
  } cases[] = {
      {"typo", kVertex, "void main() { gl_FragColor = vec4(1.0) }\n", "output from fragment shader:",
       "shader typo: fragment shader did not compile"},
      {"empty", "", solidFragment("1.0, 1.0, 1.0, 1.0"), "output from vertex shader:",
       "shader empty: vertex shader did not compile"},
      {"mismatch", "varying vec3 shade;\n" + std::string(kVertex),
       "varying vec4 shade; void main() { gl_FragColor = shade; }\n", nullptr,
       "shader mismatch: program did not link"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir.path() / "data/shaders");
    writeShader(std::string(c.name) + ".vs", c.vertex);
    writeShader(std::string(c.name) + ".fs", c.fragment);
    shaders.clear();
    CapturedLog log{kLogTime};
    shaders.loadShaders();
    // The link-only failure has no compile info log, so no header is checked for it.
    if (c.header) {
      EXPECT_TRUE(log.hasEntry(c.header)) << c.name << "\n" << log.text();
    }
    EXPECT_TRUE(log.hasEntry(c.failure)) << c.name << "\n" << log.text();
    // Even after a compile failure the link is attempted and reported, so every case logs the link
    // line.
    EXPECT_TRUE(log.hasEntry("shader " + std::string(c.name) + ": program did not link")) << c.name;

    // The record is kept, so lookups work; using it draws with the fixed
    // pipeline and makes no invalid GL call.
    Shader* shader = shaders.getShader(c.name);
    ASSERT_NE(shader, nullptr) << c.name;
    EXPECT_FALSE(shader->linked);
    // Drains errors left by earlier calls, so the final check sees only errors from bind, the
    // setters and the draw.
    while (glGetError() != GL_NO_ERROR) {
    }
    shader->bind();
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Binding a record that did not link leaves program 0 active.
    EXPECT_EQ(current, 0) << c.name;
    // The setters return false on a shader that did not link.
    EXPECT_FALSE(shader->setUniform1f("anything", 1.0f));
    EXPECT_FALSE(shader->setVertexAttrib1f("anything", 1.0f));
    drawQuad();
    shaders.unbindShader();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
  }
}

TEST_F(ShaderManagerTest, EverySetterFamilySetsItsValues) {
  writeShader("kinds.vs", kAllKindsVertex);
  writeShader("kinds.fs", kAllKindsFragment);
  load();
  Shader* s = shaders.getShader("kinds");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->linked);
  s->bind();

  // f8 holds 16 floats so the mat4 case can read all of it; the array cases use the first count
  // times components values, e.g. setUniform3fv("af3", 2, f8) gives af3[1] = 4, 5, 6.
  const float f8[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const int i8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The m3 case passes transpose true, so the values 1 to 9 read back column by column as 1, 4, 7,
  // 2, 5, 8, 3, 6, 9.
  struct Case {
    const char* read;  // the uniform (or array element) read back
    std::function<bool()> set;
    std::vector<float> floats;
    std::vector<int> ints;
  } cases[] = {
      {"uf1", [&] { return s->setUniform1f("uf1", 1.5f); }, {1.5f}, {}},
      {"uf2", [&] { return s->setUniform2f("uf2", 1, 2); }, {1, 2}, {}},
      {"uf3", [&] { return s->setUniform3f("uf3", 1, 2, 3); }, {1, 2, 3}, {}},
      {"uf4", [&] { return s->setUniform4f("uf4", 1, 2, 3, 4); }, {1, 2, 3, 4}, {}},
      {"ui1", [&] { return s->setUniform1i("ui1", 7); }, {}, {7}},
      {"ui2", [&] { return s->setUniform2i("ui2", 7, 8); }, {}, {7, 8}},
      {"ui3", [&] { return s->setUniform3i("ui3", 7, 8, 9); }, {}, {7, 8, 9}},
      {"ui4", [&] { return s->setUniform4i("ui4", 7, 8, 9, 10); }, {}, {7, 8, 9, 10}},
      {"af1[1]", [&] { return s->setUniform1fv("af1", 2, f8); }, {2}, {}},
      {"af2[1]", [&] { return s->setUniform2fv("af2", 2, f8); }, {3, 4}, {}},
      {"af3[1]", [&] { return s->setUniform3fv("af3", 2, f8); }, {4, 5, 6}, {}},
      {"af4[1]", [&] { return s->setUniform4fv("af4", 2, f8); }, {5, 6, 7, 8}, {}},
      {"ai1[1]", [&] { return s->setUniform1iv("ai1", 2, i8); }, {}, {2}},
      {"ai2[1]", [&] { return s->setUniform2iv("ai2", 2, i8); }, {}, {3, 4}},
      {"ai3[1]", [&] { return s->setUniform3iv("ai3", 2, i8); }, {}, {4, 5, 6}},
      {"ai4[1]", [&] { return s->setUniform4iv("ai4", 2, i8); }, {}, {5, 6, 7, 8}},
      {"m2", [&] { return s->setUniformMatrix2fv("m2", 1, false, f8); }, {1, 2, 3, 4}, {}},
      {"m3", [&] { return s->setUniformMatrix3fv("m3", 1, true, f8); }, {1, 4, 7, 2, 5, 8, 3, 6, 9}, {}},
      {"m4", [&] { return s->setUniformMatrix4fv("m4", 1, false, f8); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}},
  };
  // One capture spans every setter; the final check expects nothing logged for a bound shader with
  // known names.
  CapturedLog log{kLogTime};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.set()) << c.read;
    // The location is looked up by the element name, e.g. "af2[1]", so only that element is read
    // back.
    const GLint location = glGetUniformLocation(s->program, c.read);
    ASSERT_NE(location, -1) << c.read;
    if (!c.floats.empty()) {
      // The buffer is sized for a mat4 and filled with -1, then cut to the expected length, so the
      // read cannot overrun and any values GL did not write stay -1.
      std::vector<float> got(16, -1.0f);
      glGetUniformfv(s->program, location, got.data());
      got.resize(c.floats.size());
      EXPECT_EQ(got, c.floats) << c.read;
    } else {
      std::vector<int> got(16, -1);
      glGetUniformiv(s->program, location, got.data());
      got.resize(c.ints.size());
      EXPECT_EQ(got, c.ints) << c.read;
    }
  }

  struct AttribCase {
    const char* name;
    std::function<bool()> set;
    // Components a setter does not give come back as 0 for y and z and 1 for w, as the expected
    // lists show.
    std::vector<float> expected;  // the generic attribute's four components
  } attribs[] = {
      {"a1", [&] { return s->setVertexAttrib1f("a1", 0.5f); }, {0.5f, 0, 0, 1}},
      {"a2", [&] { return s->setVertexAttrib2f("a2", 1, 2); }, {1, 2, 0, 1}},
      {"a3", [&] { return s->setVertexAttrib3f("a3", 1, 2, 3); }, {1, 2, 3, 1}},
      {"a4", [&] { return s->setVertexAttrib4f("a4", 1, 2, 3, 4); }, {1, 2, 3, 4}},
  };
  for (const AttribCase& c : attribs) {
    ASSERT_TRUE(c.set()) << c.name;
    const GLint location = glGetAttribLocation(s->program, c.name);
    ASSERT_GT(location, 0) << c.name;
    std::vector<float> got(4, -1.0f);
    // Reads the current generic value at that location, which the setters set outside any draw.
    glGetVertexAttribfv(static_cast<GLuint>(location), GL_CURRENT_VERTEX_ATTRIB, got.data());
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(log.text(), "");
  shaders.unbindShader();
}

TEST_F(ShaderManagerTest, SettersWarnWhenUnboundAndFailOnUnknownNames) {
  writeShader("kinds.vs", kAllKindsVertex);
  writeShader("kinds.fs", kAllKindsFragment);
  load();
  Shader* s = shaders.getShader("kinds");
  ASSERT_NE(s, nullptr);

  {
    // Never bound: a warning, and the value is still set.
    CapturedLog log{kLogTime};
    // The setter still returns true when the shader is not bound, and it logs exactly one warning.
    EXPECT_TRUE(s->setUniform1f("uf1", 2.0f));
    EXPECT_EQ(log.entries(), std::vector<std::string>{
                                 "trying to set uniforms or vertex attributes but shader kinds is not bound"});
    // With no program active the value had nowhere to go.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));
  }
  // Bound from here on, so the only log lines are the unknown-name messages.
  s->bind();
  // The matrix case passes nullptr; the name lookup fails first, and the test expects no GL error.
  struct Case {
    std::function<bool()> set;
    const char* message;
  } cases[] = {
      {[&] { return s->setUniform1f("nosuch", 1.0f); }, "Cannot find uniform variable nosuch in shader kinds"},
      {[&] { return s->setUniform4i("nosuch", 1, 2, 3, 4); }, "Cannot find uniform variable nosuch in shader kinds"},
      {[&] { return s->setUniformMatrix4fv("nosuch", 1, false, nullptr); },
       "Cannot find uniform variable nosuch in shader kinds"},
      {[&] { return s->setVertexAttrib3f("nosuch", 1, 2, 3); }, "Cannot find attrib nosuch in shader kinds"},
  };
  for (const Case& c : cases) {
    CapturedLog log{kLogTime};
    EXPECT_FALSE(c.set()) << c.message;
    EXPECT_EQ(log.entries(), std::vector<std::string>{c.message});
    // An unknown name returns false without causing any GL error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.message;
  }
  shaders.unbindShader();
}

TEST_F(ShaderManagerTest, BindTracksTheCurrentShaderAndCountsBinds) {
  writeShader("a.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  writeShader("b.vs", kVertex);
  writeShader("b.fs", solidFragment("0.0, 1.0, 0.0, 1.0"));
  load();
  Shader* a = shaders.getShader("a");
  Shader* b = shaders.getShader("b");
  a->bind();
  a->bind();
  b->bind();
  // Binding a twice counts twice, so three calls give a total of 3.
  EXPECT_EQ(RenderStats::instance().shadersBound, 3);
  EXPECT_EQ(shaders.currentShader(), b);
  EXPECT_TRUE(a->bound);  // binding another shader does not clear it
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(static_cast<GLuint>(program), b->program);

  CapturedLog log{kLogTime};
  shaders.unbindShader();
  EXPECT_FALSE(b->bound);
  // Unbinding clears both the bound flag and the current shader.
  EXPECT_EQ(shaders.currentShader(), nullptr);
  EXPECT_EQ(log.text(), "");
  shaders.unbindShader();
  // A second unbind with nothing bound logs a warning rather than failing.
  EXPECT_EQ(log.entries(), std::vector<std::string>{"trying to unbind a shader when none are bound!"});
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
}

TEST_F(ShaderManagerTest, MissingShaderIsReportedEveryTimeAndCreatesNothing) {
  writeShader("a.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  writeShader("b.vs", kVertex);
  writeShader("b.fs", solidFragment("0.0, 1.0, 0.0, 1.0"));
  load();
  // a is bound once, which marks it used; b never is, so the dump lists only b.
  shaders.getShader("a")->bind();
  shaders.unbindShader();

  CapturedLog log{kLogTime};
  // Each failed lookup logs again and returns null, with no record created.
  EXPECT_EQ(shaders.getShader("glow"), nullptr);
  EXPECT_EQ(shaders.getShader("glow"), nullptr);
  shaders.dumpUnusedShaders();
  EXPECT_EQ(log.entries(),
            (std::vector<std::string>{"Cannot find shader glow!", "Cannot find shader glow!", "",
                                      "ShaderManager::dumpUnusedShaders()", "-------------------",
                                      "  unused shader: b", ""}));
}

TEST_F(ShaderManagerTest, ReloadStartsOverAndForgetsTheDeletedCurrentShader) {
  writeShader("a.vs", kVertex);
  writeShader("a.fs", solidFragment("1.0, 0.0, 0.0, 1.0"));
  load();
  shaders.getShader("a")->bind();

  // Deleting all shaders also forgets the current one, so a later unbind finds none bound.
  shaders.deleteAllShaders();
  EXPECT_TRUE(shaders.shaders().empty());
  EXPECT_EQ(shaders.currentShader(), nullptr);

  // Edited on disk while running: the reload picks up the new source.
  writeShader("a.fs", solidFragment("0.0, 0.0, 1.0, 1.0"));
  // The load reads the files again, so the blue source replaces the red one.
  load();
  Shader* a = shaders.getShader("a");
  ASSERT_NE(a, nullptr);
  // A freshly built record starts with used false.
  EXPECT_FALSE(a->used);
  CapturedLog log{kLogTime};
  shaders.unbindShader();
  EXPECT_EQ(log.entries(), std::vector<std::string>{"trying to unbind a shader when none are bound!"});
  a->bind();
  drawQuad();
  EXPECT_TRUE(near(windowPixel(5, 5), {0, 0, 255, 255}));
  shaders.unbindShader();
}

}  // namespace
