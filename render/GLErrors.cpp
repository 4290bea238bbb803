/*
 * Reads one pending OpenGL error, maps the standard codes to a suffix text and logs it under the
 * caller's label; codes it does not know are logged by number.
 */
#include "render/GLErrors.h"

#include "base/Log.h"
#include "render/GL.h"

namespace render {

bool checkGLError(const std::string& label) {
  const GLenum error = glGetError();
  const char* text = nullptr;
  switch (error) {
    case GL_INVALID_ENUM: text = " : GL_INVALID_ENUM"; break;
    case GL_INVALID_VALUE: text = " : GL_INVALID_VALUE"; break;
    case GL_INVALID_OPERATION: text = " : GL_INVALID_OPERATION"; break;
    case GL_STACK_OVERFLOW: text = " : GL_STACK_OVERFLOW"; break;
    case GL_STACK_UNDERFLOW: text = " : GL_STACK_UNDERFLOW"; break;
    case GL_OUT_OF_MEMORY: text = " : GL_OUT_OF_MEMORY"; break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: text = " : GL_INVALID_FRAMEBUFFER_OPERATION"; break;
    // Only GL_NO_ERROR returns false, and it logs nothing; every other code is logged once and
    // returns true.
    case GL_NO_ERROR: return false;
    default:
      logEntry("OpenGL error! ", label, " : error ", static_cast<unsigned>(error));
      return true;
  }
  logEntry("OpenGL error! ", label, text);
  return true;
}

}  // namespace render
