#pragma once
// Float pictures for the data generators: a single-channel `Mask` (glyph
// coverage, glows, shapes) and an RGBA `Canvas` that masks are painted into.
// Values are linear 0..1 floats; conversion to 8-bit samples rounds to the
// nearest step and clamps. Nothing here reads the clock or a random source.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagekit {

struct Mask {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  Mask() = default;
  Mask(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0f) {}
  float& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  // 0 outside the mask, so shapes can be sampled past their edges.
  float get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return values[static_cast<size_t>(y) * width + x];
  }
};

// A copy of the mask with `margin` empty pixels added on every side.
Mask pad(const Mask& mask, int margin);
// Separable Gaussian blur; pixels outside the mask count as 0, the size stays.
Mask blur(const Mask& mask, float sigma);
// Per-pixel maximum of two masks of the same size.
Mask maximum(const Mask& a, const Mask& b);

struct Pixel {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

class Canvas {
 public:
  Canvas(int width, int height, Pixel fill = Pixel{});

  int width() const { return width_; }
  int height() const { return height_; }
  Pixel& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const Pixel& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Adds light of the given colour scaled by each mask value, with the mask's
  // top-left corner at (x, y). Parts outside the canvas are dropped.
  void addMask(const Mask& mask, int x, int y, float r, float g, float b, float gain = 1.0f);
  // Sets alpha to the mask value where it is larger (for sprites and glyphs).
  void raiseAlpha(const Mask& mask, int x, int y, float gain = 1.0f);

  // 8-bit samples, rows top first.
  std::vector<uint8_t> toRgb8() const;
  std::vector<uint8_t> toRgba8() const;

 private:
  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

// The 8-bit sample of a linear value: clamped to 0..1, rounded to nearest.
uint8_t toByte(float value);

}  // namespace imagekit
