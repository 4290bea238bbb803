#pragma once
// Shared drawing helpers for scenes and the GUI: line width and point size
// scaled by engine-wide base values, a full-screen flat-colour quad for
// fades, and the camera's axes read from the current model-view matrix for
// camera-facing sprites.
//
// What it does NOT do: draw textures full screen (post-processing does).

#include "math/Color4.h"
#include "math/Vector3.h"

class TextureManager;

// Sets the base line width to 1.4 and the base point size to 1.6. Called once
// after OpenGL and GLEW are up; both are 1.0 until then.
void initDrawScales();
void setBaseLineWidth(float width);
void setBasePointSize(float size);
float baseLineWidth();
float basePointSize();

// glLineWidth(base line width x factor).
void setLineWidth(float factor);
// glPointSize(base point size x factor).
void setPointSize(float factor);

// A quad over the whole viewport in the colour (alpha times its alphaScale),
// drawn without depth testing or texturing. Leaves depth testing disabled,
// blending as the caller set it, and the perspective projection selected.
void drawFullScreenColor(TextureManager& textures, const demomath::Color4& color);

// The rows of the model-view rotation: the camera's right (x), up (y) and
// back (z) axes in world space.
void cameraAxes(demomath::Vector3& right, demomath::Vector3& up, demomath::Vector3& back);
