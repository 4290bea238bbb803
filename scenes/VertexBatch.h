#pragma once
// VertexBatch: vertices collected on the CPU for one draw call — position,
// colour and (optionally) a texture coordinate per vertex — so a whole
// effect is submitted with one glDrawArrays instead of thousands of
// immediate-mode calls. Building a batch touches no GL; submitting it is
// in VertexBatchDraw.cpp.
//
// The vertices keep the order, the colours and the coordinates the
// immediate-mode code would have sent, so the picture is the same.

#include <cstddef>
#include <vector>

#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Vector3.h"

namespace scenes {

class VertexBatch {
 public:
  enum class Primitive { Points, Lines, LineStrip, Triangles, TriangleStrip, Quads };

  explicit VertexBatch(Primitive primitive = Primitive::Triangles, bool textured = false)
      : primitive_(primitive), textured_(textured) {}

  void clear();
  void reserve(std::size_t vertices);

  // The current colour and texture coordinate, as glColor and glTexCoord
  // set them: every vertex added afterwards takes them.
  void color(float r, float g, float b, float a);
  void color(const demomath::Color3& c, float a) { color(c.r, c.g, c.b, a); }
  // The colour as Color4::apply sends it (alpha times alphaScale).
  void color(const demomath::Color4& c) { color(c.r, c.g, c.b, c.appliedAlpha()); }
  void texCoord(float u, float v);
  void vertex(float x, float y, float z);
  void vertex(const demomath::Vector3& p) { vertex(p.x, p.y, p.z); }

  Primitive primitive() const { return primitive_; }
  bool textured() const { return textured_; }
  std::size_t size() const { return positions_.size() / 3; }
  bool empty() const { return positions_.empty(); }

  // Flat arrays: three floats a position, four a colour, two a coordinate.
  const std::vector<float>& positions() const { return positions_; }
  const std::vector<float>& colors() const { return colors_; }
  const std::vector<float>& texCoords() const { return texCoords_; }

  // The largest vertex alpha (0 for an empty batch).
  float maxAlpha() const;

  demomath::Vector3 positionAt(std::size_t i) const;
  demomath::Color4 colorAt(std::size_t i) const;

  // Sends the batch with one glDrawArrays (client-side arrays). Needs a
  // current GL context; state (texture, blending, depth) is the caller's.
  void submit() const;
  // What submit leaves behind without drawing: the current colour set to
  // the last vertex's (nothing for an empty batch). For a batch left out
  // because it would change no pixel, so the GL state after it is the same.
  void leaveCurrentColor() const;

 private:
  Primitive primitive_;
  bool textured_;
  float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float texCoord_[2] = {0.0f, 0.0f};
  std::vector<float> positions_;
  std::vector<float> colors_;
  std::vector<float> texCoords_;
};

}  // namespace scenes
