#pragma once
// PostProcess: full-screen effects on a captured scene, chained through a
// stack of render targets.
//
// What a scene does: push one render target per effect it will run, call
// beginCapture, draw its picture (into the top target), then run its effects
// in order. Each effect reads the top target, pops it, and draws into the
// next one down — or onto the window after the last. Two effects:
//
//   post.pushRenderTarget();  post.pushRenderTarget();  post.beginCapture();
//   ... draw the scene (into index 1) ...
//   post.colorSplit(...);     // index 1 into index 0
//   post.glow(...);           // index 0 onto the window
//
// How the targets are sized: indices 0..3 are the textures the script
// declares, "postprocess_1024" .. "postprocess_1024_4" (TextureManager
// render targets, 1024 x 1024 unless a capture sized them for its output).
// A push past them gets a target made here, "postprocess_1024_5" and on, of
// the first target's size and sampling: made on the first frame that needs
// it, kept for the frames after, and made again at the first target's size
// when that size changed (a capture sizing the targets for its output). So
// the stack is as deep as the effects a scene runs. Only when a made target
// would not fit in the picture budget (or there is no first target to copy)
// is the push logged as too high, and index 0 is used again. The glow has
// its own chain of declared targets, "postprocess_512", "postprocess_256",
// "postprocess_128" and "postprocess_128_2".
//
// What a new effect needs: its shader pair in data/shaders
// ("postprocess_<name>.vs" / ".fs", sampling the source as "tex0" on unit
// 0), and one method that calls fullScreenPass with the shader's name, a
// function setting its uniforms, and, if it reads more textures, a
// function binding them to units 1 and up. The pass does the rest: depth
// test and depth writes off, blending off, the pop (without a clear: the
// quad covers the target), the source on unit 0, one unit quad, then depth
// writes back on and the shader unbound (the depth test stays off). A made
// target costs its bytes of the picture budget like a declared one.
//
// What it does NOT do: size the declared targets (the script declares them,
// a capture for a given output resizes them before the upload), clear a
// target the next effect draws all over, or register the made targets with
// TextureManager (they cannot be bound by name; only the stack uses them,
// and they die with the GL context like every texture).

#include <functional>
#include <map>
#include <string>
#include <vector>

class Shader;
class ShaderManager;
class TextureManager;

class PostProcess {
 public:
  static PostProcess& instance();

  // Stack targets the script declares: indices 0..3.
  static constexpr int kDeclaredTargets = 4;
  // Name of a stack index: "postprocess_1024", "postprocess_1024_2", ...,
  // the same scheme past the declared four; "" below 0.
  static std::string targetName(int index);

  void pushRenderTarget();
  void beginCapture();
  void popRenderTarget();

  void invert(float blendFactor);
  void colorSplit(float red, float green, float blue, float noisePower);
  void noise(float power);
  // colorSplit(red, green, blue, splitPower) then noise(grainPower) as one
  // pass: the same picture and the same random draws, one target less.
  void colorSplitWithGrain(float red, float green, float blue, float splitPower, float grainPower);
  // iterations: blur pass pairs; the scenes read it as "glowsteps", kept
  // within 0..32 (scenes/ParamLimits.h), and 0 or less runs none.
  void glow(int iterations, float blurScaleX, float blurScaleY, float blurAlpha,
            float expFactor, bool combine);

  // Draws a texture over the unit square of ortho2D(1, 1).
  void drawTextureFullScreen(const std::string& texture);
  // Copies a texture into a render target with one full-screen quad.
  void renderTextureInto(const std::string& source, const std::string& destination);

  // Every declared render target of the effects: the stack's, then the glow's.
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
  // The side a made target (index 4 and on) has now; 0 when it has not
  // been made yet (a push only reserves it; the first bind makes it).
  int madeTargetSide(int index) const;
  // Empties the stack and forgets the grain textures and the made targets
  // without GL calls (tests start from a clean state; GL objects die with
  // their context).
  void clear() {
    stack_.clear();
    grain_.clear();
    made_.clear();
    targetScale_ = 1.0f;
  }

 private:
  // The chain draws from the program's texture and shader tables.
  PostProcess(TextureManager& textures, ShaderManager& shaders) : textures_(textures), shaders_(shaders) {}

  // What the pass after a pop does with its target: draw over every pixel
  // (nothing needs clearing), add onto it (it must start black), or is not
  // known (colour and depth are cleared, as a plain popRenderTarget does).
  enum class NextPass { Covers, AddsOnto, Unknown };

  // ---- targets (PostTargets.cpp) ----
  // The top index, or false after the stack-empty message.
  bool topSource(int& index);
  // Renders into the target of a stack index until the next bind.
  void bindTargetFBO(int index);
  void bindTargetAndClear(int index);
  // Binds the target of a stack index as a texture to a unit
  // (GL_TEXTURE0 + n) with its own sampling.
  void bindTargetTexture(int index, unsigned int unit);
  // popRenderTarget for an effect, clearing only what the next pass reads.
  void popFor(NextPass next);
  // Makes sure a push of `index` (past the declared targets) can have a
  // target of the first one's size within the picture budget, without GL
  // calls; false, logged, when it cannot.
  bool reserveMadeTarget(int index);
  // The GL texture of a made target, (re)made at the first target's size
  // and sampling when it has not that size yet; 0 when there is nothing to
  // copy (logged).
  unsigned int madeTexture(int index);

  // ---- passes (PostProcess.cpp) ----
  // The full-screen pass of an effect: reads the top target through the
  // shader named (when it exists, after `setUniforms` has set its
  // uniforms), with `bindInputs` binding any further textures, and draws
  // over every pixel of the next target down or of the window.
  void fullScreenPass(const char* shaderName, const std::function<void(Shader&)>& setUniforms,
                      const std::function<void()>& bindInputs = nullptr);
  // The colour split's samplers and its random offsets, drawn in a fixed order.
  static void setSplitUniforms(Shader& shader, float red, float green, float blue, float noisePower);
  // A stack target over the unit square of ortho2D(1, 1).
  void drawTargetFullScreen(int index);
  // renderTextureInto without returning to the window: the glow's passes
  // follow each other off screen.
  void drawInto(const std::string& source, const std::string& destination);
  // Binds the grain of a noise texture to the active unit in its place,
  // making the grain the first time (see NoiseGrain.h).
  void bindGrainOf(const std::string& noiseName);
  // The unit quad with unit-0 texture coordinates equal to its corners.
  static void drawUnitQuad();

  // The glow's steps, in order.
  bool glowDownsampleInOnePass(int source, float expFactor);
  void glowDownsample(int source);
  void glowBrightPass(float expFactor);
  void glowBlur(Shader* blurX, Shader* blurY, int iterations, float blurScaleX, float blurScaleY,
                float blurAlpha);
  void glowAddOnto(int source, Shader* combineShader, bool combine);

  struct Grain {
    unsigned int madeFrom = 0;  // GL name of the noise texture it was made from
    unsigned int glName = 0;
  };

  // A stack target past the declared ones. `side` is what the GL texture
  // holds (0: not made yet); `reserved` is the side the last push counted
  // against the budget.
  struct MadeTarget {
    unsigned int glName = 0;
    int side = 0;
    int reserved = 0;
    int minFilter = 0;
    int magFilter = 0;
    int wrap = 0;
  };

  TextureManager& textures_;
  ShaderManager& shaders_;
  std::vector<int> stack_;
  std::map<std::string, Grain> grain_;  // by noise texture name
  std::map<int, MadeTarget> made_;      // by stack index (kDeclaredTargets and on)
  float targetScale_ = 1.0f;
};
