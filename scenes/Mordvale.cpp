// Mordvale's initialisation, fixed-step update and camera. No GL here: the
// drawing is in MordvaleDraw.cpp.

#include "scenes/Mordvale.h"

#include <cmath>

#include "math/Random.h"
#include "math/Range.h"
#include "scenes/SyncReadings.h"
#include "scenes/ParamLimits.h"
#include "script/Params.h"

using demomath::Vector3;

Mordvale::~Mordvale() = default;

void Mordvale::init() {
  Params& params = Params::instance();
  params.setNamespace("Mordvale");

  // Fresh sub-objects; the ones of an earlier init are released with them.
  ground_ = std::make_unique<scenes::Ground>();
  ground_->init();
  site_ = std::make_unique<scenes::Lumenhaven>();
  site_->init();
  airParticles_ = std::make_unique<scenes::AirParticles>();
  airParticles_->clear();
  globe_ = std::make_unique<scenes::Globe>();
  globe_->initDefault();
  scenes::Globe::setActive(globe_.get());

  cameraSeeds_.clear();
  demomath::seedRandom(static_cast<uint32_t>(params.getInt("cameraseed")));
  for (int i = 0; i < kCameraSeeds; ++i) cameraSeeds_.push_back(demomath::randomInt(4294967295u));
  nextShot_ = 0;

  stars_.clear();
  brightStars_.clear();
  const demomath::Range fade = params.getRange("starfade");
  const int count = scenes::readCount(scenes::kStarCount);
  for (int i = 0; i < count; ++i) stars_.push_back(scenes::makeStar(0.003f, fade));
  // Half as many bright stars, with a steeper ramp towards the zenith.
  for (int i = 0; i < count / 2; ++i) brightStars_.push_back(scenes::makeStar(0.01f, fade));

  newCameraShot();
}

void Mordvale::newCameraShot() {
  Params& params = Params::instance();
  if (cameraSeeds_.empty()) return;
  // A 401st shot within one initialisation starts the list over.
  if (nextShot_ >= static_cast<int>(cameraSeeds_.size())) nextShot_ = 0;
  demomath::seedRandom(cameraSeeds_[nextShot_]);
  ++nextShot_;

  const float distance = params.getRange("cameradistance").random();
  eye_ = demomath::randomOnSphere(1.0f) * distance;
  eye_.y = std::fabs(eye_.y);
  clampCameraHeight();

  const float offset = params.getRange("cameratargetoffset").random();
  target_ = site_->focus + demomath::randomOnSphere(1.0f) * offset;
  up_ = Vector3(0.0f, 1.0f, 0.0f);

  eyeDrift_ = demomath::randomOnSphere(1.0f);
  targetDrift_ = demomath::randomOnSphere(1.0f);
}

void Mordvale::clampCameraHeight() {
  const demomath::Range bound = Params::instance().getRange("camera_y_bound");
  if (eye_.y <= bound.first) eye_.y = bound.first;
  if (eye_.y >= bound.second) eye_.y = bound.second;
}

void Mordvale::driftCamera() {
  // 100 ticks a second: the camera moves 5 units a second, its aim 1 unit.
  eye_ += eyeDrift_ * 0.05f;
  target_ += targetDrift_ * 0.01f;
  clampCameraHeight();
}

void Mordvale::spawnBeamsAtGlobe() { site_->spawnBeams(globe_->beamPoint()); }

void Mordvale::update(const democore::Frame&) {
  if (!site_) return;  // not initialised yet
  Params::instance().setNamespace("Mordvale");

  globe_->update(scenes::eventProgress("apocalypse"));
  airParticles_->update();

  // Any change of the count cuts, a jump back in time included: the shot
  // is the next of the list, not the one shown there before.
  const int cuts = scenes::triggerCount("camtrigger");
  if (cuts != lastCamTriggers_) {
    lastCamTriggers_ = cuts;
    newCameraShot();
    site_->regrowLeyNetworks();
    globe_->newOrientation();
  }

  driftCamera();
  ground_->follow(eye_);
  site_->update();

  const int beamTriggers = scenes::triggerCount("beamtriggers");
  if (beamTriggers != lastBeamTriggers_) {
    spawnBeamsAtGlobe();
    lastBeamTriggers_ = beamTriggers;
  }

  // While "bellow2" runs, one batch of beams every 10 ticks.
  const float bellow = scenes::eventProgress("bellow2");
  if (bellow > 0.0001f && bellow < 0.999999f) {
    ++bellowTicks_;
    while (bellowTicks_ > 10) {
      spawnBeamsAtGlobe();
      bellowTicks_ -= 10;
    }
  }
}
