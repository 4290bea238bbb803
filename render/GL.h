#pragma once
// The one way engine code includes OpenGL: GLEW first (it must precede the
// system GL header), then GLU. Only render/ and the floors above it include it.
#include <GL/glew.h>
#include <GL/glu.h>
