#pragma once
// A scene: a self-contained effect that initialises, advances in fixed 10 ms
// ticks and draws itself. Scenes read the demo time and the frame's switches
// from the Frame the production hands them, and their position inside the
// active timeline entry from `position`.

namespace democore {

struct Frame;

class Scene {
 public:
  virtual ~Scene() = default;
  virtual void init() = 0;
  virtual void release() = 0;
  virtual void update(const Frame& frame) = 0;
  virtual void draw(const Frame& frame) = 0;

  float position() const { return position_; }
  void setPosition(float position) { position_ = position; }

 private:
  float position_ = 0.0f;
};

}  // namespace democore
