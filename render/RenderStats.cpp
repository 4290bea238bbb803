/*
 * Holds one shared set of drawing counters, reachable from anywhere, and zeroes them on reset.
 */
#include "render/RenderStats.h"

RenderStats& RenderStats::instance() {
  static RenderStats stats;
  return stats;
}

void RenderStats::reset() {
  meshesDrawn = 0;
  meshesCulled = 0;
  shadersBound = 0;
  texturesBound = 0;
  materialsBound = 0;
}
