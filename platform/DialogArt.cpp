// The dialog's pictures are painted per pixel, like small shaders: each
// picture is one function from a point to a colour, sampled several times
// inside every pixel so edges come out smooth. Everything is seeded with
// fixed numbers, so the pictures are the same on every run.

#include "platform/DialogArt.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace art {
namespace {

const float kPi = 3.14159265f;

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb rgb(float r, float g, float b) {
  Rgb c;
  c.r = r;
  c.g = g;
  c.b = b;
  return c;
}
Rgb operator+(Rgb a, Rgb b) { return rgb(a.r + b.r, a.g + b.g, a.b + b.b); }
Rgb operator*(Rgb a, float k) { return rgb(a.r * k, a.g * k, a.b * k); }
Rgb mix(Rgb a, Rgb b, float t) { return a * (1 - t) + b * t; }

// A colour with coverage: alpha 0 leaves the pixel transparent (icon corners).
struct Sample {
  Rgb c;
  float a = 1;
};

float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }
float smoothstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
float gauss(float d, float width) {
  const float e = (d * d) / (width * width);
  return e > 30 ? 0.0f : std::exp(-e);  // past e^-30 nothing shows; skip the slow underflow path
}

// A well-mixed integer hash mapped to [0, 1).
float hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// Distance from p to the segment a-b, and where along it the nearest point lies.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by, float& along) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  along = len2 > 0 ? clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
  const float qx = ax + along * dx - px, qy = ay + along * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

uint8_t toByte(float x) { return static_cast<uint8_t>(std::lround(clamp01(x) * 255)); }

// Bright colours roll off instead of clipping, so glows keep their shape.
uint8_t colourToByte(float x) {
  if (x > 0.8f) x = 0.8f + 0.2f * (1 - std::exp(-(x - 0.8f) / 0.2f));
  return toByte(x);
}

// Samples shade(x, y) (pixel coordinates) once at every pixel centre, then
// again on an n×n grid inside the pixels that differ visibly from a
// neighbour: edges come out smooth, and flat areas cost one sample.
template <class Shade>
Picture render(int width, int height, int n, Shade shade) {
  Picture p;
  if (width <= 0 || height <= 0) return p;
  p.width = width;
  p.height = height;
  std::vector<Sample> centre(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) centre[static_cast<size_t>(y) * width + x] = shade(x + 0.5f, y + 0.5f);

  auto differs = [&](const Sample& a, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const Sample& b = centre[static_cast<size_t>(y) * width + x];
    const float d = std::max({std::fabs(a.c.r - b.c.r), std::fabs(a.c.g - b.c.g), std::fabs(a.c.b - b.c.b),
                              std::fabs(a.a - b.a)});
    return d > 0.04f;
  };
  p.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Sample& mid = centre[static_cast<size_t>(y) * width + x];
      Rgb c = mid.c;
      float coverage = mid.a;
      if (differs(mid, x - 1, y) || differs(mid, x + 1, y) || differs(mid, x, y - 1) || differs(mid, x, y + 1)) {
        Rgb sum;
        coverage = 0;
        for (int j = 0; j < n; ++j) {
          for (int i = 0; i < n; ++i) {
            const Sample s = shade(x + (i + 0.5f) / n, y + (j + 0.5f) / n);
            sum = sum + s.c * s.a;
            coverage += s.a;
          }
        }
        c = coverage > 0 ? sum * (1 / coverage) : Rgb();
        coverage /= n * n;
      }
      uint8_t* out = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
      out[0] = colourToByte(c.r);
      out[1] = colourToByte(c.g);
      out[2] = colourToByte(c.b);
      out[3] = toByte(coverage);
    }
  }
  return p;
}

// Point-like stars on a jittered grid of cells `cell` pixels wide.
float starField(float x, float y, float cell, float density, uint32_t seed) {
  const int cx = static_cast<int>(std::floor(x / cell));
  const int cy = static_cast<int>(std::floor(y / cell));
  float light = 0;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      if (hash(gx, gy, seed) > density) continue;
      const float sx = (gx + 0.15f + 0.7f * hash(gx, gy, seed + 1)) * cell;
      const float sy = (gy + 0.15f + 0.7f * hash(gx, gy, seed + 2)) * cell;
      const float b = std::pow(hash(gx, gy, seed + 3), 3.0f);
      const float d = std::hypot(x - sx, y - sy);
      light += (0.12f + 1.3f * b) * gauss(d, 0.55f + 0.5f * b);
    }
  }
  return light;
}

// ---- the landscape --------------------------------------------------------

const Rgb kSkyTop = rgb(0.012f, 0.010f, 0.045f);
const Rgb kSkyMid = rgb(0.050f, 0.036f, 0.150f);
const Rgb kSkyHorizon = rgb(0.210f, 0.095f, 0.310f);
const Rgb kHaloBlue = rgb(0.38f, 0.52f, 1.0f);
const Rgb kCoreWhite = rgb(0.88f, 0.96f, 1.0f);
const Rgb kLeyCyan = rgb(0.32f, 0.80f, 1.0f);
const Rgb kLeyViolet = rgb(0.72f, 0.45f, 1.0f);

const float kPlainV = 0.60f;  // where the far plain meets the hills
const float kSiteU = 0.5f;
const float kSiteV = 0.70f;

float farHill(float u) {
  return kPlainV - (0.05f + 0.028f * std::sin(u * 6.3f + 0.8f) + 0.017f * std::sin(u * 15.1f + 2.1f) +
                    0.006f * std::sin(u * 37.0f + 0.3f));
}

// The foreground banks at the lower corners that frame the site.
float foreground(float u) {
  const float left = 0.17f * gauss(u + 0.02f, 0.24f);
  const float right = 0.13f * gauss(u - 1.02f, 0.20f);
  return 0.99f - left - right + 0.006f * std::sin(u * 53.0f);
}

struct Stone {
  float u, v, height, halfWidth;
  bool front;
};

std::vector<Stone> ringOfStones() {
  std::vector<Stone> stones;
  const int count = 9;
  for (int k = 0; k < count; ++k) {
    const float a = k * 2 * kPi / count + 0.35f;
    const float s = std::sin(a);
    Stone st;
    st.u = kSiteU + 0.105f * std::cos(a);
    st.v = kSiteV + 0.026f * s;
    st.height = 0.058f * (1 + 0.30f * s) * (0.85f + 0.3f * hash(k, 7, 11));
    st.halfWidth = 0.0075f * (1 + 0.25f * s);
    st.front = s > 0;
    stones.push_back(st);
  }
  return stones;
}

// Ley lines: gentle curves from the site to the edges of the picture, kept
// as polylines in pixels.
struct LeyLine {
  std::vector<float> xs, ys;
  float minX, minY, maxX, maxY;  // bounds of the points
  Rgb colour;
};

const int kLeySteps = 12;

std::vector<LeyLine> leyLines(int width, int height) {
  const float ends[][2] = {{-0.06f, 0.93f}, {0.10f, 1.06f}, {0.33f, 1.06f}, {0.60f, 1.06f}, {0.86f, 1.06f},
                           {1.06f, 0.90f},  {1.06f, 0.70f}, {-0.06f, 0.72f}, {0.18f, 0.612f}, {0.80f, 0.615f}};
  std::vector<LeyLine> lines;
  for (int k = 0; k < static_cast<int>(sizeof ends / sizeof ends[0]); ++k) {
    const float x0 = kSiteU, y0 = kSiteV, x1 = ends[k][0], y1 = ends[k][1];
    const float bend = (hash(k, 3, 5) - 0.5f) * 0.12f;
    const float cx = (x0 + x1) / 2 - (y1 - y0) * bend;
    const float cy = (y0 + y1) / 2 + (x1 - x0) * bend * 0.5f;
    LeyLine l;
    for (int s = 0; s <= kLeySteps; ++s) {
      const float t = static_cast<float>(s) / kLeySteps;
      l.xs.push_back(((1 - t) * (1 - t) * x0 + 2 * (1 - t) * t * cx + t * t * x1) * width);
      l.ys.push_back(((1 - t) * (1 - t) * y0 + 2 * (1 - t) * t * cy + t * t * y1) * height);
    }
    l.minX = *std::min_element(l.xs.begin(), l.xs.end());
    l.maxX = *std::max_element(l.xs.begin(), l.xs.end());
    l.minY = *std::min_element(l.ys.begin(), l.ys.end());
    l.maxY = *std::max_element(l.ys.begin(), l.ys.end());
    l.colour = k % 3 == 1 ? kLeyViolet : kLeyCyan;
    lines.push_back(l);
  }
  return lines;
}

// Light of the ley lines at a point of the ground (pixels).
Rgb leyLight(const std::vector<LeyLine>& lines, float px, float py, int height) {
  Rgb light;
  // Lines widen towards the viewer.
  const float depth = clamp01((py / height - kPlainV) / (1 - kPlainV));
  const float core = 0.35f + 1.6f * depth;
  const float reach = core * 4.5f * 3;  // beyond this the halo is invisible
  for (const LeyLine& l : lines) {
    if (px < l.minX - reach || px > l.maxX + reach || py < l.minY - reach || py > l.maxY + reach) continue;
    float best = 1e9f, bestT = 0;
    for (int s = 1; s <= kLeySteps; ++s) {
      float along = 0;
      const float d = segmentDistance(px, py, l.xs[s - 1], l.ys[s - 1], l.xs[s], l.ys[s], along);
      if (d < best) {
        best = d;
        bestT = (s - 1 + along) / kLeySteps;
      }
    }
    if (best > reach) continue;
    const float strength = 0.35f + 0.75f * std::exp(-bestT * 2.5f);
    float glow = 0.9f * gauss(best, core) + 0.22f * gauss(best, core * 4.5f);
    // Motes of light travelling out along the line.
    for (int m = 0; m < 3; ++m) {
      const float at = 0.18f + 0.27f * m + 0.08f * hash(static_cast<int>(l.maxX + l.minY), m, 9);
      glow += 0.9f * gauss(best, core * 1.4f) * gauss(bestT - at, 0.018f);
    }
    light = light + l.colour * (glow * strength);
  }
  return light;
}

Sample shadeLandscape(float x, float y, int width, int height, const std::vector<Stone>& stones,
                      const std::vector<LeyLine>& lines) {
  const float u = x / width, v = y / height;
  const float aspect = static_cast<float>(width) / height;
  const float hill = farHill(u);
  Rgb c;

  // Sky, far hills or ground.
  if (v < hill) {
    const float t = v / hill;
    c = t < 0.6f ? mix(kSkyTop, kSkyMid, t / 0.6f) : mix(kSkyMid, kSkyHorizon, (t - 0.6f) / 0.4f);
    const float band = v - (0.08f + 0.30f * u);
    const float cloud = 0.5f + 0.25f * std::sin(u * 23.0f + v * 9.0f) + 0.25f * std::sin(u * 7.0f - v * 31.0f);
    c = c + rgb(0.20f, 0.16f, 0.42f) * (0.10f * gauss(band, 0.07f) * cloud);
    const float starFade = smoothstep(hill, hill - 0.22f, v);
    c = c + rgb(0.85f, 0.88f, 1.0f) * (starField(x, y, 6.0f, 0.32f, 17) * starFade);
  } else if (v < kPlainV) {
    const float below = v - hill;
    c = mix(kSkyHorizon * 0.45f, rgb(0.030f, 0.022f, 0.075f), smoothstep(0, 0.03f, below));
    const float rim = std::exp(-below * height / 1.3f) * gauss((u - kSiteU) * aspect, 0.35f);
    c = c + kHaloBlue * (0.45f * rim);
  } else {
    const float depth = (v - kPlainV) / (1 - kPlainV);
    c = mix(rgb(0.050f, 0.030f, 0.100f), rgb(0.012f, 0.010f, 0.030f), std::sqrt(depth));
    const float pool = gauss((u - kSiteU) * aspect, 0.22f) * gauss(v - kSiteV, 0.05f);
    c = c + rgb(0.22f, 0.28f, 0.62f) * (0.55f * pool);
    c = c + leyLight(lines, x, y, height);
  }

  // Light of the site scattered into the air around it.
  const float du = (u - kSiteU) * aspect;
  const float orbV = kSiteV - 0.028f;
  const float r = std::hypot(du, v - orbV);
  c = c + kHaloBlue * (0.22f * gauss(r, 0.20f));

  auto insideStone = [&](const Stone& s, float& across) {
    if (v > s.v || v < s.v - s.height) return false;
    const float up = (s.v - v) / s.height;
    const float half = s.halfWidth * (1 - 0.3f * up * up);
    across = (u - s.u) / half;
    return std::fabs(across) <= 1;
  };
  // Stones behind the light are lit on the face turned to the viewer.
  for (const Stone& s : stones) {
    float across = 0;
    if (!s.front && insideStone(s, across))
      c = rgb(0.030f, 0.025f, 0.070f) + kHaloBlue * (0.14f * (1 - 0.6f * std::fabs(across)));
  }

  // The light of the site and the beam it sends up.
  const float orb = 1.7f * gauss(r, 0.010f) + 0.55f * gauss(r, 0.035f) + 0.18f * gauss(r, 0.10f);
  c = c + mix(kHaloBlue, kCoreWhite, clamp01(orb - 0.3f)) * orb;
  if (v < orbV) {
    const float rise = (orbV - v) / orbV;
    const float beamWidth = 0.003f + 0.012f * rise;
    const float beam = (0.9f * gauss(du, beamWidth) + 0.25f * gauss(du, beamWidth * 4)) * std::pow(1 - rise, 1.6f);
    c = c + mix(kHaloBlue, kCoreWhite, 0.5f) * beam;
    // Sparks carried up the beam.
    const float sparks = starField(x, y, 4.0f, 0.5f, 41) * gauss(du, 0.02f + 0.05f * rise) * (1 - rise);
    c = c + kCoreWhite * (0.7f * sparks);
  }

  // Stones in front of the light stand dark against it, rimmed by it.
  for (const Stone& s : stones) {
    float across = 0;
    if (s.front && insideStone(s, across)) {
      const float side = s.u < kSiteU ? 1.0f : -1.0f;
      const float rim = smoothstep(0.35f, 1.0f, across * side);
      c = rgb(0.020f, 0.016f, 0.045f) + kHaloBlue * (0.55f * rim) + kHaloBlue * (0.06f * orb);
    }
  }

  // Foreground banks, rimmed where they face the site.
  const float bank = foreground(u);
  if (v > bank) {
    const float edge = std::exp(-(v - bank) * height / 1.5f);
    c = rgb(0.010f, 0.008f, 0.022f) + rgb(0.30f, 0.32f, 0.75f) * (0.35f * edge);
  }

  // Darken towards the corners.
  const float vx = u - 0.5f, vy = v - 0.5f;
  c = c * (1 - 0.55f * (vx * vx + vy * vy));
  Sample s;
  s.c = c;
  return s;
}

// ---- the globe --------------------------------------------------------------

struct Vec3 {
  float x, y, z;
};
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalised(Vec3 a) {
  const float l = std::sqrt(dot(a, a));
  return {a.x / l, a.y / l, a.z / l};
}

Vec3 turn(Vec3 p, float tilt, float spin) {
  const float ct = std::cos(tilt), st = std::sin(tilt);
  Vec3 q{p.x, ct * p.y - st * p.z, st * p.y + ct * p.z};
  const float cs = std::cos(spin), ss = std::sin(spin);
  return {cs * q.x + ss * q.z, q.y, -ss * q.x + cs * q.z};
}

// Glow of the grid lines and the great circles at a point of the unit sphere.
float sphereLines(Vec3 p, const Vec3* circles, int circleCount, float& ley) {
  const float lat = std::asin(std::max(-1.0f, std::min(1.0f, p.y)));
  const float lon = std::atan2(p.x, p.z);
  const float step = kPi / 6;
  const float dLat = std::fabs(lat - std::round(lat / step) * step);
  const float dLon = std::fabs(lon - std::round(lon / step) * step) * std::cos(lat);
  const float d = std::min(dLat, dLon);
  const float grid = gauss(d, 0.022f) + 0.25f * gauss(d, 0.07f);
  ley = 0;
  for (int i = 0; i < circleCount; ++i) {
    const float dc = std::fabs(std::asin(std::max(-1.0f, std::min(1.0f, dot(p, circles[i])))));
    ley += gauss(dc, 0.028f) + 0.3f * gauss(dc, 0.09f);
  }
  return grid;
}

Sample shadeGlobe(float x, float y, int width, int height) {
  const float radius = 0.40f * std::min(width, height);
  const float gx = (x - width * 0.5f) / radius;
  const float gy = (y - height * 0.5f) / radius;
  const float r = std::hypot(gx, gy);

  Rgb c = mix(rgb(0.070f, 0.045f, 0.160f), rgb(0.012f, 0.010f, 0.040f), clamp01(r / 1.9f));
  c = c + rgb(0.85f, 0.88f, 1.0f) * (0.8f * starField(x, y, 5.0f, 0.22f, 73));
  c = c + kHaloBlue * (0.40f * gauss(std::max(0.0f, r - 1), 0.14f) * (r > 1 ? 1.0f : 0.0f));

  static const Vec3 circles[3] = {normalised({0.3f, 1.0f, 0.2f}), normalised({1.0f, -0.3f, 0.4f}),
                                  normalised({-0.5f, 0.2f, 1.0f})};
  static const Vec3 nodes[4] = {normalised({0.2f, 0.35f, 0.9f}), normalised({-0.45f, -0.1f, 0.85f}),
                                normalised({0.55f, -0.45f, 0.7f}), normalised({-0.1f, 0.8f, 0.6f})};
  if (r < 1) {
    const float z = std::sqrt(1 - r * r);
    const Vec3 front = turn({gx, -gy, z}, 0.45f, 0.6f);
    const Vec3 back = turn({gx, -gy, -z}, 0.45f, 0.6f);
    const Vec3 light = normalised({0.2f, -0.6f, 0.8f});
    const float diffuse = std::max(0.0f, dot({gx, -gy, z}, light));
    c = rgb(0.035f, 0.035f, 0.110f) + rgb(0.30f, 0.35f, 0.80f) * (0.20f * diffuse) +
        kHaloBlue * (0.85f * std::pow(1 - z, 2.5f));
    float leyFront = 0, leyBack = 0;
    const float gridFront = sphereLines(front, circles, 3, leyFront);
    const float gridBack = sphereLines(back, circles, 3, leyBack);
    c = c + kLeyCyan * (0.55f * gridFront * (0.45f + 0.55f * z)) + kLeyCyan * (0.12f * gridBack);
    c = c + kLeyViolet * (0.85f * leyFront) + kLeyViolet * (0.2f * leyBack);
    for (const Vec3& n : nodes) {
      const float a = std::acos(std::max(-1.0f, std::min(1.0f, dot(front, turn(n, 0.45f, 0.6f)))));
      c = c + mix(kHaloBlue, kCoreWhite, 0.6f) * (1.3f * gauss(a, 0.05f) + 0.3f * gauss(a, 0.16f));
    }
  }
  Sample s;
  s.c = c;
  return s;
}

// ---- the icon ---------------------------------------------------------------

// `edge` is the width of the tile's soft edge in the units of x and y: one
// pixel when the icon is painted at its design size, less when it is
// painted larger, so a larger icon keeps a crisp outline.
Sample shadeIcon(float x, float y, int size, float edge = 1.0f) {
  const float u = x / size, v = y / size;
  // Rounded tile: signed distance to a rounded square, in pixels.
  const float half = size * 0.5f, corner = size * 0.2f;
  const float qx = std::fabs(x - half) - (half - 0.5f - corner);
  const float qy = std::fabs(y - half) - (half - 0.5f - corner);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - corner;
  Sample s;
  s.a = clamp01(0.5f - outside / edge);
  if (s.a <= 0) return s;

  const float horizon = 0.64f;
  Rgb c;
  if (v < horizon) {
    c = mix(rgb(0.035f, 0.025f, 0.120f), rgb(0.200f, 0.085f, 0.300f), std::pow(v / horizon, 1.5f));
    const float stars[][2] = {{0.22f, 0.20f}, {0.74f, 0.16f}, {0.84f, 0.40f}, {0.14f, 0.44f}};
    for (const auto& st : stars)
      c = c + rgb(0.9f, 0.9f, 1.0f) * (0.9f * gauss(std::hypot(u - st[0], v - st[1]), 0.025f));
  } else {
    c = mix(rgb(0.060f, 0.035f, 0.120f), rgb(0.015f, 0.012f, 0.040f), (v - horizon) / (1 - horizon));
    const float ends[][2] = {{0.0f, 0.95f}, {0.30f, 1.05f}, {0.70f, 1.05f}, {1.0f, 0.95f}};
    for (int k = 0; k < 4; ++k) {
      float along = 0;
      const float d = segmentDistance(u, v, 0.5f, horizon, ends[k][0], ends[k][1], along) * size;
      c = c + (k % 2 ? kLeyViolet : kLeyCyan) * ((0.9f * gauss(d, 0.6f + 0.9f * along) + 0.25f * gauss(d, 2.5f)) *
                                                 (1.1f - 0.5f * along));
    }
  }
  const float du = u - 0.5f, dv = v - (horizon - 0.05f);
  const float r = std::hypot(du, dv) * size;
  const float orb = 1.8f * gauss(r, 1.6f) + 0.6f * gauss(r, 4.0f) + 0.2f * gauss(r, 10.0f);
  c = c + mix(kHaloBlue, kCoreWhite, clamp01(orb - 0.3f)) * orb;
  if (dv < 0) c = c + mix(kHaloBlue, kCoreWhite, 0.5f) * (0.8f * gauss(du * size, 0.9f) * (1 + dv / (horizon - 0.05f)));
  // A faint light edge so the tile reads on dark panels too.
  c = c + rgb(0.35f, 0.30f, 0.60f) * (0.35f * gauss(outside + 1.0f, 0.8f));
  s.c = c;
  return s;
}

}  // namespace

Picture landscape(int width, int height) {
  const std::vector<Stone> stones = ringOfStones();
  const std::vector<LeyLine> lines = leyLines(width, height);
  return render(width, height, 3, [&](float x, float y) { return shadeLandscape(x, y, width, height, stones, lines); });
}

Picture globe(int width, int height) {
  return render(width, height, 3, [&](float x, float y) { return shadeGlobe(x, y, width, height); });
}

Picture icon(int size) {
  return render(size, size, 4, [&](float x, float y) { return shadeIcon(x, y, size); });
}

Picture icon(int size, int design) {
  if (design <= 0) return Picture{};
  const float scale = static_cast<float>(design) / static_cast<float>(size);
  return render(size, size, 4, [&](float x, float y) { return shadeIcon(x * scale, y * scale, design, scale); });
}

}  // namespace art
}  // namespace platform
