#pragma once
// Title: the opening scene. Over black it fades in the group logo and then
// the production title, each on its own event, as additively blended quads,
// wobbles the picture with a colour split and finishes with a glow (and an
// invert with the "Alternative" look).
//
// It keeps no state but the camera: what it draws is a function of the
// time, its position, the events and the "Title" parameters, so a jump in
// time needs no reset. The "Alternative" look comes with the frame.

#include "render/Scene.h"
#include "math/Vector3.h"

class Title : public render::Scene {
 public:
  Title() = default;

  void init(render::SceneContext&) override {}
  void release() override {}
  void update(const democore::Frame& frame, render::SceneContext& context) override;
  void draw(const democore::Frame& frame, render::SceneContext& context) override;

  const demomath::Vector3& eye() const { return eye_; }
  const demomath::Vector3& target() const { return target_; }
  const demomath::Vector3& up() const { return up_; }

 private:
  void setCamera() const;
  void drawLogo(const render::SceneContext& context, const char* textureName, float alpha) const;

  demomath::Vector3 eye_;
  demomath::Vector3 target_;
  demomath::Vector3 up_;
};
