#pragma once
// Material: fixed-function lighting colours declared by the script's
// material blocks, applied to OpenGL on demand.

#include <array>

#include "math/Vector3.h"

class Material {
 public:
  using Rgba = std::array<float, 4>;

  // The colour setters take the red, green and blue of a vector and an alpha.
  void setDiffuse(const demomath::Vector3& rgb, float alpha) { diffuse = rgba(rgb, alpha); }
  void setAmbient(const demomath::Vector3& rgb, float alpha) { ambient = rgba(rgb, alpha); }
  void setSpecular(const demomath::Vector3& rgb, float alpha) { specular = rgba(rgb, alpha); }
  void setEmission(const demomath::Vector3& rgb, float alpha) { emission = rgba(rgb, alpha); }
  void setShininess(float value) { shininess = value; }

  // Counts one bound material, then sends the selected parts, in this order,
  // to both faces.
  void apply(bool useDiffuse, bool useAmbient, bool useSpecular, bool useEmission, bool useShininess) const;

  Rgba diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  Rgba ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  Rgba specular = {0.0f, 0.0f, 0.0f, 1.0f};
  Rgba emission = {0.0f, 0.0f, 0.0f, 1.0f};
  float shininess = 1.0f;

 private:
  static Rgba rgba(const demomath::Vector3& rgb, float alpha) { return {rgb.x, rgb.y, rgb.z, alpha}; }
};
