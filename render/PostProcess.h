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

  const std::vector<int>& stack() const { return stack_; }
  // Empties the stack (tests start from a clean state).
  void clear() { stack_.clear(); }

 private:
  PostProcess() = default;

  // The top index, or false after the stack-empty message.
  bool topSource(int& index);
  void bindTargetAndClear(int index);
  // The unit quad with unit-0 texture coordinates equal to its corners.
  static void drawUnitQuad();

  std::vector<int> stack_;
};
