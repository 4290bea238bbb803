// Mordvale on screen: the world and site passes into the post-processing
// render targets, the fade, the images, the post-processing chain, and the
// images and verses again over the processed picture.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "render/DrawUtil.h"
#include "render/FontManager.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/SceneContext.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "render/Viewport.h"
#include "math/Color4.h"
#include "scenes/LogoQuad.h"
#include "scenes/Overlay.h"
#include "scenes/Mordvale.h"
#include "scenes/SceneConstants.h"
#include "scenes/VertexBatch.h"
#include "scenes/Verses.h"
#include "scenes/ParamLimits.h"
#include "sync/Frame.h"

using demomath::Color4;
using demomath::Vector3;
using scenes::kPi;

namespace {

// The coloured band around the horizon: a cylinder of radius 250 from the
// ground to "horizonheight", shading from the bottom colour to the top one.
void drawHorizon(const render::SceneContext& context) {
  const script::ParamView& params = context.params;
  // Stays in force for the lines drawn later in the frame; render targets
  // sized for a large output widen it in proportion.
  glLineWidth(2.0f * context.post.targetScale());
  const Color4 bottom = params.getColor4("horizoncolor1");
  const Color4 top = params.getColor4("horizoncolor2");
  const float height = params.getFloat("horizonheight");
  scenes::VertexBatch strip(scenes::VertexBatch::Primitive::TriangleStrip);
  for (int i = 0; i <= 16; ++i) {
    const float a = i * 0.0625f * 2.0f * kPi;
    const Vector3 b = Vector3(std::sin(a), 0.0f, std::cos(a)) * 250.0f;
    strip.color(bottom);
    strip.vertex(b);
    strip.color(top);
    strip.vertex(b + Vector3(0.0f, height, 0.0f));
  }
  strip.submit();
  glDisable(GL_BLEND);
}

void drawStars(const render::SceneContext& context, const std::vector<scenes::Star>& stars,
               const std::vector<scenes::Star>& bright) {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glDisable(GL_DEPTH_TEST);
  const float scale = context.post.targetScale();
  glPointSize(2.0f * scale);
  glEnable(GL_POINT_SMOOTH);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  scenes::VertexBatch points(scenes::VertexBatch::Primitive::Points);
  scenes::appendStars(points, stars);
  points.submit();
  glPointSize(4.0f * scale);
  points.clear();
  scenes::appendStars(points, bright);
  points.submit();
}

void drawVerseLine(const render::SceneContext& context, const scenes::VerseLine& line, int time) {
  const bool breakup = context.sync.eventStarted("breakupstart", time);
  if (breakup) return;
  Font* font = context.fonts.getFont("din");
  std::string text = line.text;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const float alpha = scenes::verseAlpha(line, time, breakup);
  if (alpha < 0.0f || !font) return;

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  ShaderManager& shaders = context.shaders;
  Shader* shader = shaders.getShader("font");
  if (shader) {
    shader->bind();
    shader->setUniform1i("tex0", 0);
    shader->setUniform1f("alpha", alpha);
  }
  glColor4f(1.0f, 1.0f, 1.0f, alpha);
  font->drawText(static_cast<float>(line.x), static_cast<float>(line.y), text, 0.5f,
                 TEXT_LEFT | TEXT_TOP, true);
  if (shader) shaders.unbindShader();
  glDisable(GL_BLEND);
}

}  // namespace

void Mordvale::setCamera() const {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye_.x, eye_.y, eye_.z, target_.x, target_.y, target_.z, up_.x, up_.y, up_.z);
}

void Mordvale::worldPass(const render::SceneContext& context, int time) {
  glPushMatrix();
  ground_->draw(context);
  drawStars(context, stars_, brightStars_);
  drawHorizon(context);
  glPopMatrix();
  airParticles_->draw(context, time);
}

void Mordvale::sitePass(const render::SceneContext& context, int time) {
  site_->draw(context, time);
  glPushMatrix();
  globe_->draw(context, time);
  glPopMatrix();
}

void Mordvale::overlayPass(const render::SceneContext& context, bool verses, int time) {
  for (const scenes::PlacedOverlay& image : scenes::placeOverlays(context, time, position())) {
    if (!image.drawn) continue;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The images use the title scene's view, whatever the world camera is.
    glLoadIdentity();
    gluLookAt(0.0, 0.0, -10.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    scenes::drawLogoQuad(context.textures, image.texture, image.center, image.size, image.alpha);
    glPopMatrix();
  }
  if (!verses) return;
  glDisable(GL_BLEND);
  for (const scenes::VerseLine& line : scenes::verseLines()) drawVerseLine(context, line, time);
}

void Mordvale::drawWorld(const render::SceneContext& context, int time) {
  if (!site_) return;
  context.textures.resetTextureUnits();
  setCamera();
  worldPass(context, time);
}

void Mordvale::draw(const democore::Frame& frame, render::SceneContext& context) {
  if (!site_) return;  // nothing to draw before the first init
  TextureManager& textures = context.textures;
  const script::ParamView& params = context.params;
  const int time = frame.time;
  textures.resetTextureUnits();
  setCamera();

  // As many render targets as passes below: the last pass writes to the screen.
  const float psyko = context.sync.triggerValue("psyko", time);
  const bool alternative = frame.alternative;
  const bool inverted = alternative || psyko > 0.0f;
  PostProcess& post = context.post;
  if (inverted) post.pushRenderTarget();
  for (int i = 0; i < 2; ++i) post.pushRenderTarget();
  post.beginCapture();

  worldPass(context, time);
  sitePass(context, time);

  // Black before "fadein" and again after "fadeout".
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  const float black = scenes::fadeAlpha(context, time);
  if (black > 0.0f) {
    drawFullScreenColor(textures, Color4(0.0f, 0.0f, 0.0f, black));
  } else {
    // A transparent quad would leave every pixel as it is: between the
    // fades only its state changes are made, which saves a full-screen
    // blend on a software renderer.
    glDisable(GL_DEPTH_TEST);
    textures.resetTextureUnits();
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    render::perspective();
  }

  overlayPass(context, false, time);

  const scenes::PostAmounts amounts = scenes::postAmounts(context, time, position());
  post.colorSplitWithGrain(amounts.redNoise, amounts.greenNoise, amounts.blueNoise, amounts.splitPower,
                           amounts.noisePower);
  post.glow(scenes::readCount(params, scenes::kGlowSteps), params.getFloat("glowxstep"), params.getFloat("glowystep"),
            params.getFloat("glowbluralpha"), params.getFloat("glowexp"), true);
  if (inverted) post.invert(alternative ? 1.0f : psyko);

  overlayPass(context, true, time);
  textures.resetTextureUnits();
}
