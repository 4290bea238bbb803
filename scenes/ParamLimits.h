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

// "glowsteps": blur pass pairs of the glow (two full passes through the
// 128 x 128 targets each).
constexpr IntLimit kGlowSteps{"glowsteps", 0, 32};

struct RangeLimit {
  const char* name;
  float min;
  float max;
};

// Each scene keeps the limits of the counts it reads beside it, in its own
// header (Mordvale.h, Ground.h, LeyNetwork.h, AirParticles.h,
// Lumenhaven.h); the glow's, read by every scene that glows, is here.

// The int parameter of the view's namespace, clamped into its range.
int readCount(const script::ParamView& params, const IntLimit& limit);
// The range parameter of the view's namespace with both ends clamped.
demomath::Range readCountRange(const script::ParamView& params, const RangeLimit& limit);

// Forgets which values were reported, so they are logged again (tests).
void forgetReportedLimits();

}  // namespace scenes
