/*
 * Computes the film grain of a noise picture on the CPU: Picture wraps texel reads round the edges
 * and samples between texels with bilinear weights, and noiseGrain takes each texel's high-pass
 * and pulls it towards its grey.
 */
#include "render/NoiseGrain.h"

#include <cmath>
#include <cstddef>

namespace render {

namespace {

class Picture {
 public:
  Picture(const unsigned char* rgba, int width, int height) : rgba_(rgba), width_(width), height_(height) {}

  // Channel c of texel (x, y) as 0..1, repeating round the edges.
  float texel(int x, int y, int c) const {
    x = wrap(x, width_);
    y = wrap(y, height_);
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return static_cast<float>(rgba_[at + static_cast<size_t>(c)]) / 255.0f;
  }

  // Channel c at (x + dx, y + dy) in texels, read as the linear filter
  // reads it. A whole dx and dy read one texel.
  float at(int x, int y, float dx, float dy, int c) const {
    const float fx = std::floor(dx), fy = std::floor(dy);
    const float wx = dx - fx, wy = dy - fy;
    const int x0 = x + static_cast<int>(fx), y0 = y + static_cast<int>(fy);
    // A zero weight skips the neighbour read: dx = 6.0 reads only texel x + 6, while dx = 1.5
    // mixes x + 1 and x + 2 half and half.
    const float bottom = texel(x0, y0, c) * (1.0f - wx) + (wx > 0.0f ? texel(x0 + 1, y0, c) * wx : 0.0f);
    if (wy <= 0.0f) return bottom;
    const float top = texel(x0, y0 + 1, c) * (1.0f - wx) + (wx > 0.0f ? texel(x0 + 1, y0 + 1, c) * wx : 0.0f);
    return bottom * (1.0f - wy) + top * wy;
  }

 private:
  // Adding size after the first remainder keeps negative i in range: wrap(-1, 256) is (-1 + 256) %
  // 256 = 255.
  static int wrap(int i, int size) { return ((i % size) + size) % size; }

  const unsigned char* rgba_;
  int width_;
  int height_;
};

}  // namespace

std::vector<float> noiseGrain(const unsigned char* rgba, int width, int height) {
  std::vector<float> grain;
  if (!rgba || width < 1 || height < 1) return grain;
  grain.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  const Picture picture(rgba, width, height);
  // On a 256-wide picture sx is 6 whole texels; on a 300-wide one it is about 7.03 and neighbours
  // are interpolated.
  const float sx = kGrainApart * static_cast<float>(width);
  const float sy = kGrainApart * static_cast<float>(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float highpass[3];
      for (int c = 0; c < 3; ++c) {
        const float around = (picture.at(x, y, sx, 0, c) + picture.at(x, y, -sx, 0, c) +
                              picture.at(x, y, 0, sy, c) + picture.at(x, y, 0, -sy, c)) *
                             0.25f;
        highpass[c] = (picture.texel(x, y, c) - around) * kGrainGain;
      }
      const float grey = (highpass[0] + highpass[1] + highpass[2]) * (1.0f / 3.0f);
      // Each channel keeps 35% of its distance from the grey: with highpass 0.4, 0.1, 0.1 the grey
      // is 0.2 and red becomes 0.2 + 0.2 x 0.35 = 0.27.
      for (float h : highpass) grain.push_back(grey + (h - grey) * kGrainColour);
    }
  }
  return grain;
}

}  // namespace render
