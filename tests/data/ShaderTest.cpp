// The GLSL sources of data/shaders: pairing, compilation on Mesa without a
// single info-log line, the uniform names and types the engine sets, and
// what the passes do at their neutral settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "render/GL.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;
using datatest::GLWindowTest;

// What the engine binds and sets for each shader: uniform name -> GL type.
// Samplers are set with 1i, vec2 with 2f, vec3 with 3f, floats with 1f; a
// uniform of another type would make the engine's setter fail in GL.
const std::map<std::string, std::map<std::string, GLenum>>& contracts() {
  // Built once on first call; as a std::map it iterates its keys in sorted order, which the
  // pairing test compares with the sorted file listing, and groundfog's empty map demands no
  // active uniforms apart from gl_ built-ins.
  static const std::map<std::string, std::map<std::string, GLenum>> table = {
      {"postprocess_invert", {{"blendfactor", GL_FLOAT}, {"tex0", GL_SAMPLER_2D}}},
      {"postprocess_colorsplit",
       {{"tex0", GL_SAMPLER_2D},
        {"noisetex", GL_SAMPLER_2D},
        {"noise_r", GL_FLOAT_VEC2},
        {"noise_g", GL_FLOAT_VEC2},
        {"noise_b", GL_FLOAT_VEC2},
        {"noisepower", GL_FLOAT}}},
      {"postprocess_noise",
       {{"power", GL_FLOAT}, {"tex0", GL_SAMPLER_2D}, {"noisetex", GL_SAMPLER_2D}, {"noiseoffset", GL_FLOAT_VEC2}}},
      {"postprocess_splitgrain",
       {{"tex0", GL_SAMPLER_2D},
        {"noisetex", GL_SAMPLER_2D},
        {"graintex", GL_SAMPLER_2D},
        {"noise_r", GL_FLOAT_VEC2},
        {"noise_g", GL_FLOAT_VEC2},
        {"noise_b", GL_FLOAT_VEC2},
        {"noisepower", GL_FLOAT},
        {"power", GL_FLOAT},
        {"noiseoffset", GL_FLOAT_VEC2}}},
      {"postprocess_exp", {{"expfactor", GL_FLOAT}, {"tex0", GL_SAMPLER_2D}}},
      {"postprocess_glowdown", {{"tex0", GL_SAMPLER_2D}, {"texel", GL_FLOAT_VEC2}, {"expfactor", GL_FLOAT}}},
      {"postprocess_blurx", {{"blurscale", GL_FLOAT}, {"bluralpha", GL_FLOAT}, {"tex", GL_SAMPLER_2D}}},
      {"postprocess_blury", {{"blurscale", GL_FLOAT}, {"bluralpha", GL_FLOAT}, {"tex", GL_SAMPLER_2D}}},
      {"postprocess_glowcombine", {{"tex0", GL_SAMPLER_2D}, {"tex1", GL_SAMPLER_2D}}},
      {"ground",
       {{"cameraposition", GL_FLOAT_VEC3},
        {"fogstart", GL_FLOAT},
        {"fogend", GL_FLOAT},
        {"groundtexture", GL_SAMPLER_2D}}},
      {"groundfog", {}},
      {"font", {{"tex0", GL_SAMPLER_2D}, {"alpha", GL_FLOAT}}},
  };
  return table;
}

fs::path shaderDir() { return datatest::dataDir() / "shaders"; }

// Names of the files whose extension starts with `extension`, sorted as the
// engine's directory listing sorts them.
std::vector<std::string> listed(const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(shaderDir())) {
    const std::string name = entry.path().filename().string();
    const size_t dot = name.rfind('.');
    // rfind takes the last dot and only extension.size() characters are compared, so ".vs" also
    // matches a longer extension such as ".vsh"; names without a dot are skipped.
    if (entry.is_regular_file() && dot != std::string::npos && name.compare(dot, extension.size(), extension) == 0) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Cuts at the last dot; a name without one stays whole, since substr(0, npos) takes everything.
std::string stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

TEST(ShaderFiles, VertexAndFragmentFilesPairUpByListingPosition) {
  const std::vector<std::string> vertex = listed(".vs");
  const std::vector<std::string> fragment = listed(".fs");
  ASSERT_EQ(vertex.size(), fragment.size()) << "a shader file without its partner shifts every later pair";
  std::vector<std::string> names;
  for (size_t i = 0; i < vertex.size(); ++i) {
    EXPECT_EQ(stem(vertex[i]), stem(fragment[i])) << "pair " << i;
    names.push_back(stem(vertex[i]));
  }
  std::vector<std::string> expected;
  // contracts() iterates sorted, so the stems must equal its keys exactly: no extra shader pair
  // and none absent.
  for (const auto& [name, uniforms] : contracts()) expected.push_back(name);
  EXPECT_EQ(names, expected) << "every shader the engine looks up, and no other";
}

// Compiles and links one pair with raw GL, collecting every info-log line.
struct Built {
  // Zero until build creates the program; the caller deletes it with glDeleteProgram.
  GLuint program = 0;
  bool compiled = false;
  bool linked = false;
  std::string log;
};

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // A reported length of 0 would give a zero-size buffer, so at least one byte is allocated; GL
  // writes back the count without the terminating null, which substr then uses to trim.
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), &length, text.data());
  return text.substr(0, static_cast<size_t>(length));
}

Built build(const std::string& name) {
  Built out;
  GLint ok = 0;
  // compiled stays true only if both stages compile, and the log gathers both stages' messages
  // even after a failure.
  GLuint stages[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
  const char* extensions[2] = {".vs", ".fs"};
  out.compiled = true;
  for (int i = 0; i < 2; ++i) {
    const std::string source = readFile(shaderDir() / (name + extensions[i]));
    const char* text = source.c_str();
    glShaderSource(stages[i], 1, &text, nullptr);
    glCompileShader(stages[i]);
    glGetShaderiv(stages[i], GL_COMPILE_STATUS, &ok);
    out.compiled = out.compiled && ok == GL_TRUE;
    out.log += shaderLog(stages[i]);
  }
  // Linking runs even after a failed compile so its log is collected too; the link status then
  // reads false.
  out.program = glCreateProgram();
  glAttachShader(out.program, stages[0]);
  glAttachShader(out.program, stages[1]);
  glLinkProgram(out.program);
  glGetProgramiv(out.program, GL_LINK_STATUS, &ok);
  out.linked = ok == GL_TRUE;
  GLint length = 0;
  glGetProgramiv(out.program, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(out.program, static_cast<GLsizei>(text.size()), &length, text.data());
  out.log += text.substr(0, static_cast<size_t>(length));
  // Deleting after attaching is allowed: GL keeps attached shaders alive until the program itself
  // is deleted.
  glDeleteShader(stages[0]);
  glDeleteShader(stages[1]);
  return out;
}

using ShaderBuild = GLWindowTest;

TEST_F(ShaderBuild, EveryPairCompilesAndLinksWithoutAnInfoLogLine) {
  for (const auto& [name, uniforms] : contracts()) {
    const Built built = build(name);
    EXPECT_TRUE(built.compiled) << name;
    EXPECT_TRUE(built.linked) << name;
    // Warnings reach the info log even when compile and link succeed, so an empty log is stricter
    // than the two flags.
    EXPECT_EQ(built.log, "") << name;
    glDeleteProgram(built.program);
  }
}

TEST_F(ShaderBuild, ActiveUniformsAreExactlyTheOnesTheEngineSets) {
  // A uniform the compiler optimised away would make the engine log
  // "Cannot find uniform" every frame; an extra one would stay at 0.
  for (const auto& [name, expected] : contracts()) {
    const Built built = build(name);
    ASSERT_TRUE(built.linked) << name;
    GLint count = 0;
    glGetProgramiv(built.program, GL_ACTIVE_UNIFORMS, &count);
    std::map<std::string, GLenum> active;
    for (GLint i = 0; i < count; ++i) {
      char uniform[256];
      GLsizei length = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(built.program, static_cast<GLuint>(i), sizeof uniform, &length, &size, &type, uniform);
      // length is the count written without the null, so the name is built from it rather than
      // from the buffer's end.
      const std::string uniformName(uniform, static_cast<size_t>(length));
      // Built-in gl_ uniforms are dropped, since the contract lists only the names the table
      // gives.
      if (uniformName.compare(0, 3, "gl_") != 0) active[uniformName] = type;
    }
    // Comparing whole maps catches an absent name, an extra name and a wrong type at once.
    EXPECT_EQ(active, expected) << name;
    glDeleteProgram(built.program);
  }
}

// ---- What the passes do -------------------------------------------------

using Rgb = std::array<int, 3>;

// Four texels of one opaque colour with nearest filtering, so every sample returns exactly that
// colour; the non-mipmap min filter also keeps this single-level texture complete.
GLuint solidTexture(Rgb colour) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 4; ++i) {
    pixels.insert(pixels.end(), {static_cast<unsigned char>(colour[0]), static_cast<unsigned char>(colour[1]),
                                 static_cast<unsigned char>(colour[2]), 255});
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Each 2-texel row is 8 bytes, a multiple of the default unpack alignment of 4, so rows need no
  // padding.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return texture;
}

// A noise tile with strong variation, as the real ones have.
GLuint noiseTexture() {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 16 * 16; ++i) {
    // Multiplying the index by 97 modulo 251 scatters values over 0..250, e.g. i = 1 gives 110 and
    // i = 2 gives 207; green is red's complement and blue a further scrambled copy.
    const unsigned v = (i * 97u + 13u) % 251u;
    pixels.insert(pixels.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(255 - v),
                                 static_cast<unsigned char>((v * 7) % 256), 255});
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return texture;
}

// The vector's length picks the call (1, 2 or 3 floats become 1f, 2f or 3f); other lengths are
// skipped. The program must be current, and an unknown name gives location -1, which GL ignores.
void setUniforms(GLuint program, const std::map<std::string, std::vector<float>>& values) {
  for (const auto& [name, v] : values) {
    const GLint location = glGetUniformLocation(program, name.c_str());
    if (v.size() == 1) glUniform1f(location, v[0]);
    if (v.size() == 2) glUniform2f(location, v[0], v[1]);
    if (v.size() == 3) glUniform3f(location, v[0], v[1], v[2]);
  }
}

// Samplers take integer texture units, hence glUniform1i rather than the float setters.
void setSamplers(GLuint program, const std::map<std::string, int>& units) {
  for (const auto& [name, unit] : units) glUniform1i(glGetUniformLocation(program, name.c_str()), unit);
}

// Draws a quad over the whole window with texture coordinates 0..1 and
// returns the colour at the window's centre.
Rgb drawAndReadCentre() {
  // Identity matrices make the quad's corners at plus and minus 1 cover the whole 64 x 64
  // viewport, so the centre pixel (32, 32) samples near texture coordinate 0.5.
  glViewport(0, 0, GLWindowTest::kSize, GLWindowTest::kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glFinish();
  unsigned char p[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the window's framebuffer; alpha is read but dropped, as only the colour is compared.
  glReadPixels(GLWindowTest::kSize / 2, GLWindowTest::kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(const Rgb& actual, const Rgb& expected) {
  for (int c = 0; c < 3; ++c) {
    // Each channel may differ by up to 3 of 255, e.g. 200 against 197 passes and 196 fails.
    if (std::abs(actual[c] - expected[c]) > 3) {
      return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << "), expected (" << expected[0] << ", " << expected[1] << ", "
                                           << expected[2] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// One shader run: the shader, its float uniforms set by vector length, and the colour expected at
// the centre.
struct PassCase {
  const char* shader;
  std::map<std::string, std::vector<float>> uniforms;
  Rgb expected;
};

using PostProcessShaders = GLWindowTest;

TEST_F(PostProcessShaders, NeutralAndFullSettingsGiveTheirPictures) {
  // At blendfactor 1 the picture inverts: 255 - 200 = 55, 255 - 120 = 135, 255 - 40 = 215, the
  // second case's expectation.
  const Rgb picture = {200, 120, 40};
  const std::vector<PassCase> cases = {
      {"postprocess_invert", {{"blendfactor", {0.0f}}}, picture},
      {"postprocess_invert", {{"blendfactor", {1.0f}}}, {55, 135, 215}},
      {"postprocess_exp", {{"expfactor", {1.0f}}}, picture},
      {"postprocess_blurx", {{"blurscale", {0.0f}}, {"bluralpha", {1.0f}}}, picture},
      {"postprocess_blury", {{"blurscale", {0.0f}}, {"bluralpha", {1.0f}}}, picture},
      // A uniform colour stays itself however wide the blur.
      {"postprocess_blurx", {{"blurscale", {0.05f}}, {"bluralpha", {1.0f}}}, picture},
      {"postprocess_blury", {{"blurscale", {0.05f}}, {"bluralpha", {1.0f}}}, picture},
      {"postprocess_colorsplit",
       {{"noisepower", {0.0f}}, {"noise_r", {0.3f, 0.1f}}, {"noise_g", {0.7f, 0.2f}}, {"noise_b", {0.5f, 0.9f}}},
       picture},
      {"postprocess_noise", {{"power", {0.0f}}, {"noiseoffset", {0.4f, 0.6f}}}, picture},
      {"postprocess_splitgrain",
       {{"noisepower", {0.0f}},
        {"noise_r", {0.3f, 0.1f}},
        {"noise_g", {0.7f, 0.2f}},
        {"noise_b", {0.5f, 0.9f}},
        {"power", {0.0f}},
        {"noiseoffset", {0.4f, 0.6f}}},
       picture},
      // The mean of a uniform colour is that colour; a factor of 0 skips
      // the bright pass, 1 keeps the colour.
      {"postprocess_glowdown", {{"texel", {1.0f / 64, 1.0f / 64}}, {"expfactor", {0.0f}}}, picture},
      {"postprocess_glowdown", {{"texel", {1.0f / 64, 1.0f / 64}}, {"expfactor", {1.0f}}}, picture},
  };
  // Both textures serve every case and are deleted after the loop.
  const GLuint source = solidTexture(picture);
  const GLuint noise = noiseTexture();
  for (const PassCase& c : cases) {
    const Built built = build(c.shader);
    ASSERT_TRUE(built.linked) << c.shader;
    // Unit 1 holds the noise for noisetex and graintex, unit 0 the picture for tex0 and tex;
    // binding unit 0 last leaves it active.
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, noise);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, source);
    glUseProgram(built.program);
    // All sampler names any post-process shader uses are set; those a shader lacks get location -1
    // and are ignored.
    setSamplers(built.program, {{"tex0", 0}, {"tex", 0}, {"noisetex", 1}, {"graintex", 1}});
    setUniforms(built.program, c.uniforms);
    EXPECT_TRUE(near(drawAndReadCentre(), c.expected)) << c.shader;
    glUseProgram(0);
    glDeleteProgram(built.program);
  }
  glDeleteTextures(1, &source);
  glDeleteTextures(1, &noise);
  // A single check after all cases suffices, because GL keeps the first error raised until
  // glGetError reads it.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PostProcessShaders, GlowCombineKeepsThePictureWhereThereIsNoGlowAndAddsItWhereThereIs) {
  const Rgb picture = {90, 60, 30};
  const GLuint source = solidTexture(picture);
  // dark and bright take unit 1 in turn: a black glow must leave the picture unchanged, a grey one
  // of 100 must raise each channel by more than 80.
  const GLuint dark = solidTexture({0, 0, 0});
  const GLuint bright = solidTexture({100, 100, 100});
  const Built built = build("postprocess_glowcombine");
  ASSERT_TRUE(built.linked);
  glUseProgram(built.program);
  setSamplers(built.program, {{"tex0", 0}, {"tex1", 1}});
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, dark);
  EXPECT_TRUE(near(drawAndReadCentre(), picture));
  // Unit 1 is still active, so this binding swaps the glow texture without touching tex0.
  glBindTexture(GL_TEXTURE_2D, bright);
  const Rgb glowing = drawAndReadCentre();
  for (int c = 0; c < 3; ++c) EXPECT_GT(glowing[c], picture[c] + 80) << "channel " << c;
  // Unit 0 is made active again so later tests start from the default unit.
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  glDeleteProgram(built.program);
  const GLuint textures[3] = {source, dark, bright};
  glDeleteTextures(3, textures);
}

using SceneShaders = GLWindowTest;

TEST_F(SceneShaders, GroundDisappearsIntoOneFogColourBeyondFogEnd) {
  // The quad lies at z = 0 around the origin; only the camera moves.
  const Built built = build("ground");
  ASSERT_TRUE(built.linked);
  const GLuint black = solidTexture({0, 0, 0});
  const GLuint white = solidTexture({255, 255, 255});
  glUseProgram(built.program);
  setSamplers(built.program, {{"groundtexture", 0}});
  // Fog runs from 30 to 200; a camera at 1000 is far beyond fogend and one at 5 well inside
  // fogstart.
  setUniforms(built.program, {{"fogstart", {30.0f}}, {"fogend", {200.0f}}});
  auto groundAt = [&](GLuint tile, float cameraDistance) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tile);
    setUniforms(built.program, {{"cameraposition", {0.0f, cameraDistance, 0.0f}}});
    return drawAndReadCentre();
  };
  const Rgb farBlack = groundAt(black, 1000.0f);
  const Rgb farWhite = groundAt(white, 1000.0f);
  // Beyond fogend the tile must not show through, so black and white tiles give the same pixel
  // within 3 per channel.
  EXPECT_TRUE(near(farBlack, farWhite));
  const Rgb nearBlack = groundAt(black, 5.0f);
  const Rgb nearWhite = groundAt(white, 5.0f);
  // The white tile's channel sum must exceed the black tile's by more than 300 of a possible 765.
  EXPECT_GT(nearWhite[0] + nearWhite[1] + nearWhite[2], nearBlack[0] + nearBlack[1] + nearBlack[2] + 300)
      << "close to the camera the tile shows";

  // The squares wholly beyond fogend are drawn with "groundfog" instead:
  // its pixels must be the ground's there, to the last bit.
  const Built fog = build("groundfog");
  ASSERT_TRUE(fog.linked);
  glUseProgram(fog.program);
  // groundfog has no uniforms, so it is drawn as is; its pixel must equal both far readings
  // exactly, not within near()'s tolerance.
  const Rgb fogged = drawAndReadCentre();
  EXPECT_EQ(fogged, farBlack);
  EXPECT_EQ(fogged, farWhite);
  glUseProgram(0);
  glDeleteProgram(fog.program);
  glDeleteProgram(built.program);
  const GLuint textures[2] = {black, white};
  glDeleteTextures(2, textures);
}

TEST_F(SceneShaders, FontAlphaFadesTheWholeLine) {
  // The verses are added onto the picture with source-alpha blending.
  const Built built = build("font");
  ASSERT_TRUE(built.linked);
  const GLuint glyph = solidTexture({255, 255, 255});
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, glyph);
  glUseProgram(built.program);
  setSamplers(built.program, {{"tex0", 0}});
  glEnable(GL_BLEND);
  // The blend adds the colour times alpha to the black clear colour, so alpha 0 must give black, 1
  // the glyph, and 0.5 half of it.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  setUniforms(built.program, {{"alpha", {0.0f}}});
  EXPECT_TRUE(near(drawAndReadCentre(), {0, 0, 0}));
  setUniforms(built.program, {{"alpha", {1.0f}}});
  const Rgb full = drawAndReadCentre();
  setUniforms(built.program, {{"alpha", {0.5f}}});
  const Rgb half = drawAndReadCentre();
  // Blending is switched off again so it does not carry over to later tests in the shared window.
  glDisable(GL_BLEND);
  EXPECT_GT(full[0] + full[1] + full[2], 600) << "a solid letter at full alpha is near white";
  // Half alpha must give half of full green within 3, e.g. full 250 allows 122 to 128.
  EXPECT_NEAR(half[1], full[1] / 2, 3);
  glUseProgram(0);
  glDeleteProgram(built.program);
  glDeleteTextures(1, &glyph);
}

}  // namespace
