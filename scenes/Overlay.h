#pragma once
// Mordvale's overlay pass and post-processing amounts as plain numbers: which
// picture goes with which event, texture and parameters, where each one sits
// and how bright it is at the current moment, how dark the fade is, and how
// strong the colour split and the noise are. MordvaleDraw.cpp draws from these.
//
// Reads the scene's parameters and the sync readings at the time it is
// given; draws nothing and touches no GL state.

#include <string>
#include <vector>

#include "math/Vector3.h"

namespace render {
struct SceneContext;
}

namespace scenes {

// One picture over the landscape: its parameter names, event and texture.
struct OverlayImage {
  const char* pos;
  const char* delta;
  const char* size;
  const char* event;
  const char* texture;
};

// The title and the three credits, in drawing order.
const std::vector<OverlayImage>& overlayImages();

// A picture at one moment: its centre (pos + delta x scene position), its
// world units per image pixel (read only when it is drawn), and its alpha, sin(pi x event progress). It
// is drawn only when the alpha reaches kOverlayThreshold.
struct PlacedOverlay {
  std::string texture;
  demomath::Vector3 center;
  float size = 0.0f;
  float alpha = 0.0f;
  bool drawn = false;
};

constexpr float kOverlayThreshold = 0.001f;

std::vector<PlacedOverlay> placeOverlays(const render::SceneContext& context, int time, float scenePosition);

// Alpha of the black full-screen quad: 1 - fadein x (1 - fadeout); black
// before "fadein" starts and again once "fadeout" has ended.
float fadeAlpha(const render::SceneContext& context, int time);

// The post-processing amounts of one frame.
struct PostAmounts {
  float k = 0.0f;       // colour split strength before the chill
  float chill = 1.0f;   // 1 - sin(pi x "noisechill") x 0.4
  float redNoise = 0.0f;
  float greenNoise = 0.0f;
  float blueNoise = 0.0f;
  float splitPower = 0.0f;  // k x chill
  float noisePower = 0.0f;
};

PostAmounts postAmounts(const render::SceneContext& context, int time, float scenePosition);

}  // namespace scenes
