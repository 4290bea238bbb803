#pragma once
// The one way engine code includes OpenGL: GLEW first (it must precede the
// system GL header), then GLU. Logic code never includes this file.
#include <GL/glew.h>
#include <GL/glu.h>
