#pragma once
// A production: the thing the engine plays. The entry point, the script
// reader and the developer GUI see productions only through this interface.
// The frame loop hands each frame's facts (Frame) to update and draw, and
// the keyboard (KeyState) to handleKeys; a production looks neither up.

namespace democore {

struct Frame;
class KeyState;

// What a production is. The script reader accepts each type's own blocks
// (the values are those its block table compares with).
enum ProductionType {
  kNoProduction = 0,
  kDemoProduction = 1,      // the demo: timeline, democonfig, bpm, trigger and event blocks
  kPoemDiskProduction = 3,  // the poem disk: poem and songinfo blocks
};

class DemoContext {
 public:
  explicit DemoContext(ProductionType type) : prodType(type) {}
  virtual ~DemoContext() = default;

  virtual void handleKeys(const KeyState& keys) = 0;
  virtual bool isInitialised() = 0;
  virtual bool isRunning() = 0;
  virtual void initScenes() = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void update(const Frame& frame) = 0;
  virtual void draw(const Frame& frame) = 0;

  const ProductionType prodType;
};

}  // namespace democore
