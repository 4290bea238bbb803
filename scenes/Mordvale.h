#pragma once
// Mordvale: the main scene — a night landscape where a glowing site, the
// lumenhaven, sends out ley lines, particle streams and light beams towards
// a pulsing globe in the sky, watched by a camera that cuts to a new random
// shot on every camera trigger of the music. Verses, the title and three
// credit images fade in and out on top, and the picture runs through colour
// split, noise, glow and (with "Alternative" or the psyko triggers) invert.
//
// init and update compute only (no GL); draw renders the state they leave
// (MordvaleDraw.cpp). Every camera shot reseeds the global generator from a
// list of 400 seeds drawn from "cameraseed", so the star field and every
// shot are the same on every run.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/Scene.h"
#include "math/Vector3.h"
#include "scenes/AirParticles.h"
#include "scenes/Globe.h"
#include "scenes/Ground.h"
#include "scenes/Lumenhaven.h"
#include "scenes/Star.h"

class Mordvale : public render::Scene {
 public:
  static const int kCameraSeeds = 400;

  Mordvale() = default;
  ~Mordvale() override;

  void init(render::SceneContext& context) override;
  void release() override {}
  void update(const democore::Frame& frame, render::SceneContext& context) override;
  void draw(const democore::Frame& frame, render::SceneContext& context) override;
  // The world pass alone (ground, stars, horizon band, air particles) from
  // the scene's camera into the bound frame buffer, without the site, the
  // images or the post-processing: the backdrop as it is before anything
  // is laid over it.
  void drawWorld(const render::SceneContext& context, int time);

  // What the scene computed, for inspection (tests, GUI).
  const scenes::Ground* ground() const { return ground_.get(); }
  scenes::Lumenhaven* site() { return site_.get(); }
  const scenes::AirParticles* airParticles() const { return airParticles_.get(); }
  const scenes::Globe* globe() const { return globe_.get(); }
  const demomath::Vector3& eye() const { return eye_; }
  const demomath::Vector3& target() const { return target_; }
  const demomath::Vector3& up() const { return up_; }
  const demomath::Vector3& eyeDrift() const { return eyeDrift_; }
  const demomath::Vector3& targetDrift() const { return targetDrift_; }
  const std::vector<uint32_t>& cameraSeeds() const { return cameraSeeds_; }
  int nextShot() const { return nextShot_; }
  const std::vector<scenes::Star>& stars() const { return stars_; }
  const std::vector<scenes::Star>& brightStars() const { return brightStars_; }
  int lastCamTriggers() const { return lastCamTriggers_; }
  int lastBeamTriggers() const { return lastBeamTriggers_; }
  int bellowTicks() const { return bellowTicks_; }

 private:
  void setCamera() const;
  void newCameraShot(const script::ParamView& params);
  void driftCamera(const script::ParamView& params);
  void clampCameraHeight(const script::ParamView& params);
  void spawnBeamsAtGlobe(const script::ParamView& params);
  void worldPass(const render::SceneContext& context, int time);
  void sitePass(const render::SceneContext& context, int time);
  void overlayPass(const render::SceneContext& context, bool verses, int time);

  std::unique_ptr<scenes::Ground> ground_;
  std::unique_ptr<scenes::Lumenhaven> site_;
  std::unique_ptr<scenes::AirParticles> airParticles_;
  demomath::Vector3 eye_;
  demomath::Vector3 target_;
  demomath::Vector3 up_;
  demomath::Vector3 eyeDrift_;
  demomath::Vector3 targetDrift_;
  std::vector<uint32_t> cameraSeeds_;
  int nextShot_ = 0;
  std::vector<scenes::Star> stars_;
  std::vector<scenes::Star> brightStars_;
  std::unique_ptr<scenes::Globe> globe_;

  // Counts seen by the last tick. They live as long as the scene object —
  // the whole run — and init() leaves them alone, so the first tick after
  // a reload compares against the counts seen before it.
  int lastCamTriggers_ = 0;
  int lastBeamTriggers_ = 0;
  int bellowTicks_ = 0;
};
