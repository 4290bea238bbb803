/*
 * Draws each picture on a float Canvas. Shapes and text go into coverage Masks, paint adds a
 * blurred glow and then the sharp mask in colour, and clearBorder blackens the edge last. Text
 * fits its width by trying smaller font sizes until the line fits. The noise, drop and groundGrid
 * tiles are instead computed pixel by pixel. The noise tile comes from integer fractalNoise, cut
 * to 8-bit steps.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "FontFace.h"
#include "Noise.h"
#include "Shapes.h"

namespace picgen {

using imagekit::Canvas;
using imagekit::Mask;

namespace {

struct Rgb {
  float r, g, b;
};

// A line of text rendered at the largest size up to `size` that keeps it
// within `maxWidth` pixels.
Mask text(const std::string& fontFile, int size, const std::string& line, int tracking, int maxWidth) {
  // Tries every size from `size` down to 6, reopening the font each time. A line still too wide at
  // size 6 throws, and so does a font that fails to open.
  for (int s = size; s >= 6; --s) {
    imagekit::FontFace face;
    std::string error;
    if (!face.open(fontFile, s, 1.0f, &error)) throw std::runtime_error(error);
    Mask mask = face.renderText(line, tracking);
    if (mask.width <= maxWidth) return mask;
  }
  throw std::runtime_error("text does not fit: " + line);
}

// Adds a shape and its glow: the sharp mask in `core`, then a wide blur of
// it in `glow` at `glowGain`.
void paint(Canvas& canvas, const Mask& mask, int x, int y, Rgb core, Rgb glow, float glowSigma,
           float glowGain) {
  if (glowGain > 0.0f) {
    // Padding by three sigma leaves room for the blur to spread past the mask. Sigma 7 gives a
    // 21-pixel margin, and the halo is placed that far up and left so it stays centred on the
    // shape.
    const int margin = static_cast<int>(std::ceil(glowSigma * 3.0f));
    const Mask halo = imagekit::blur(imagekit::pad(mask, margin), glowSigma);
    canvas.addMask(halo, x - margin, y - margin, glow.r, glow.g, glow.b, glowGain);
  }
  canvas.addMask(mask, x, y, core.r, core.g, core.b);
}

// Fades a mask horizontally towards both ends of [x0, x1] (a rule or a
// horizon that dissolves into the dark).
void fadeEnds(Mask& mask, float x0, float x1) {
  const float mid = (x0 + x1) * 0.5f;
  const float half = (x1 - x0) * 0.5f;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      // t is the distance from the middle over half the span, capped at 1. The weight 1 - t^2 is 1
      // at the centre, 0.75 halfway out, and 0 at and beyond the ends.
      const float t = std::min(1.0f, std::fabs(x + 0.5f - mid) / half);
      mask.at(x, y) *= 1.0f - t * t;
    }
  }
}

// Keeps every picture's outermost pixels black, so that repeat wrapping and
// mipmaps never pull light in from the opposite edge.
void clearBorder(Canvas& canvas, int border) {
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (x < border || y < border || x >= canvas.width() - border || y >= canvas.height() - border) {
        // Only the colour is cleared; alpha is kept.
        canvas.at(x, y) = imagekit::Pixel{0.0f, 0.0f, 0.0f, canvas.at(x, y).a};
      }
    }
  }
}

}  // namespace

Canvas groupLogo(const FontFiles& fonts) {
  const int size = 512;
  Canvas canvas(size, size, imagekit::Pixel{0, 0, 0, 1});
  const float cx = 256.0f;
  const float cy = 196.0f;

  Mask lines(size, size);
  // Two diamonds, a ring and a vertical line share one mask through the maximum in keep. Where
  // they cross, coverage stays at most 1, and a single blur makes the glow for all of them.
  strokeDiamond(lines, cx, cy, 118.0f, 1.6f);
  strokeDiamond(lines, cx, cy, 62.0f, 1.1f);
  strokeCircle(lines, cx, cy, 34.0f, 0.9f);
  strokeSegment(lines, cx, cy - 160.0f, cx, cy + 150.0f, 0.9f);
  Mask horizon(size, size);
  // The horizon gets its own mask so that fadeEnds fades only it. It is merged into the lines
  // afterwards.
  strokeSegment(horizon, cx - 205.0f, cy + 40.0f, cx + 205.0f, cy + 40.0f, 0.8f);
  fadeEnds(horizon, cx - 205.0f, cx + 205.0f);
  lines = imagekit::maximum(lines, horizon);
  paint(canvas, lines, 0, 0, {0.55f, 0.62f, 1.0f}, {0.42f, 0.30f, 1.0f}, 7.0f, 0.55f);

  Mask core(size, size);
  fillDisc(core, cx, cy, 7.0f);
  // The small disc gets the widest and strongest glow in the logo: sigma 16 and gain 2.4.
  paint(canvas, core, 0, 0, {1.0f, 0.9f, 0.7f}, {1.0f, 0.62f, 0.3f}, 16.0f, 2.4f);

  const Mask name = text(fonts.sans, 46, "KUURAVOX", 16, 440);
  // Centred horizontally: a name 400 pixels wide starts at (512 - 400) / 2 = 56.
  paint(canvas, name, (size - name.width) / 2, 352, {0.86f, 0.9f, 1.0f}, {0.45f, 0.35f, 1.0f}, 6.0f, 0.3f);
  const Mask presents = text(fonts.serif, 22, "presents", 6, 300);
  // Glow gain 0 makes paint skip the blur, so this line is drawn sharp only.
  paint(canvas, presents, (size - presents.width) / 2, 428, {0.6f, 0.56f, 0.92f}, {0, 0, 0}, 0.0f, 0.0f);

  clearBorder(canvas, 3);
  return canvas;
}

Canvas title(const FontFiles& fonts) {
  const int width = 1024;
  const int height = 256;
  Canvas canvas(width, height, imagekit::Pixel{0, 0, 0, 1});
  const Mask words = text(fonts.serif, 104, "the lumenhaven", 3, 880);
  const int x = (width - words.width) / 2;
  const int y = 44;
  paint(canvas, words, x, y, {1.0f, 0.94f, 0.84f}, {1.0f, 0.58f, 0.28f}, 16.0f, 0.5f);
  // A second, tighter halo is added on top of the wide glow: sigma 4, padded by 12, which is three
  // sigma.
  const Mask halo = imagekit::blur(imagekit::pad(words, 12), 4.0f);
  canvas.addMask(halo, x - 12, y - 12, 1.0f, 0.8f, 0.55f, 0.35f);

  Mask rule(width, height);
  strokeSegment(rule, 200.0f, 206.0f, 824.0f, 206.0f, 0.7f);
  fadeEnds(rule, 200.0f, 824.0f);
  // The diamond is drawn after fadeEnds, so it stays at full strength at the rule's centre.
  strokeDiamond(rule, 512.0f, 206.0f, 7.0f, 1.0f);
  paint(canvas, rule, 0, 0, {0.62f, 0.56f, 1.0f}, {0.45f, 0.3f, 1.0f}, 5.0f, 0.4f);

  clearBorder(canvas, 3);
  return canvas;
}

Canvas credit(const FontFiles& fonts, const std::string& role, const std::string& name) {
  const int width = 512;
  const int height = 128;
  Canvas canvas(width, height, imagekit::Pixel{0, 0, 0, 1});
  const Mask roleText = text(fonts.sans, 18, role, 7, 460);
  paint(canvas, roleText, (width - roleText.width) / 2, 16, {0.64f, 0.56f, 1.0f}, {0.4f, 0.3f, 1.0f}, 4.0f,
        0.25f);
  const Mask nameText = text(fonts.serif, 50, name, 2, 460);
  paint(canvas, nameText, (width - nameText.width) / 2, 48, {1.0f, 0.95f, 0.88f}, {1.0f, 0.6f, 0.3f}, 8.0f,
        0.4f);
  clearBorder(canvas, 3);
  return canvas;
}

Canvas noise(int size, uint32_t seed, int largestCell, int smallestCell, int persistencePercent) {
  Canvas canvas(size, size, imagekit::Pixel{0, 0, 0, 1});
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint32_t channel[3];
      for (uint32_t c = 0; c < 3; ++c) {
        // The channel seed is seed*3 + c, so the seeds 1, 2 and 3 use 3..5, 6..8 and 9..11, and no
        // two channels repeat one. Passing size as the period makes the tile wrap.
        const int64_t v = imagekit::fractalNoise(x, y, largestCell, smallestCell, size, seed * 3 + c,
                                                 persistencePercent);
        // Octave sums crowd around the middle: stretch them to use the range.
        const int64_t stretched = 32768 + (v - 32768) * 9 / 4;
        // The stretch doubles and a quarter the distance from 32768: 40000 becomes 32768 +
        // 7232*9/4 = 49040. Values more than about 14564 from the middle clamp.
        channel[c] = static_cast<uint32_t>(std::min<int64_t>(65535, std::max<int64_t>(0, stretched)));
      }
      // Exact integer conversion to 8 bits, so the tile is the same bytes
      // with any compiler.
      imagekit::Pixel& p = canvas.at(x, y);
      // Keeps the top 8 bits, so 49040 >> 8 = 191, stored as 191/255.
      p.r = static_cast<float>(channel[0] >> 8) / 255.0f;
      p.g = static_cast<float>(channel[1] >> 8) / 255.0f;
      p.b = static_cast<float>(channel[2] >> 8) / 255.0f;
    }
  }
  return canvas;
}

Canvas drop(int size) {
  // The background is transparent white: colour is white everywhere, and only alpha carries the
  // shape.
  Canvas canvas(size, size, imagekit::Pixel{1, 1, 1, 0});
  const float centre = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f - centre) / centre;
      const float dy = (y + 0.5f - centre) / centre;
      const float r2 = dx * dx + dy * dy;
      // Pixels on or outside the unit circle keep alpha 0.
      if (r2 >= 1.0f) continue;
      // The window (1 - r2)^2 takes the glow exactly to 0 at the rim. There the wide term alone
      // would still be about 0.003.
      const float window = (1.0f - r2) * (1.0f - r2);
      const float a = std::exp(-r2 / 0.03f) * 0.9f + std::exp(-r2 / 0.2f) * 0.45f;
      // At the centre a = 0.9 + 0.45 = 1.35, which is clamped to 1.
      canvas.at(x, y).a = std::min(1.0f, a * window);
    }
  }
  return canvas;
}

Canvas groundGrid(int size) {
  Canvas canvas(size, size, imagekit::Pixel{0, 0, 0, 1});
  const float quarter = size / 4.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float px = x + 0.5f;
      const float py = y + 0.5f;
      // Distances to the tile's edges (the major lines, half of each on
      // either side of the seam) and to the nearest quarter line.
      const float edge = std::min(std::min(px, size - px), std::min(py, size - py));
      // This is the distance to the nearest multiple of size/4. With size 512 the quarter is 128,
      // and px 300.5 rounds to 256, giving 44.5.
      const float qx = std::fabs(px - std::round(px / quarter) * quarter);
      const float qy = std::fabs(py - std::round(py / quarter) * quarter);
      const float minor = std::min(qx, qy);
      const float cornerX = std::min(px, size - px);
      const float cornerY = std::min(py, size - py);
      // This is the distance to the nearest tile corner, where the edge lines of neighbouring
      // tiles meet.
      const float corner = std::sqrt(cornerX * cornerX + cornerY * cornerY);

      // The major line is 1 within 1.5 pixels of the edge and falls to 0 at 2.5 pixels.
      const float major = std::min(1.0f, std::max(0.0f, 2.5f - edge));
      const float majorGlow = std::exp(-edge / 9.0f) * 0.11f;
      const float minorLine = std::min(1.0f, std::max(0.0f, 1.3f - minor)) * 0.32f;
      const float minorGlow = std::exp(-minor / 4.0f) * 0.035f;
      const float node = std::min(1.0f, std::max(0.0f, 7.5f - corner)) + std::exp(-corner / 14.0f) * 0.25f;

      // The grain wraps with the tile because its period is size. It shifts red and green by at
      // most ±0.009, and blue by 1.5 times that.
      const float grain = (static_cast<float>(imagekit::fractalNoise(x, y, 128, 4, size, 4242u, 62)) / 65535.0f -
                           0.5f) * 0.018f;
      imagekit::Pixel& p = canvas.at(x, y);
      p.r = 0.012f + grain + major * 0.30f + majorGlow * 0.22f + minorLine * 0.12f + minorGlow * 0.2f + node * 0.55f;
      p.g = 0.016f + grain + major * 0.36f + majorGlow * 0.25f + minorLine * 0.15f + minorGlow * 0.25f + node * 0.6f;
      p.b = 0.040f + grain * 1.5f + major * 0.85f + majorGlow * 0.65f + minorLine * 0.36f + minorGlow * 0.6f +
            node * 1.0f;
    }
  }
  return canvas;
}

}  // namespace picgen
