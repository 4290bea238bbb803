#pragma once
// FBOManager: render-to-texture through frame-buffer objects. At start-up it
// creates one colour FBO with its own depth renderbuffer for every square
// size 2048, 1024, ..., 32, and one 1024 × 1024 depth target. Binding a size
// attaches the caller's texture as the colour buffer; there is no pooling and
// no resizing. Larger powers of two (render targets sized for a large
// capture) get their frame buffer on first use. Reached through
// TextureManager (bindTextureFBO, unbindFBO).

#include <array>
#include <functional>
#include <map>
#include <string>

class FBOManager {
 public:
  static constexpr int kSizeCount = 7;
  // The supported sizes, in the order the objects are kept.
  static constexpr std::array<int, kSizeCount> kSizes = {2048, 1024, 512, 256, 128, 64, 32};

  // Creates every object and logs the graphics card's vendor, renderer and
  // version. Ends the process when frame-buffer objects do not work at all.
  void init();

  void bindTextureFBO2048(unsigned int texture);
  void bindTextureFBO1024(unsigned int texture);
  void bindTextureFBO512(unsigned int texture);
  void bindTextureFBO256(unsigned int texture);
  void bindTextureFBO128(unsigned int texture);
  void bindTextureFBO64(unsigned int texture);
  void bindTextureFBO32(unsigned int texture);
  // Binds the colour FBO of `size` (one of kSizes, or a larger power of two
  // up to the GL limit); false for other sizes.
  bool bindTextureFBOOfSize(int size, unsigned int texture);
  void bindDepthTextureFBO1024();
  // Window frame buffer, viewport of the whole window.
  void unbindFBO();

  // Logs one line when the bound frame buffer is not complete.
  void checkFramebufferStatus(const std::string& label = "place undefined:");
  // The text logged before the label for a status ("" when complete).
  static const char* statusText(unsigned int status);

  // The depth-format search for the depth target: tries 24, 32 and 16 bits
  // in that order; `attempt` creates and attaches a texture of the format and
  // returns whether the frame buffer became complete (it deletes its texture
  // when not). Returns the accepted format, or 0 after logging.
  static unsigned int searchDepthFormat(const std::function<bool(unsigned int)>& attempt);

  // What init does with the final frame-buffer status: nothing when
  // complete, otherwise logs the reason and ends the process with a failure
  // status.
  static void finishInit(unsigned int status);

  unsigned int depthTexture() const { return depthTexture_; }
  unsigned int depthColorTexture() const { return depthColorTexture_; }

 private:
  void bindColor(int index, unsigned int texture, const char* label);

  std::array<unsigned int, kSizeCount> colorFBO_{};
  std::array<unsigned int, kSizeCount> depthRenderbuffer_{};
  unsigned int depthFBO_ = 0;
  unsigned int depthColorTexture_ = 0;
  unsigned int depthTexture_ = 0;
  struct LargeTarget {
    unsigned int fbo = 0;
    unsigned int depth = 0;
  };
  std::map<int, LargeTarget> large_;  // by side, above 2048
};
