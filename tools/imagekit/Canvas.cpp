/*
 * Implements the mask helpers and canvas painting. pad copies a mask into a larger zeroed one,
 * blur runs a normalised Gaussian along rows and then down columns, and maximum takes the larger
 * value pixel by pixel. A Canvas holds float RGBA pixels; addMask adds coloured light and
 * raiseAlpha lifts alpha, both dropping parts outside the canvas. toByte clamps and rounds each
 * channel when the canvas is turned into 8-bit rows.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace imagekit {

Mask pad(const Mask& mask, int margin) {
  Mask out(mask.width + 2 * margin, mask.height + 2 * margin);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) out.at(x + margin, y + margin) = mask.get(x, y);
  }
  return out;
}

Mask blur(const Mask& mask, float sigma) {
  // A nonpositive sigma or an empty mask returns an unchanged copy.
  if (sigma <= 0.0f || mask.width == 0 || mask.height == 0) return mask;
  // The kernel reaches three sigmas: sigma 1.5 gives radius 5 and 11 taps.
  const int radius = static_cast<int>(std::ceil(sigma * 3.0f));
  std::vector<float> kernel(2 * radius + 1);
  float sum = 0.0f;
  for (int i = -radius; i <= radius; ++i) {
    const float w = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
    kernel[i + radius] = w;
    sum += w;
  }
  // Normalising to a sum of 1 keeps flat areas unchanged. Near the edges some weight falls
  // outside, where get returns 0, so edge values drop.
  for (float& w : kernel) w /= sum;

  // Two one-dimensional passes give the same result as the full 2D kernel at 2r+1 taps per pixel
  // per pass.
  Mask across(mask.width, mask.height);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      float v = 0.0f;
      for (int i = -radius; i <= radius; ++i) v += mask.get(x + i, y) * kernel[i + radius];
      across.at(x, y) = v;
    }
  }
  Mask out(mask.width, mask.height);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      float v = 0.0f;
      for (int i = -radius; i <= radius; ++i) v += across.get(x, y + i) * kernel[i + radius];
      out.at(x, y) = v;
    }
  }
  return out;
}

Mask maximum(const Mask& a, const Mask& b) {
  Mask out(a.width, a.height);
  // The size comes from a, and the loop stops at the shorter value list.
  for (size_t i = 0; i < out.values.size() && i < b.values.size(); ++i) {
    out.values[i] = std::max(a.values[i], b.values[i]);
  }
  return out;
}

Canvas::Canvas(int width, int height, Pixel fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// Light accumulates and may pass 1; it is clamped only on conversion. Zero values are skipped.
void Canvas::addMask(const Mask& mask, int x, int y, float r, float g, float b, float gain) {
  for (int my = 0; my < mask.height; ++my) {
    const int cy = y + my;
    if (cy < 0 || cy >= height_) continue;
    for (int mx = 0; mx < mask.width; ++mx) {
      const int cx = x + mx;
      if (cx < 0 || cx >= width_) continue;
      const float v = mask.get(mx, my) * gain;
      if (v == 0.0f) continue;
      Pixel& p = at(cx, cy);
      p.r += r * v;
      p.g += g * v;
      p.b += b * v;
    }
  }
}

// Colour stays unchanged; alpha only grows, so repeated stamps keep the strongest coverage.
void Canvas::raiseAlpha(const Mask& mask, int x, int y, float gain) {
  for (int my = 0; my < mask.height; ++my) {
    const int cy = y + my;
    if (cy < 0 || cy >= height_) continue;
    for (int mx = 0; mx < mask.width; ++mx) {
      const int cx = x + mx;
      if (cx < 0 || cx >= width_) continue;
      Pixel& p = at(cx, cy);
      p.a = std::max(p.a, mask.get(mx, my) * gain);
    }
  }
}

uint8_t toByte(float value) {
  const float clamped = std::min(1.0f, std::max(0.0f, value));
  // Example: 0.5 becomes 127.5 + 0.5 = 128 and floors to 128.
  return static_cast<uint8_t>(std::floor(clamped * 255.0f + 0.5f));
}

std::vector<uint8_t> Canvas::toRgb8() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 3);
  for (const Pixel& p : pixels_) {
    out.push_back(toByte(p.r));
    out.push_back(toByte(p.g));
    out.push_back(toByte(p.b));
  }
  return out;
}

std::vector<uint8_t> Canvas::toRgba8() const {
  std::vector<uint8_t> out;
  out.reserve(pixels_.size() * 4);
  for (const Pixel& p : pixels_) {
    out.push_back(toByte(p.r));
    out.push_back(toByte(p.g));
    out.push_back(toByte(p.b));
    out.push_back(toByte(p.a));
  }
  return out;
}

}  // namespace imagekit
