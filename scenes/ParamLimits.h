#pragma once
// The counts the scenes read from the script, each with the range the scenes
// can live with. A count decides how many stars, squares, segments, particles
// or blur passes are made, so one typo (a 2147483647, a 6400 where 64 was
// meant) would otherwise eat the memory or stall every frame. A value
// outside its range is clamped to the nearer end, and the log says so:
// "parameter NAME = VALUE is outside MIN..MAX; using USED".
//
// Several counts are read on every tick; the log line is written once per
// parameter and value, not a hundred times a second.
//
// The ranges are wide: every shipped value lies well inside, and the upper
// ends are where a frame still draws in a few milliseconds on a software
// renderer. Sizes (square sizes, radii, widths) are not limited: a large one
// costs no more to draw than a small one.
//
// What it does NOT do: change what the store holds. The store keeps the
// script's value; only the reader sees the clamped one.

#include "math/Range.h"
#include "script/ParamView.h"

namespace scenes {

struct IntLimit {
  const char* name;
  int min;
  int max;
};

// "starcount": points of the star field (the bright set gets half as many).
constexpr IntLimit kStarCount{"starcount", 0, 100000};
// "groundsquarecount": squares per side of the ground grid; n x n quads are
// drawn every frame, so 256 is 65536 quads.
constexpr IntLimit kGroundSquareCount{"groundsquarecount", 0, 256};
// "leylinecount": segments of each of the four ley networks, regrown on
// every camera cut.
constexpr IntLimit kLeyLineCount{"leylinecount", 0, 10000};
// "glowsteps": blur pass pairs of the glow (two full passes through the
// 128 x 128 targets each).
constexpr IntLimit kGlowSteps{"glowsteps", 0, 32};
// Particle limits and the particles born per tick.
constexpr IntLimit kMaxAirParticles{"maxairparticles", 0, 20000};
constexpr IntLimit kMaxLumenhavenParticles{"maxlumenhavenparticles", 0, 20000};
constexpr IntLimit kLumenhavenParticleAddCount{"lumenhaven_particleaddcount", 0, 1000};
constexpr IntLimit kMaxLeyParticles{"maxleyparticles", 0, 20000};
constexpr IntLimit kLeyParticleAdd{"leyparticleadd", 0, 1000};

struct RangeLimit {
  const char* name;
  float min;
  float max;
};

// "beamadd": beams born per beam trigger, a random count between its ends.
constexpr RangeLimit kBeamAdd{"beamadd", 0.0f, 100.0f};

// The int parameter of the view's namespace, clamped into its range.
int readCount(const script::ParamView& params, const IntLimit& limit);
// The range parameter of the view's namespace with both ends clamped.
demomath::Range readCountRange(const script::ParamView& params, const RangeLimit& limit);

// Forgets which values were reported, so they are logged again (tests).
void forgetReportedLimits();

}  // namespace scenes
