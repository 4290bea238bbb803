#include "scenes/Title.h"

#include <cmath>

#include "render/GL.h"
#include "render/PostProcess.h"
#include "render/TextureManager.h"
#include "scenes/LogoQuad.h"
#include "scenes/SceneConstants.h"
#include "scenes/SyncReadings.h"
#include "scenes/ParamLimits.h"
#include "script/Params.h"
#include "sync/Frame.h"

using demomath::Vector3;

void Title::init() { Params::instance().setNamespace("Title"); }

void Title::update(const democore::Frame&) {
  Params::instance().setNamespace("Title");
  eye_ = Vector3(0.0f, 0.0f, -10.0f);
  target_ = Vector3(0.0f, 0.0f, 0.0f);
  up_ = Vector3(0.0f, 1.0f, 0.0f);
}

void Title::setCamera() const {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eye_.x, eye_.y, eye_.z, target_.x, target_.y, target_.z, up_.x, up_.y, up_.z);
}

void Title::drawLogo(const char* textureName, float alpha) const {
  Params& params = Params::instance();
  const Vector3 center =
      scenes::logoCenter(params.getVector3("logopos"), params.getVector3("logodelta"), position());
  scenes::drawLogoQuad(textureName, center, params.getFloat("logosize"), alpha);
}

void Title::draw(const democore::Frame& frame) {
  Params& params = Params::instance();
  params.setNamespace("Title");
  setCamera();
  TextureManager::instance().resetTextureUnits();

  // One render target per pass below; the last pass writes to the screen.
  PostProcess& post = PostProcess::instance();
  const bool alternative = frame.alternative;
  if (alternative) post.pushRenderTarget();
  post.pushRenderTarget();
  post.pushRenderTarget();
  post.beginCapture();

  // Each logo rises to full brightness in the middle of its event and fades
  // back to nothing at its end.
  drawLogo("kvxlogo.png", std::sin(scenes::kPi * scenes::eventProgress("grouplogo")));
  drawLogo("title.png", std::sin(scenes::kPi * scenes::eventProgress("demotitle")));

  const float split = std::sin(30.0f * position());
  post.colorSplit(split, split, split, 0.01f);
  TextureManager::instance().resetTextureUnits();
  post.glow(scenes::readCount(scenes::kGlowSteps), params.getFloat("glowxstep"), params.getFloat("glowystep"),
            params.getFloat("glowbluralpha"), params.getFloat("glowexp"), true);
  if (alternative) post.invert(1.0f);
}
