#pragma once
// PostProcess: full-screen effects on a captured scene. A scene pushes one
// render target per effect it will run, calls beginCapture, draws, then runs
// its effects in order; each effect reads the top render target, pops it,
// and draws into the next one down — or onto the window after the last.
//
// Render targets are textures of TextureManager that the script declares:
// "postprocess_1024" .. "postprocess_1024_4" for the stack (indices 0..3)
// and "postprocess_512", "postprocess_256", "postprocess_128" and
// "postprocess_128_2" for the glow chain. Effects are shaders of
// ShaderManager ("postprocess_invert", "postprocess_colorsplit", ...).

#include <map>
#include <string>
#include <vector>

class PostProcess {
 public:
  static PostProcess& instance();

  static constexpr int kStackTargets = 4;
  // Texture name of a stack index; "" for any index outside 0..3.
  static std::string targetName(int index);

  void pushRenderTarget();
  void beginCapture();
  void popRenderTarget();

  void invert(float blendFactor);
  void colorSplit(float red, float green, float blue, float noisePower);
  void noise(float power);
  // iterations: blur pass pairs; the scenes read it as "glowsteps", kept
  // within 0..32 (scenes/ParamLimits.h), and 0 or less runs none.
  void glow(int iterations, float blurScaleX, float blurScaleY, float blurAlpha,
            float expFactor, bool combine);

  // Draws a texture over the unit square of ortho2D(1, 1).
  void drawTextureFullScreen(const std::string& texture);
  // Copies a texture into a render target with one full-screen quad.
  void renderTextureInto(const std::string& source, const std::string& destination);

  // Every render target the effects use: the stack's, then the glow's.
  static std::vector<std::string> allTargetNames();
  // Targets sized for the output instead of the declared 1024 stack: the
  // stack's side is the next power of two at or above the output's larger
  // side, within 32..largest, and every target keeps its proportion to it
  // (32 at least), so the picture keeps its look in screen proportions and
  // a large output is sharp.
  static int stackSizeFor(int width, int height, int largest);
  static int scaledTargetSize(int declaredSize, int stackSize);
  // The stack's side over the declared 1024 (1 unless the targets follow
  // the output): scenes widen lines and points by it, so they keep their
  // size on screen.
  float targetScale() const { return targetScale_; }
  void setTargetScale(float scale) { targetScale_ = scale; }

  const std::vector<int>& stack() const { return stack_; }
  // Empties the stack and forgets the grain textures without GL calls
  // (tests start from a clean state; GL objects die with their context).
  void clear() {
    stack_.clear();
    grain_.clear();
    targetScale_ = 1.0f;
  }

 private:
  PostProcess() = default;

  // What the pass after a pop does with its target: draw over every pixel
  // (nothing needs clearing), add onto it (it must start black), or is not
  // known (colour and depth are cleared, as a plain popRenderTarget does).
  enum class NextPass { Covers, AddsOnto, Unknown };

  // The top index, or false after the stack-empty message.
  bool topSource(int& index);
  void bindTargetAndClear(int index);
  // popRenderTarget for an effect, clearing only what the next pass reads.
  void popFor(NextPass next);
  // renderTextureInto without returning to the window: the glow's passes
  // follow each other off screen.
  void drawInto(const std::string& source, const std::string& destination);
  // Binds the grain of a noise texture to the active unit in its place,
  // making the grain the first time (see NoiseGrain.h).
  void bindGrainOf(const std::string& noiseName);
  // The unit quad with unit-0 texture coordinates equal to its corners.
  static void drawUnitQuad();

  struct Grain {
    unsigned int madeFrom = 0;  // GL name of the noise texture it was made from
    unsigned int glName = 0;
  };

  std::vector<int> stack_;
  std::map<std::string, Grain> grain_;  // by noise texture name
  float targetScale_ = 1.0f;
};
