#include "render/PostProcess.h"

#include <vector>

#include "render/GL.h"
#include "render/NoiseGrain.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "math/Random.h"
#include "render/Viewport.h"
#include "base/Log.h"

namespace {

const char* const kStackEmpty = "stack empty - trying to do too many postprocessing effects!";

const char* noiseTextureName(uint32_t choice) {
  switch (choice) {
    case 0: return "noise1.png";
    case 1: return "noise2.png";
    default: return "noise3.png";
  }
}

}  // namespace

PostProcess& PostProcess::instance() {
  static PostProcess post;
  return post;
}

std::string PostProcess::targetName(int index) {
  switch (index) {
    case 0: return "postprocess_1024";
    case 1: return "postprocess_1024_2";
    case 2: return "postprocess_1024_3";
    case 3: return "postprocess_1024_4";
    default: return "";
  }
}

std::vector<std::string> PostProcess::allTargetNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kStackTargets; ++i) names.push_back(targetName(i));
  for (const char* glow : {"postprocess_512", "postprocess_256", "postprocess_128", "postprocess_128_2"})
    names.push_back(glow);
  return names;
}

int PostProcess::stackSizeFor(int width, int height, int largest) {
  const int side = width > height ? width : height;
  // Powers of two only: a frame buffer exists for those alone.
  int size = 32;
  while (size < side && size <= largest / 2) size *= 2;
  return size;
}

int PostProcess::scaledTargetSize(int declaredSize, int stackSize) {
  const long long size = static_cast<long long>(declaredSize) * stackSize / 1024;
  return size < 32 ? 32 : static_cast<int>(size);
}

// ---- stack and capture -----------------------------------------------------

void PostProcess::pushRenderTarget() {
  if (stack_.size() >= static_cast<size_t>(kStackTargets)) {
    logEntry("PostProcess rendertarget stack size too high (", stack_.size(), ")!");
    stack_.push_back(0);
    return;
  }
  stack_.push_back(static_cast<int>(stack_.size()));
}

void PostProcess::bindTargetAndClear(int index) {
  TextureManager::instance().bindTextureFBO(targetName(index));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void PostProcess::beginCapture() {
  if (stack_.empty()) {
    logEntry("Trying to do postprocessing without valid render targets!");
    return;
  }
  bindTargetAndClear(stack_.back());
}

void PostProcess::popRenderTarget() { popFor(NextPass::Unknown); }

// A clear of a whole 1024 x 1024 target is a pass of its own in a software
// renderer: an effect that draws over every pixel with blending and depth
// testing off needs none, and nothing after the capture reads depth.
void PostProcess::popFor(NextPass next) {
  if (stack_.empty()) {
    logEntry(kStackEmpty);
    return;
  }
  stack_.pop_back();
  if (stack_.empty()) {
    TextureManager::instance().unbindFBO();
    return;
  }
  if (next == NextPass::Unknown) {
    bindTargetAndClear(stack_.back());
    return;
  }
  TextureManager::instance().bindTextureFBO(targetName(stack_.back()));
  if (next == NextPass::AddsOnto) glClear(GL_COLOR_BUFFER_BIT);
}

bool PostProcess::topSource(int& index) {
  if (stack_.empty()) {
    logEntry(kStackEmpty);
    return false;
  }
  index = stack_.back();
  return true;
}

// ---- drawing ---------------------------------------------------------------

void PostProcess::drawUnitQuad() {
  glBegin(GL_QUADS);
  glMultiTexCoord2fARB(GL_TEXTURE0, 0.0f, 0.0f);
  glVertex2f(0.0f, 0.0f);
  glMultiTexCoord2fARB(GL_TEXTURE0, 1.0f, 0.0f);
  glVertex2f(1.0f, 0.0f);
  glMultiTexCoord2fARB(GL_TEXTURE0, 1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glMultiTexCoord2fARB(GL_TEXTURE0, 0.0f, 1.0f);
  glVertex2f(0.0f, 1.0f);
  glEnd();
}

void PostProcess::drawTextureFullScreen(const std::string& texture) {
  TextureManager::instance().bindTexture(texture, GL_TEXTURE0);
  render::ortho2D(1, 1);
  drawUnitQuad();
  render::perspective();
}

void PostProcess::renderTextureInto(const std::string& source, const std::string& destination) {
  drawInto(source, destination);
  TextureManager::instance().unbindFBO();
}

void PostProcess::drawInto(const std::string& source, const std::string& destination) {
  TextureManager::instance().bindTextureFBO(destination);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawTextureFullScreen(source);
}

void PostProcess::bindGrainOf(const std::string& noiseName) {
  const Texture* noise = TextureManager::instance().getTexture(noiseName);
  if (!noise) return;  // bindTexture has logged it
  Grain& grain = grain_[noiseName];
  if (grain.glName == 0 || grain.madeFrom != noise->glName) {
    // The pixels may have been released after the upload: read them back
    // from the texture, which is bound to the active unit.
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width < 1 || height < 1) return;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const std::vector<float> values = render::noiseGrain(pixels.data(), width, height);
    if (grain.glName == 0) glGenTextures(1, &grain.glName);
    grain.madeFrom = noise->glName;
    glBindTexture(GL_TEXTURE_2D, grain.glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, width, height, 0, GL_RGB, GL_FLOAT, values.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  glBindTexture(GL_TEXTURE_2D, grain.glName);
  // The noise texture's own sampling; a reset of the units may have changed
  // the grain's. The grain has no mipmaps.
  const GLint filter = noise->own.magFilter;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, noise->own.wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, noise->own.wrap);
}

// ---- effects ---------------------------------------------------------------

void PostProcess::invert(float blendFactor) {
  int source = 0;
  if (!topSource(source)) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  ShaderManager& shaders = ShaderManager::instance();
  if (Shader* shader = shaders.getShader("postprocess_invert")) {
    shader->bind();
    shader->setUniform1f("blendfactor", blendFactor);
    shader->setUniform1i("tex0", 0);
  }
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  popFor(NextPass::Covers);
  drawTextureFullScreen(targetName(source));
  glDepthMask(GL_TRUE);
  shaders.unbindShader();
}

void PostProcess::colorSplit(float red, float green, float blue, float noisePower) {
  int source = 0;
  if (!topSource(source)) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  ShaderManager& shaders = ShaderManager::instance();
  if (Shader* shader = shaders.getShader("postprocess_colorsplit")) {
    shader->bind();
    shader->setUniform1i("tex0", 0);
    shader->setUniform1i("noisetex", 1);
    // One draw per value, in this order, so a seeded run repeats exactly.
    const float r0 = demomath::randomFloat(1.0f) * red;
    const float r1 = demomath::randomFloat(1.0f) * red;
    shader->setUniform2f("noise_r", r0, r1);
    const float g0 = demomath::randomFloat(1.0f) * green;
    const float g1 = demomath::randomFloat(1.0f) * green;
    shader->setUniform2f("noise_g", g0, g1);
    const float b0 = demomath::randomFloat(1.0f) * blue;
    const float b1 = demomath::randomFloat(1.0f) * blue;
    shader->setUniform2f("noise_b", b0, b1);
    shader->setUniform1f("noisepower", noisePower);
  }
  TextureManager& textures = TextureManager::instance();
  glActiveTexture(GL_TEXTURE1);
  textures.bindTexture(noiseTextureName(demomath::randomInt(3)), GL_TEXTURE1);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  popFor(NextPass::Covers);
  textures.bindTexture(targetName(source), GL_TEXTURE0);
  render::ortho2D(1, 1);
  drawUnitQuad();
  render::perspective();
  glDepthMask(GL_TRUE);
  shaders.unbindShader();
}

void PostProcess::noise(float power) {
  int source = 0;
  if (!topSource(source)) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  ShaderManager& shaders = ShaderManager::instance();
  if (Shader* shader = shaders.getShader("postprocess_noise")) {
    shader->bind();
    shader->setUniform1f("power", power);
    shader->setUniform1i("tex0", 0);
    shader->setUniform1i("noisetex", 1);
    const float x = demomath::randomFloat(1.0f);
    const float y = demomath::randomFloat(1.0f);
    shader->setUniform2f("noiseoffset", x, y);
  }
  TextureManager& textures = TextureManager::instance();
  glActiveTexture(GL_TEXTURE1);
  const std::string noiseName = noiseTextureName(demomath::randomInt(3));
  textures.bindTexture(noiseName, GL_TEXTURE1);
  bindGrainOf(noiseName);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  popFor(NextPass::Covers);
  textures.bindTexture(targetName(source), GL_TEXTURE0);
  render::ortho2D(1, 1);
  drawUnitQuad();
  render::perspective();
  glDepthMask(GL_TRUE);
  shaders.unbindShader();
}

void PostProcess::glow(int iterations, float blurScaleX, float blurScaleY, float blurAlpha,
                       float expFactor, bool combine) {
  TextureManager& textures = TextureManager::instance();
  ShaderManager& shaders = ShaderManager::instance();

  textures.resetTextureUnits();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  int source = 0;
  if (!topSource(source)) return;
  const std::string sourceName = targetName(source);

  // Downsample, straight from the source: each halving reads the four
  // texels around each of its pixels. The passes follow each other off
  // screen; the pop at the end binds where the glow goes.
  drawInto(sourceName, "postprocess_512");
  drawInto("postprocess_512", "postprocess_256");

  // Bright pass.
  if (expFactor > 0.00001f) {
    if (Shader* exp = shaders.getShader("postprocess_exp")) {
      exp->bind();
      exp->setUniform1f("expfactor", expFactor);
      exp->setUniform1i("tex0", 0);
    }
  }
  drawInto("postprocess_256", "postprocess_128");

  Shader* blurX = shaders.getShader("postprocess_blurx");
  Shader* blurY = shaders.getShader("postprocess_blury");
  Shader* glowCombine = shaders.getShader("postprocess_glowcombine");

  for (int i = 0; i < iterations; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(iterations);
    if (blurX) {
      blurX->bind();
      blurX->setUniform1f("blurscale", t * blurScaleX);
      blurX->setUniform1f("bluralpha", blurAlpha);
      blurX->setUniform1i("tex", 0);
    }
    drawInto("postprocess_128", "postprocess_128_2");
    if (blurY) {
      blurY->bind();
      blurY->setUniform1f("blurscale", t * blurScaleY);
      blurY->setUniform1f("bluralpha", blurAlpha);
      blurY->setUniform1i("tex", 0);
    }
    drawInto("postprocess_128_2", "postprocess_128");
  }

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  render::ortho2D(1, 1);
  popFor(NextPass::AddsOnto);

  if (combine && glowCombine) {
    glowCombine->bind();
    glowCombine->setUniform1i("tex0", 0);
    glowCombine->setUniform1i("tex1", 1);
  } else {
    // The glow is added by the fixed-function pipeline: a blur or bright
    // pass program left active would otherwise filter it once more.
    glUseProgramObjectARB(0);
  }
  if (combine) {
    textures.bindTexture(sourceName, GL_TEXTURE0);
    textures.bindTexture("postprocess_128", GL_TEXTURE1);
  } else {
    textures.bindTexture("postprocess_128", GL_TEXTURE0);
  }
  drawUnitQuad();

  render::perspective();
  shaders.unbindShader();
  glDepthMask(GL_TRUE);
  textures.resetTextureUnits();
  glDisable(GL_BLEND);
}
