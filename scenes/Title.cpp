/*
 * The title scene. update sets the same camera every frame: eye at (0, 0, -10), looking at the
 * origin, with y up. draw loads that camera and pushes one render target per post pass before
 * capturing. It then draws both logos, applies the colour split and the glow, and adds an invert
 * pass in the alternative look.
 */
#include "scenes/Title.h"

#include <cmath>

#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/SceneContext.h"
#include "render/TextureManager.h"
#include "scenes/LogoQuad.h"
#include "scenes/SceneConstants.h"
#include "scenes/ParamLimits.h"
#include "sync/Frame.h"

using demomath::Vector3;

// Fixed values with no dependence on the frame, so a jump in time leaves nothing stale.
void Title::update(const democore::Frame&, render::SceneContext&) {
  eye_ = Vector3(0.0f, 0.0f, -10.0f);
  target_ = Vector3(0.0f, 0.0f, 0.0f);
  up_ = Vector3(0.0f, 1.0f, 0.0f);
}

void Title::setCamera() const {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye_.x, eye_.y, eye_.z, target_.x, target_.y, target_.z, up_.x, up_.y, up_.z);
}

// Both logos read the same logopos, logodelta and logosize, so they share a place and size; only
// the texture and the alpha differ.
void Title::drawLogo(const render::SceneContext& context, const char* textureName, float alpha) const {
  const script::ParamView& params = context.params;
  const Vector3 center =
      scenes::logoCenter(params.getVector3("logopos"), params.getVector3("logodelta"), position());
  scenes::drawLogoQuad(context.textures, textureName, center, params.getFloat("logosize"), alpha);
}

void Title::draw(const democore::Frame& frame, render::SceneContext& context) {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const int time = frame.time;
  setCamera();
  context.textures.resetTextureUnits();

  // One render target per pass below; the last pass writes to the screen.
  PostProcess& post = context.post;
  const bool alternative = frame.alternative;
  // The alternative look has three passes (split, glow, invert) and so needs an extra target; the
  // normal look needs two.
  if (alternative) post.pushRenderTarget();
  post.pushRenderTarget();
  post.pushRenderTarget();
  post.beginCapture();

  // Each logo rises to full brightness in the middle of its event and fades
  // back to nothing at its end.
  drawLogo(context, "kvxlogo.png", std::sin(scenes::kPi * sync.eventProgress("grouplogo", time)));
  drawLogo(context, "title.png", std::sin(scenes::kPi * sync.eventProgress("demotitle", time)));

  // The same amount goes to all three channels and swings between -1 and 1 with the scene
  // position.
  const float split = std::sin(30.0f * position());
  post.colorSplit(split, split, split, 0.01f);
  context.textures.resetTextureUnits();
  // The glow pass count is clamped to 0..32 by readCount and logged if it had to be changed.
  post.glow(scenes::readCount(params, scenes::kGlowSteps), params.getFloat("glowxstep"), params.getFloat("glowystep"),
            params.getFloat("glowbluralpha"), params.getFloat("glowexp"), true);
  if (alternative) post.invert(1.0f);
}
