#pragma once
// Per-frame drawing counters, reset by the main loop before the production
// draws and shown by the render statistics window.

struct RenderStats {
  static RenderStats& instance();
  void reset();

  int meshesDrawn = 0;
  int meshesCulled = 0;
  int shadersBound = 0;
  int texturesBound = 0;
  int materialsBound = 0;
};
