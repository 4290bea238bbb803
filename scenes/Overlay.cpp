/*
 * Turns the scene's parameters and the sync readings of one moment into numbers for the overlay
 * pass, the black fade and the post-processing, without drawing anything. placeOverlays walks the
 * fixed table from overlayImages twice: first it places every centre, then it sets each alpha from
 * its event's progress. It reads a size only for pictures whose alpha reaches the threshold.
 * fadeAlpha and postAmounts use only the sync view, read at the time they are given.
 */
#include "scenes/Overlay.h"

#include <cmath>

#include "scenes/LogoQuad.h"
#include "scenes/SceneConstants.h"
#include "render/SceneContext.h"

namespace scenes {

// Built once on the first call; every later call returns the same table, in the same order.
const std::vector<OverlayImage>& overlayImages() {
  static const std::vector<OverlayImage> images = {
      {"logopos", "logodelta", "logosize", "demotitle", "title.png"},
      {"creditspos1", "creditsdelta1", "creditssize1", "credits1", "credits1.png"},
      {"creditspos2", "creditsdelta2", "creditssize2", "credits2", "credits2.png"},
      {"creditspos3", "creditsdelta3", "creditssize3", "credits3", "credits3.png"},
  };
  return images;
}

std::vector<PlacedOverlay> placeOverlays(const render::SceneContext& context, int time, float scenePosition) {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  const std::vector<OverlayImage>& images = overlayImages();
  // Every centre first, then the alphas; the size is read only for a
  // picture that is drawn.
  std::vector<PlacedOverlay> placed(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    placed[i].texture = images[i].texture;
    placed[i].center =
        logoCenter(params.getVector3(images[i].pos), params.getVector3(images[i].delta), scenePosition);
  }
  for (size_t i = 0; i < images.size(); ++i) {
    // Half sine of the progress: 0 before the event and at progress 1, 1 at progress 0.5. Because
    // kPi is a little under pi, the end of an event still gives a tiny positive alpha (about
    // 6.5e-7), which the threshold below rejects.
    placed[i].alpha = std::sin(kPi * sync.eventProgress(images[i].event, time));
    placed[i].drawn = placed[i].alpha >= kOverlayThreshold;
    if (placed[i].drawn) placed[i].size = params.getFloat(images[i].size);
  }
  return placed;
}

float fadeAlpha(const render::SceneContext& context, int time) {
  const democore::SyncView& sync = context.sync;
  // Worked values: fadein 0.5 and fadeout 0 give 0.5; fadein 1 and fadeout 0 give 0 (clear);
  // fadein 1 and fadeout 1 give 1 (black again).
  return 1.0f - sync.eventProgress("fadein", time) * (1.0f - sync.eventProgress("fadeout", time));
}

PostAmounts postAmounts(const render::SceneContext& context, int time, float scenePosition) {
  const democore::SyncView& sync = context.sync;
  PostAmounts a;
  const float apocalypse = sync.eventProgress("apocalypse", time);
  // Arrival adds up to 0.04 and breakupstart up to 0.25, both scaled down as apocalypse rises. At
  // apocalypse 1 only the constant 0.01 is left.
  a.k = (sync.eventProgress("arrival", time) * 0.04f + sync.eventProgress("breakupstart", time) * 0.25f) * (1.0f - apocalypse) +
        0.01f;
  // Dips from 1 to 0.6 when the trigger value is 0.5 and returns to 1 at 0 or 1.
  a.chill = 1.0f - std::sin(kPi * sync.triggerValue("noisechill", time)) * 0.4f;
  // Sines of single-precision products.
  const float fast = 130.0f * scenePosition;
  const float slow = 30.0f * scenePosition;
  // Red follows the fast sine; green and blue share the same slow one.
  a.redNoise = std::sin(fast);
  a.greenNoise = std::sin(slow);
  a.blueNoise = std::sin(slow);
  a.splitPower = a.k * a.chill;
  // Runs from 0.003 to 0.023 as "noise" progresses and falls to 0 at apocalypse 1.
  a.noisePower = (sync.eventProgress("noise", time) * 0.02f + 0.003f) * (1.0f - apocalypse);
  return a;
}

}  // namespace scenes
