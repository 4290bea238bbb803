#pragma once
// ClipVolume: the view as the GL clips it (the projection times the
// model-view matrix), to leave out geometry that could not put a pixel on
// screen. A polygon whose corners all lie beyond one and the same plane of
// the clip volume (x, y or z beyond +-w) is clipped away whole, so leaving
// it out changes no pixel. Corners within a small margin of a plane count
// as inside: the GL computes the same coordinates in its own order of
// operations, and what it might still draw is always kept.
//
// For polygons only: wide points and lines spread beyond their vertices.

#include "math/Vector3.h"

namespace scenes {

class ClipVolume {
 public:
  // Column-major 4 x 4 matrices, as glGetFloatv returns them.
  ClipVolume(const float projection[16], const float modelView[16]);

  // True when all `count` points lie beyond one same plane.
  bool outside(const demomath::Vector3* points, int count) const;

 private:
  double m_[16];  // projection x model-view, column-major
};

}  // namespace scenes
