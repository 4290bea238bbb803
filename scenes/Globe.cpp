/*
 * Builds a faceted globe from a start shape by repeated subdivision, then sorts its faces by
 * height and gives each a fade-in slot. Each tick eases the centre down on "arrival", adds the
 * spin to the orientation, and sets every face's presence from the apocalypse. The two append
 * methods turn the faces into a wireframe batch and a facet batch, both drawing from the global
 * generator, so the number and order of calls shape every later random value.
 */
#include "scenes/Globe.h"

#include <algorithm>
#include <cmath>

#include "math/Random.h"
#include "math/Range.h"
#include "scenes/SceneConstants.h"
#include "scenes/VertexBatch.h"
#include "render/SceneContext.h"

namespace scenes {

using demomath::Color3;
using demomath::Vector3;

namespace {

// Reads a vector's components as colour channels, so channels can be negative.
Color3 toColor(const Vector3& v) { return Color3(v.x, v.y, v.z); }

}  // namespace

const Vector3 Globe::kIcosahedronVertices[12] = {
    Vector3(0.0f, -0.52573f, 0.85065f),  Vector3(0.85065f, 0.0f, 0.52573f),
    Vector3(0.85065f, 0.0f, -0.52573f),  Vector3(-0.85065f, 0.0f, -0.52573f),
    Vector3(-0.85065f, 0.0f, 0.52573f),  Vector3(-0.52573f, 0.85065f, 0.0f),
    Vector3(0.52573f, 0.85065f, 0.0f),   Vector3(0.52573f, -0.85065f, 0.0f),
    Vector3(-0.52573f, -0.85065f, 0.0f), Vector3(0.0f, -0.52573f, -0.85065f),
    Vector3(0.0f, 0.52573f, -0.85065f),  Vector3(0.0f, 0.52573f, 0.85065f),
};

const int Globe::kIcosahedronFaceTable[20][3] = {
    {6, 2, 1},  {2, 7, 1},  {5, 4, 3},  {8, 3, 4},   {11, 5, 6}, {10, 6, 5}, {2, 10, 9},
    {3, 9, 10}, {9, 8, 7},  {0, 7, 8},  {1, 0, 11},  {4, 11, 0}, {10, 2, 6}, {11, 6, 1},
    {10, 5, 3}, {11, 4, 5}, {9, 7, 2},  {0, 1, 7},   {8, 9, 3},  {0, 8, 4},
};

Globe::~Globe() = default;

void Globe::init(const script::ParamView& params, int faceCount, const Vector3* vertices, const int (*faceTable)[3], int passes,
                 bool centroidMode) {
  faces.clear();
  // Orientation starts over, while spin is read fresh from the parameters.
  orientation = Vector3(0.0f, 0.0f, 0.0f);
  spin = params.getVector3("globerotationspeed");
  const float s = params.getFloat("globesize");

  for (int i = 0; i < faceCount; ++i) {
    GlobeFace face;
    face.color = toColor(demomath::randomOnSphere(1.0f));
    face.vertexA = vertices[faceTable[i][0]] * s;
    face.vertexB = vertices[faceTable[i][1]] * s;
    face.vertexC = vertices[faceTable[i][2]] * s;
    face.presence = 1.0f;
    faces.push_back(face);
  }
  // Each centroid pass triples the faces and each midpoint pass quadruples them; each birth above
  // and every child colour below draws from the generator, in this order.
  for (int pass = 0; pass < passes; ++pass) subdivide(centroidMode);

  // Stable, so faces of equal height keep the order subdivision gave them.
  std::stable_sort(faces.begin(), faces.end(), [](const GlobeFace& a, const GlobeFace& b) {
    // Only the first vertex's height is compared, not the face's centre.
    return a.vertexA.y < b.vertexA.y;
  });

  // Fade-in times for a face-by-face reveal, in the sorted order: starts in
  // equal steps from "globefadeinstart" to "globefadeinend", each lasting a
  // random value of "globefadeinspeed".
  const float fadeStart = params.getFloat("globefadeinstart");
  const float fadeEnd = params.getFloat("globefadeinend");
  const demomath::Range fadeSpeed = params.getRange("globefadeinspeed");
  // The empty check avoids a division by zero. With 1620 faces, a start of 0 and an end of 1620,
  // each face starts 1 ms after the one before.
  const float step = faces.empty() ? 0.0f : (fadeEnd - fadeStart) / faces.size();
  for (size_t i = 0; i < faces.size(); ++i) {
    faces[i].fadeInStart = fadeStart + step * i;
    faces[i].fadeInEnd = faces[i].fadeInStart + fadeSpeed.random();
    // Faces stay invisible until the first update sets presence from the apocalypse.
    faces[i].presence = 0.0f;
  }
}

void Globe::initDefault(const script::ParamView& params) {
  // Four centroid passes give 20 × 3⁴ = 1620 faces.
  init(params, kIcosahedronFaces, kIcosahedronVertices, kIcosahedronFaceTable, 4, true);
}

void Globe::subdivide(bool centroidMode) {
  std::vector<GlobeFace> divided;
  divided.reserve(faces.size() * (centroidMode ? 3 : 4));
  auto add = [&divided](const Vector3& a, const Vector3& b, const Vector3& c, const Color3& color) {
    GlobeFace face;
    face.vertexA = a;
    face.vertexB = b;
    face.vertexC = c;
    face.color = color;
    divided.push_back(face);
  };
  for (const GlobeFace& f : faces) {
    const Vector3& a = f.vertexA;
    const Vector3& b = f.vertexB;
    const Vector3& c = f.vertexC;
    if (centroidMode) {
      // The centre stays on the flat facet: the globe keeps its facets.
      const Vector3 m = (a + b + c) * 0.3333333f;
      // Children keep the parent's colour, nudged by a random vector of length 0.1; midpoint
      // children below get wholly new colours instead.
      add(a, b, m, f.color + toColor(demomath::randomOnSphere(1.0f)) * 0.1f);
      add(b, c, m, f.color + toColor(demomath::randomOnSphere(1.0f)) * 0.1f);
      add(c, a, m, f.color + toColor(demomath::randomOnSphere(1.0f)) * 0.1f);
    } else {
      const Vector3 ab = (a + b) * 0.5f;
      const Vector3 bc = (b + c) * 0.5f;
      const Vector3 ca = (c + a) * 0.5f;
      add(a, ab, ca, toColor(demomath::randomOnSphere(1.0f)));
      add(ab, b, bc, toColor(demomath::randomOnSphere(1.0f)));
      add(ab, bc, ca, toColor(demomath::randomOnSphere(1.0f)));
      add(ca, bc, c, toColor(demomath::randomOnSphere(1.0f)));
    }
  }
  // The children carry the defaults of GlobeFace (presence 1, fade-in times 0); init overwrites
  // both afterwards.
  faces.swap(divided);
}

void Globe::update(const render::SceneContext& context, int time, float apocalypse) {
  const script::ParamView& params = context.params;
  const democore::SyncView& sync = context.sync;
  // q rises from 0 to 1 as the event runs: at progress 0.5, sin(π/4)³ ≈ 0.354, so the globe has
  // come about a third of the way down.
  const float q = std::pow(std::sin(kPi / 2.0f * sync.eventProgress("arrival", time)), 3.0f);
  // Before "arrival" the globe hangs "globe_y_fadein" above height 25 and
  // eases down to 25 as the event runs.
  center = Vector3(0.0f, params.getFloat("globe_y_fadein") * (1.0f - q) + 25.0f, 0.0f);
  // The spin is added per tick, not per millisecond, so the turn follows the tick count.
  orientation += spin;
  for (GlobeFace& face : faces) face.presence = 1.0f - apocalypse;
}

void Globe::newOrientation() { orientation = demomath::randomOnSphere(1.0f) * (2.0f * kPi); }

void Globe::appendWireframe(VertexBatch& lines, float heartbeat, float arrival, float ripple) const {
  const float k = heartbeat * 0.05f + 0.2f;
  // With no heartbeat or ripple and "arrival" complete, k is 0.2 and e is (0.006 + 0.02) = 0.026;
  // before "arrival" with no ripple, e is 0.
  const float e = (1.0f - heartbeat * 0.2f) * ((k * 0.03f + 0.02f) * arrival) + ripple * 0.15f;
  lines.reserve(lines.size() + faces.size() * 6);
  for (const GlobeFace& face : faces) {
    lines.color(1.0f, 1.0f, 1.0f, face.presence * e);
    // With no ripple each face's lines sit at 1.002 times its size, just off the facets, but the
    // random number is still drawn.
    const float g = demomath::randomFloat(1.0f) * ripple + 1.002f;
    const Vector3 p = face.vertexA * g;
    const Vector3 q = face.vertexB * g;
    const Vector3 s = face.vertexC * g;
    lines.vertex(p);
    lines.vertex(q);
    lines.vertex(q);
    lines.vertex(s);
    lines.vertex(s);
    lines.vertex(p);
  }
}

void Globe::appendFacets(VertexBatch& triangles, float heartbeat, float glimmer) const {
  // One flicker value is shared by every face in this call.
  const float f = demomath::randomFloat(1.0f) * (heartbeat * 0.15f + glimmer);
  triangles.reserve(triangles.size() + faces.size() * 3);
  for (const GlobeFace& face : faces) {
    // As the presence falls the facets fly out to 1.7 times the radius.
    const float a = face.presence * kPi / 2.0f;
    // Presence 0.5 gives sin(π/4) ≈ 0.707 and a scale of about 1.205.
    const float g = (1.0f - std::sin(a)) * 0.7f + 1.0f;
    // The 0.01 keeps the facets faintly visible when there is no flicker.
    triangles.color(face.color, (f + 0.01f) * face.presence);
    triangles.vertex(face.vertexA * g);
    triangles.vertex(face.vertexB * g);
    triangles.vertex(face.vertexC * g);
  }
}

}  // namespace scenes
