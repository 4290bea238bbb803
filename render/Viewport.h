#pragma once
// The frame's viewport and projection. The host tells this module the
// window's drawable size whenever it changes; the drawing helpers read it
// from here and never ask the window.
//
// `Projection` holds the perspective and viewport and sets up GL state.

class Projection {
 public:
  float nearPlane = 0.1f;
  float farPlane = 1000.0f;
  float fov = 45.0f;
  int width = 1024;
  int height = 768;

  void apply();
  void resize(int w, int h);
  void init(int w, int h);
  float aspect() const { return static_cast<float>(width) / static_cast<float>(height); }
  // GL calls are made only once a context exists (after init).
  bool glReady() const { return glReady_; }

 private:
  bool glReady_ = false;
};

namespace render {

// The projection perspective() applies; the host owns it and hands it here.
void setProjection(Projection* projection);
Projection* projection();

// The window's drawable size, as the host last reported it.
void setFrameSize(int width, int height);
int frameWidth();
int frameHeight();

// The perspective projection and an identity model-view.
void perspective();
// A 2D projection of (0,0)-(width,height), y up, and an identity model-view.
void ortho2D(int width, int height);
// A 2D projection in window pixels, y down from the top-left corner.
void orthoWindow();

}  // namespace render
