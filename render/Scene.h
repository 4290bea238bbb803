#pragma once
// A scene: a self-contained effect that initialises, advances in fixed 10 ms
// ticks and draws itself. It is handed the Frame (the demo time, the frame's
// switches and size) and its SceneContext (its parameters, the sync
// readings, the resources and the post-processing chain), and reads nothing
// else; its position inside the active timeline entry comes from
// `position`.
//
// init runs after every load of the script (a reload re-initialises), so a
// scene resolves what it names there.

namespace democore {
struct Frame;
}

namespace render {

struct SceneContext;

class Scene {
 public:
  virtual ~Scene() = default;
  virtual void init(SceneContext& context) = 0;
  virtual void release() = 0;
  virtual void update(const democore::Frame& frame, SceneContext& context) = 0;
  virtual void draw(const democore::Frame& frame, SceneContext& context) = 0;

  float position() const { return position_; }
  void setPosition(float position) { position_ = position; }

 private:
  float position_ = 0.0f;
};

}  // namespace render
