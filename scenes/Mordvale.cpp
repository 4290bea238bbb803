// Mordvale's initialisation, fixed-step update and camera. No GL here: the
// drawing is in MordvaleDraw.cpp.

#include "scenes/Mordvale.h"

#include <cmath>

#include "math/Random.h"
#include "math/Range.h"
#include "scenes/ParamLimits.h"
#include "render/SceneContext.h"
#include "sync/Frame.h"

using demomath::Vector3;

Mordvale::~Mordvale() = default;

void Mordvale::init(render::SceneContext& context) {
  const script::ParamView& params = context.params;

  // Fresh sub-objects; the ones of an earlier init are released with them.
  ground_ = std::make_unique<scenes::Ground>();
  ground_->init(params);
  site_ = std::make_unique<scenes::Lumenhaven>();
  site_->init(params);
  airParticles_ = std::make_unique<scenes::AirParticles>();
  airParticles_->clear();
  globe_ = std::make_unique<scenes::Globe>();
  globe_->initDefault(params);

  cameraSeeds_.clear();
  demomath::seedRandom(static_cast<uint32_t>(params.getInt("cameraseed")));
  for (int i = 0; i < kCameraSeeds; ++i) cameraSeeds_.push_back(demomath::randomInt(4294967295u));
  nextShot_ = 0;

  stars_.clear();
  brightStars_.clear();
  const demomath::Range fade = params.getRange("starfade");
  const int count = scenes::readCount(params, scenes::kStarCount);
  for (int i = 0; i < count; ++i) stars_.push_back(scenes::makeStar(0.003f, fade));
  // Half as many bright stars, with a steeper ramp towards the zenith.
  for (int i = 0; i < count / 2; ++i) brightStars_.push_back(scenes::makeStar(0.01f, fade));

  newCameraShot(params);
}

void Mordvale::newCameraShot(const script::ParamView& params) {
  if (cameraSeeds_.empty()) return;
  // A 401st shot within one initialisation starts the list over.
  if (nextShot_ >= static_cast<int>(cameraSeeds_.size())) nextShot_ = 0;
  demomath::seedRandom(cameraSeeds_[nextShot_]);
  ++nextShot_;

  const float distance = params.getRange("cameradistance").random();
  eye_ = demomath::randomOnSphere(1.0f) * distance;
  eye_.y = std::fabs(eye_.y);
  clampCameraHeight(params);

  const float offset = params.getRange("cameratargetoffset").random();
  target_ = site_->focus + demomath::randomOnSphere(1.0f) * offset;
  up_ = Vector3(0.0f, 1.0f, 0.0f);

  eyeDrift_ = demomath::randomOnSphere(1.0f);
  targetDrift_ = demomath::randomOnSphere(1.0f);
}

void Mordvale::clampCameraHeight(const script::ParamView& params) {
  const demomath::Range bound = params.getRange("camera_y_bound");
  if (eye_.y <= bound.first) eye_.y = bound.first;
  if (eye_.y >= bound.second) eye_.y = bound.second;
}

void Mordvale::driftCamera(const script::ParamView& params) {
  // 100 ticks a second: the camera moves 5 units a second, its aim 1 unit.
  eye_ += eyeDrift_ * 0.05f;
  target_ += targetDrift_ * 0.01f;
  clampCameraHeight(params);
}

void Mordvale::spawnBeamsAtGlobe(const script::ParamView& params) {
  site_->spawnBeams(params, globe_->beamPoint());
}

void Mordvale::update(const democore::Frame& frame, render::SceneContext& context) {
  if (!site_) return;  // not initialised yet
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const int time = frame.time;

  globe_->update(context, time, sync.eventProgress("apocalypse", time));
  airParticles_->update(context, time);

  // Any change of the count cuts, a jump back in time included: the shot
  // is the next of the list, not the one shown there before.
  const int cuts = sync.triggerCount("camtrigger", time);
  if (cuts != lastCamTriggers_) {
    lastCamTriggers_ = cuts;
    newCameraShot(params);
    site_->regrowLeyNetworks(params);
    globe_->newOrientation();
  }

  driftCamera(params);
  ground_->follow(eye_);
  site_->update(context, time, globe_.get());

  const int beamTriggers = sync.triggerCount("beamtriggers", time);
  if (beamTriggers != lastBeamTriggers_) {
    spawnBeamsAtGlobe(params);
    lastBeamTriggers_ = beamTriggers;
  }

  // While "bellow2" runs, one batch of beams every 10 ticks.
  const float bellow = sync.eventProgress("bellow2", time);
  if (bellow > 0.0001f && bellow < 0.999999f) {
    ++bellowTicks_;
    while (bellowTicks_ > 10) {
      spawnBeamsAtGlobe(params);
      bellowTicks_ -= 10;
    }
  }
}
