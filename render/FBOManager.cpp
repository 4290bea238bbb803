/*
 * Sets up and binds OpenGL frame-buffer objects through the EXT extension. init creates the
 * fixed-size colour targets, each with its own depth renderbuffer, and a 1024 depth target whose
 * depth texture format is found by trial. The bind calls attach a caller's texture as the colour
 * buffer and set the viewport to the target's side; unbindFBO returns to the window. Frame buffers
 * above 2048 are made on the first request and kept in large_ by side. Incomplete frame buffers
 * are logged with a label, and only init ends the process on failure.
 */
#include "render/FBOManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "render/GL.h"
#include "render/Viewport.h"
#include "base/Log.h"

namespace {

constexpr int kDepthTargetSize = 1024;

// glGetString may return null without a context; print it as empty then.
std::string glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  char buffer[512];
  // Text longer than 511 bytes is cut, because snprintf keeps the terminating null inside the
  // buffer.
  std::snprintf(buffer, sizeof buffer, "%s", text ? reinterpret_cast<const char*>(text) : "");
  return buffer;
}

}  // namespace

const char* FBOManager::statusText(unsigned int status) {
  switch (status) {
    // Complete maps to an empty text; each known failure gives its enum name and a separator, and
    // the label follows it in the log.
    case GL_FRAMEBUFFER_COMPLETE_EXT: return "";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT: return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT - ";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
      return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT - ";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: return "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT - ";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT: return "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT - ";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT: return "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT - ";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT: return "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT - ";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT: return "GL_FRAMEBUFFER_UNSUPPORTED_EXT - ";
    default: return "Something really fucked in FBO initialization - ";
  }
}

void FBOManager::checkFramebufferStatus(const std::string& label) {
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  // Checks the frame buffer that is bound now, so it must come after the bind it is meant to test.
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) logEntry(statusText(status), label);
}

unsigned int FBOManager::searchDepthFormat(const std::function<bool(unsigned int)>& attempt) {
  static const GLenum kFormats[] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT16};
  for (GLenum format : kFormats) {
    if (attempt(format)) return format;
  }
  logEntry("Cannot find suitable depth texture format! Shit will probably now hit the fan...");
  return 0;
}

void FBOManager::finishInit(unsigned int status) {
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
    // On success the window frame buffer is bound again, so later drawing goes to the window.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return;
  }
  if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) {
    logEntry(
        "GL_FRAMEBUFFER_UNSUPPORTED_EXT!\nYour graphics card does not support framebuffer "
        "objects.\nYou either need to upgrade drivers or buy a better one\n");
  } else {
    logEntry("something strange happened\n");
  }
  // Frame buffers are required for every scene: the run has failed, and the
  // exit status must say so.
  std::exit(EXIT_FAILURE);
}

void FBOManager::init() {
  logEntry("Your graphics card vendor is: ", glText(GL_VENDOR));
  logEntry("                    renderer: ", glText(GL_RENDERER));
  logEntry("                     version: ", glText(GL_VERSION));

  // Names for all seven colour FBOs and their depth renderbuffers are generated here; the
  // renderbuffers get their storage further down.
  for (GLuint& fbo : colorFBO_) glGenFramebuffersEXT(1, &fbo);
  for (GLuint& renderbuffer : depthRenderbuffer_) glGenRenderbuffersEXT(1, &renderbuffer);
  glGenFramebuffersEXT(1, &depthFBO_);

  glGenTextures(1, &depthColorTexture_);
  glBindTexture(GL_TEXTURE_2D, depthColorTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // This allocates storage only: the null pointer leaves the contents undefined until something
  // renders into it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kDepthTargetSize, kDepthTargetSize, 0, GL_RGB,
               GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  checkFramebufferStatus("init depth color buffer");

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, depthFBO_);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                            depthColorTexture_, 0);
  checkFramebufferStatus("init depth FBO - attach color");

  // depthTexture_ stays 0 when no depth format completes the frame buffer, and depthTexture() then
  // returns 0.
  depthTexture_ = 0;
  searchDepthFormat([this](unsigned int format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), kDepthTargetSize, kDepthTargetSize,
                 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, texture, 0);
    // The test runs with depthFBO_ bound and its colour texture attached, so a format is accepted
    // only if it completes that whole frame buffer.
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT) {
      depthTexture_ = texture;
      return true;
    }
    // A rejected texture is deleted here, so at most one depth texture survives the search.
    glDeleteTextures(1, &texture);
    return false;
  });
  checkFramebufferStatus("init depth FBO - attach depth");

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  for (int i = 0; i < kSizeCount; ++i) {
    // Each size gets 24-bit depth storage of its own side; for example, index 2 gets 512 × 512.
    // bindColor pairs it with the FBO at the same index.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthRenderbuffer_[i]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, kSizes[i], kSizes[i]);
  }
  // The status passed on is that of frame buffer 0, bound just above, not that of depthFBO_.
  finishInit(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
}

void FBOManager::bindColor(int index, unsigned int texture, const char* label) {
  // index follows kSizes, so 0 is 2048 and 6 is 32; the bindTextureFBO wrappers below pass those
  // constants.
  const int size = kSizes[index];
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, colorFBO_[index]);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                               depthRenderbuffer_[index]);
  checkFramebufferStatus(label);
  glViewport(0, 0, size, size);
}

void FBOManager::bindTextureFBO2048(unsigned int texture) { bindColor(0, texture, "bindTextureFBO2048"); }
void FBOManager::bindTextureFBO1024(unsigned int texture) { bindColor(1, texture, "bindTextureFBO1024"); }
void FBOManager::bindTextureFBO512(unsigned int texture) { bindColor(2, texture, "bindTextureFBO512"); }
void FBOManager::bindTextureFBO256(unsigned int texture) { bindColor(3, texture, "bindTextureFBO256"); }
void FBOManager::bindTextureFBO128(unsigned int texture) { bindColor(4, texture, "bindTextureFBO128"); }
void FBOManager::bindTextureFBO64(unsigned int texture) { bindColor(5, texture, "bindTextureFBO64"); }
void FBOManager::bindTextureFBO32(unsigned int texture) { bindColor(6, texture, "bindTextureFBO32"); }

bool FBOManager::bindTextureFBOOfSize(int size, unsigned int texture) {
  switch (size) {
    case 2048: bindTextureFBO2048(texture); return true;
    case 1024: bindTextureFBO1024(texture); return true;
    case 512: bindTextureFBO512(texture); return true;
    case 256: bindTextureFBO256(texture); return true;
    case 128: bindTextureFBO128(texture); return true;
    case 64: bindTextureFBO64(texture); return true;
    case 32: bindTextureFBO32(texture); return true;
    default: break;
  }
  // Only powers of two above 2048 go on. For a power of two, size & (size - 1) is 0: 4096 & 4095
  // == 0, while 3000 & 2999 is not. Zero and negative sizes fail the first test.
  if (size <= 2048 || (size & (size - 1)) != 0) return false;
  GLint limit = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &limit);
  // The renderbuffer limit caps the side, because the depth renderbuffer is made at that size.
  if (size > limit) return false;
  // operator[] inserts a target with fbo 0 on the first request, and the test below uses that to
  // create its objects only once per side.
  LargeTarget& target = large_[size];
  if (target.fbo == 0) {
    glGenFramebuffersEXT(1, &target.fbo);
    glGenRenderbuffersEXT(1, &target.depth);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target.depth);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, size, size);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.fbo);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, target.depth);
  checkFramebufferStatus("bindTextureFBO" + std::to_string(size));
  glViewport(0, 0, size, size);
  return true;
}

void FBOManager::bindDepthTextureFBO1024() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, depthFBO_);
  // Both textures are attached again on each bind. If depthTexture_ is 0, attaching it removes the
  // depth attachment, and the status check logs the result.
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture_, 0);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                            depthColorTexture_, 0);
  checkFramebufferStatus("bindDepthTextureFBO1024");
  glViewport(0, 0, kDepthTargetSize, kDepthTargetSize);
}

void FBOManager::unbindFBO() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glViewport(0, 0, render::frameWidth(), render::frameHeight());
}
