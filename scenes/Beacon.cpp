#include "scenes/Beacon.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/SceneContext.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "render/Viewport.h"
#include "scenes/ParamLimits.h"
#include "sync/Frame.h"

namespace scenes {

namespace {

constexpr float kTwoPi = 6.28318530718f;

}  // namespace

void Beacon::init(render::SceneContext&) {
  // Nothing to prepare, and nothing is read here: every scene type is
  // initialised in every production, and one that does not play the beacon
  // has none of its parameters. Everything is read when drawn.
}

void Beacon::update(const democore::Frame&, render::SceneContext&) {
  // Nothing moves between frames on its own: see lookAt.
}

Beacon::Look Beacon::lookAt(int time, render::SceneContext& context) {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const float flare = sync.triggerValue("pulse", time);
  // Up from black over "rise", back to black over "fadeout".
  const float fade = sync.eventProgress("rise", time) * (1.0f - sync.eventProgress("fadeout", time));

  Look look;
  look.light = fade * (params.getFloat("baselight") + params.getFloat("flarelight") * flare);
  look.radius = params.getFloat("ringradius") * (1.0f + params.getFloat("flaresize") * flare);
  look.turn = kTwoPi * params.getFloat("turnspeed") * (static_cast<float>(time) / 1000.0f);
  look.warmth = std::clamp(sync.triggerValue("warm", time), 0.0f, 1.0f);
  return look;
}

void Beacon::draw(const democore::Frame& frame, render::SceneContext& context) {
  const script::ParamView& params = context.params;
  const Look look = lookAt(frame.time, context);

  // One render target for the glow, which then writes to the screen.
  PostProcess& post = context.post;
  context.textures.resetTextureUnits();
  post.pushRenderTarget();
  post.beginCapture();

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  if (Shader* shader = context.shaders.getShader("beacon")) {
    const demomath::Color3 cold = params.getColor3("coldcolor");
    const demomath::Color3 warm = params.getColor3("warmcolor");
    shader->bind();
    shader->setUniform1f("aspect", frame.aspect());
    shader->setUniform1f("turn", look.turn);
    shader->setUniform1f("rays", static_cast<float>(readCount(params, kRays)));
    shader->setUniform1f("radius", look.radius);
    shader->setUniform1f("width", params.getFloat("ringwidth"));
    shader->setUniform1f("light", look.light);
    shader->setUniform1f("warmth", look.warmth);
    shader->setUniform3f("coldcolor", cold.r, cold.g, cold.b);
    shader->setUniform3f("warmcolor", warm.r, warm.g, warm.b);
  }
  // The quad over the whole target, its corners handed on as -1..1.
  render::ortho2D(1, 1);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(-1.0f, -1.0f);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(1.0f, -1.0f);
  glVertex2f(1.0f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(-1.0f, 1.0f);
  glVertex2f(0.0f, 1.0f);
  glEnd();
  render::perspective();
  context.shaders.unbindShader();
  glEnable(GL_DEPTH_TEST);

  post.glow(readCount(params, kGlowSteps), params.getFloat("glowxstep"),
            params.getFloat("glowystep"), params.getFloat("glowbluralpha"), params.getFloat("glowexp"), true);
}

}  // namespace scenes
