#pragma once
// Anti-aliased shapes drawn into coverage masks: each pixel's coverage comes
// from its distance to the shape's edge (one pixel of soft edge).

#include "Canvas.h"

namespace picgen {

// Adds (max) a line segment of the given half width into the mask.
void strokeSegment(imagekit::Mask& mask, float x0, float y0, float x1, float y1, float halfWidth);
// A filled disc.
void fillDisc(imagekit::Mask& mask, float cx, float cy, float radius);
// The outline of a square turned 45 degrees (a diamond) around (cx, cy);
// `radius` is the distance from the centre to each corner.
void strokeDiamond(imagekit::Mask& mask, float cx, float cy, float radius, float halfWidth);
// A ring of the given radius.
void strokeCircle(imagekit::Mask& mask, float cx, float cy, float radius, float halfWidth);

// Copies a mask into a larger one with its top-left corner at (x, y), keeping
// the larger value where they overlap.
void stamp(imagekit::Mask& target, const imagekit::Mask& source, int x, int y, float gain = 1.0f);

}  // namespace picgen
