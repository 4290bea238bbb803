// PostProcess's passes: the full-screen pass of the effects, the effects
// and the glow's chain (the stack and its targets are in PostTargets.cpp).
#include "render/PostProcess.h"

#include <functional>
#include <string>
#include <vector>

#include "render/GL.h"
#include "render/NoiseGrain.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "math/Random.h"
#include "render/Viewport.h"
#include "base/Log.h"

namespace {

const char* noiseTextureName(uint32_t choice) {
  switch (choice) {
    case 0: return "noise1.png";
    case 1: return "noise2.png";
    default: return "noise3.png";
  }
}

}  // namespace

PostProcess& PostProcess::instance() {
  static PostProcess post(TextureManager::instance(), ShaderManager::instance());
  return post;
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
  textures_.bindTexture(texture, GL_TEXTURE0);
  render::ortho2D(1, 1);
  drawUnitQuad();
  render::perspective();
}

void PostProcess::drawTargetFullScreen(int index) {
  bindTargetTexture(index, GL_TEXTURE0);
  render::ortho2D(1, 1);
  drawUnitQuad();
  render::perspective();
}

void PostProcess::renderTextureInto(const std::string& source, const std::string& destination) {
  drawInto(source, destination);
  textures_.unbindFBO();
}

void PostProcess::drawInto(const std::string& source, const std::string& destination) {
  textures_.bindTextureFBO(destination);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawTextureFullScreen(source);
}

void PostProcess::bindGrainOf(const std::string& noiseName) {
  const Texture* noise = textures_.getTexture(noiseName);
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

// ---- the full-screen pass --------------------------------------------------

// The depth test stays off afterwards, as every effect has always left it;
// the scene's overlays set their own.
void PostProcess::fullScreenPass(const char* shaderName, const std::function<void(Shader&)>& setUniforms,
                                 const std::function<void()>& bindInputs) {
  int source = 0;
  if (!topSource(source)) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  ShaderManager& shaders = shaders_;
  if (Shader* shader = shaders.getShader(shaderName)) {
    shader->bind();
    setUniforms(*shader);
  }
  if (bindInputs) bindInputs();
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  popFor(NextPass::Covers);
  drawTargetFullScreen(source);
  glDepthMask(GL_TRUE);
  shaders.unbindShader();
}

// ---- effects ---------------------------------------------------------------

// The colour split's samplers and offsets: two random numbers each for red,
// green and blue, one draw per value in this order, so a seeded run repeats
// exactly.
void PostProcess::setSplitUniforms(Shader& shader, float red, float green, float blue, float noisePower) {
  shader.setUniform1i("tex0", 0);
  shader.setUniform1i("noisetex", 1);
  const float r0 = demomath::randomFloat(1.0f) * red;
  const float r1 = demomath::randomFloat(1.0f) * red;
  shader.setUniform2f("noise_r", r0, r1);
  const float g0 = demomath::randomFloat(1.0f) * green;
  const float g1 = demomath::randomFloat(1.0f) * green;
  shader.setUniform2f("noise_g", g0, g1);
  const float b0 = demomath::randomFloat(1.0f) * blue;
  const float b1 = demomath::randomFloat(1.0f) * blue;
  shader.setUniform2f("noise_b", b0, b1);
  shader.setUniform1f("noisepower", noisePower);
}

void PostProcess::invert(float blendFactor) {
  fullScreenPass("postprocess_invert", [&](Shader& shader) {
    shader.setUniform1f("blendfactor", blendFactor);
    shader.setUniform1i("tex0", 0);
  });
}

void PostProcess::colorSplit(float red, float green, float blue, float noisePower) {
  fullScreenPass(
      "postprocess_colorsplit",
      [&](Shader& shader) { setSplitUniforms(shader, red, green, blue, noisePower); },
      [this] {
        glActiveTexture(GL_TEXTURE1);
        textures_.bindTexture(noiseTextureName(demomath::randomInt(3)), GL_TEXTURE1);
      });
}

void PostProcess::noise(float power) {
  fullScreenPass(
      "postprocess_noise",
      [&](Shader& shader) {
        shader.setUniform1f("power", power);
        shader.setUniform1i("tex0", 0);
        shader.setUniform1i("noisetex", 1);
        const float x = demomath::randomFloat(1.0f);
        const float y = demomath::randomFloat(1.0f);
        shader.setUniform2f("noiseoffset", x, y);
      },
      [this] {
        glActiveTexture(GL_TEXTURE1);
        const std::string noiseName = noiseTextureName(demomath::randomInt(3));
        textures_.bindTexture(noiseName, GL_TEXTURE1);
        bindGrainOf(noiseName);
      });
}

void PostProcess::colorSplitWithGrain(float red, float green, float blue, float splitPower, float grainPower) {
  // The random draws of colorSplit, then those of noise, in their order: a
  // seeded run draws the same picture with the two passes or with this one.
  Shader* bound = nullptr;
  fullScreenPass(
      "postprocess_splitgrain",
      [&](Shader& shader) {
        bound = &shader;
        shader.setUniform1i("graintex", 2);
        setSplitUniforms(shader, red, green, blue, splitPower);
      },
      [&] {
        glActiveTexture(GL_TEXTURE1);
        textures_.bindTexture(noiseTextureName(demomath::randomInt(3)), GL_TEXTURE1);
        // The grain's uniforms come after the split's texture choice, as
        // the noise pass drew them after the split (and, like every pass's
        // uniforms, only when the shader is there).
        if (bound) {
          bound->setUniform1f("power", grainPower);
          const float x = demomath::randomFloat(1.0f);
          const float y = demomath::randomFloat(1.0f);
          bound->setUniform2f("noiseoffset", x, y);
        }
        glActiveTexture(GL_TEXTURE2);
        const std::string grainName = noiseTextureName(demomath::randomInt(3));
        textures_.bindTexture(grainName, GL_TEXTURE2);
        bindGrainOf(grainName);
        glActiveTexture(GL_TEXTURE0);
      });
}

// ---- glow --------------------------------------------------------------------

// The picture's bright parts, blurred at an eighth of the stack's side
// ("postprocess_128"), added onto the next target down or the window, over
// the picture itself when `combine` is set.
void PostProcess::glow(int iterations, float blurScaleX, float blurScaleY, float blurAlpha,
                       float expFactor, bool combine) {
  textures_.resetTextureUnits();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  int source = 0;
  if (!topSource(source)) return;
  if (!glowDownsampleInOnePass(source, expFactor)) {
    glowDownsample(source);
    glowBrightPass(expFactor);
  }
  ShaderManager& shaders = shaders_;
  Shader* blurX = shaders.getShader("postprocess_blurx");
  Shader* blurY = shaders.getShader("postprocess_blury");
  Shader* glowCombine = shaders.getShader("postprocess_glowcombine");
  glowBlur(blurX, blurY, iterations, blurScaleX, blurScaleY, blurAlpha);
  glowAddOnto(source, combine ? glowCombine : nullptr, combine);
}

// Straight from the source: each halving reads the four texels around each
// of its pixels. The passes follow each other off screen; the pop at the
// end binds where the glow goes.
void PostProcess::glowDownsample(int source) {
  textures_.bindTextureFBO("postprocess_512");
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawTargetFullScreen(source);
  drawInto("postprocess_512", "postprocess_256");
}

// The three halvings and the bright pass as one pass from the source into
// "postprocess_128", when that gives the same picture: every side of the
// chain is half the one before (so each tap of the shader lies where four
// source texels meet), and the source and the two targets between are
// filtered linearly without mipmaps (so each halving is the mean of 2 x 2
// texels). False, with nothing drawn, when the chain must run step by step.
bool PostProcess::glowDownsampleInOnePass(int source, float expFactor) {
  int sourceWidth = 0, sourceHeight = 0, sourceFilter = 0;
  if (source < kDeclaredTargets) {
    const Image* image = textures_.getImage(targetName(source));
    const Texture* texture = textures_.getTexture(targetName(source));
    if (!image || !texture) return false;
    sourceWidth = image->width;
    sourceHeight = image->height;
    sourceFilter = texture->own.minFilter;
  } else {
    const auto made = made_.find(source);
    if (made == made_.end() || made->second.side == 0) return false;
    sourceWidth = sourceHeight = made->second.side;
    sourceFilter = made->second.minFilter;
  }
  if (sourceFilter != GL_LINEAR) return false;
  int width = sourceWidth, height = sourceHeight;
  for (const char* name : {"postprocess_512", "postprocess_256", "postprocess_128"}) {
    const Image* image = textures_.getImage(name);
    const Texture* texture = textures_.getTexture(name);
    if (!image || !texture || image->width * 2 != width || image->height * 2 != height) return false;
    // The last target is only drawn into; the ones between are read.
    if (std::string(name) != "postprocess_128" && texture->own.minFilter != GL_LINEAR) return false;
    width = image->width;
    height = image->height;
  }
  // A production without the shader (one made before it) gets the steps.
  Shader* shader = shaders_.findShader("postprocess_glowdown");
  if (!shader) return false;
  textures_.bindTextureFBO("postprocess_128");
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  shader->bind();
  shader->setUniform1i("tex0", 0);
  shader->setUniform2f("texel", 1.0f / static_cast<float>(sourceWidth), 1.0f / static_cast<float>(sourceHeight));
  shader->setUniform1f("expfactor", expFactor > 0.00001f ? expFactor : 0.0f);
  drawTargetFullScreen(source);
  shaders_.unbindShader();
  return true;
}

// Into "postprocess_128" through the exponent shader; a copy when the
// factor is 0.
void PostProcess::glowBrightPass(float expFactor) {
  if (expFactor > 0.00001f) {
    if (Shader* exp = shaders_.getShader("postprocess_exp")) {
      exp->bind();
      exp->setUniform1f("expfactor", expFactor);
      exp->setUniform1i("tex0", 0);
    }
  }
  drawInto("postprocess_256", "postprocess_128");
}

// Pairs of a horizontal pass into "postprocess_128_2" and a vertical one
// back into "postprocess_128", their reach rising from 0 with each pair.
// A missing blur shader leaves its passes plain copies.
void PostProcess::glowBlur(Shader* blurX, Shader* blurY, int iterations, float blurScaleX, float blurScaleY,
                           float blurAlpha) {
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
}

// Pops the source and adds the blurred glow onto what comes next: with
// `combine`, over the source picture, through `combineShader` when there is
// one.
void PostProcess::glowAddOnto(int source, Shader* combineShader, bool combine) {
  TextureManager& textures = textures_;
  ShaderManager& shaders = shaders_;
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  render::ortho2D(1, 1);
  popFor(NextPass::AddsOnto);

  if (combineShader) {
    combineShader->bind();
    combineShader->setUniform1i("tex0", 0);
    combineShader->setUniform1i("tex1", 1);
  } else {
    // The glow is added by the fixed-function pipeline: a blur or bright
    // pass program left active would otherwise filter it once more.
    glUseProgramObjectARB(0);
  }
  if (combine) {
    bindTargetTexture(source, GL_TEXTURE0);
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
