#pragma once
// The OpenGL error check: reads one pending error and logs it under a label.

#include <string>

namespace render {

// Writes the first pending OpenGL error as "OpenGL error! LABEL : GL_..." and
// returns true; false when there was none.
bool checkGLError(const std::string& label);

}  // namespace render
