// The OpenGL error check: each kind of error is named in the log under its
// label, and once the flag is read the next check is quiet, so a per-frame
// check reports a wrong call once, in the frame it happened.
#include <gtest/gtest.h>

#include <functional>

#include "GraphicsTestSupport.h"
#include "render/GL.h"
#include "app/DemoSystem.h"
#include "render/GLErrors.h"

namespace {

class GLErrorTest : public GLTest {};

TEST_F(GLErrorTest, EachErrorIsLoggedOnceUnderItsLabel) {
  struct Case {
    const char* what;
    std::function<void()> wrongCall;
    const char* entry;
  };
  const Case cases[] = {
      {"unknown capability", [] { glEnable(0x1234); }, "OpenGL error! after frame 7 : GL_INVALID_ENUM"},
      {"negative line width", [] { glLineWidth(-1.0f); }, "OpenGL error! after frame 7 : GL_INVALID_VALUE"},
      {"glEnd without glBegin", [] { glEnd(); }, "OpenGL error! after frame 7 : GL_INVALID_OPERATION"},
      {"pop of an empty stack", [] { glPopMatrix(); }, "OpenGL error! after frame 7 : GL_STACK_UNDERFLOW"},
  };
  DemoSystem& system = DemoSystem::instance();
  while (glGetError() != GL_NO_ERROR) {
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedLog log{kLogTime};
    c.wrongCall();
    EXPECT_TRUE(render::checkGLError("after frame 7"));
    EXPECT_FALSE(render::checkGLError("after frame 8"));
    ASSERT_EQ(log.entries().size(), 1u) << log.text();
    EXPECT_EQ(log.entries()[0], c.entry);
  }
}

TEST_F(GLErrorTest, NoErrorLogsNothing) {
  while (glGetError() != GL_NO_ERROR) {
  }
  CapturedLog log{kLogTime};
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_FALSE(render::checkGLError("after frame 1"));
  EXPECT_TRUE(log.entries().empty()) << log.text();
}

}  // namespace
