// Frame-buffer objects: creation, the bind operations of each size, status
// reports, and what start-up does when frame buffers do not work.
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "render/FBOManager.h"
#include "render/GL.h"
#include "render/TextureManager.h"
#include "base/Log.h"

namespace {

// Makes an empty RGBA texture of size × size for a frame buffer to draw into; the linear
// minification filter means the texture needs no mipmaps to be complete, and texture 0 is bound
// again afterwards.
GLuint makeTexture(int size) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Returns the current viewport as x, y, width, height.
std::array<GLint, 4> viewport() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}

// Each test gets a real window and cleared managers from GLTest.
class FBOManagerTest : public GLTest {};

TEST_F(FBOManagerTest, StartUpLogsTheCardAndBuildsCompleteFrameBuffers) {
  CapturedLog log{kLogTime};
  TextureManager::instance().startFBOManager();
  const std::vector<std::string> entries = log.entries();
  // Nothing else: every status check on the way was complete.
  ASSERT_EQ(entries.size(), 4u) << log.text();
  EXPECT_EQ(entries[0], "starting up FBO manager");
  const std::string prefixes[] = {"Your graphics card vendor is: ", "                    renderer: ",
                                  "                     version: "};
  const GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION};
  for (int i = 0; i < 3; ++i) {
    // Every prefix is 30 characters long, so the vendor, renderer and version values start in the
    // same column.
    EXPECT_EQ(prefixes[i].size(), 30u);
    EXPECT_EQ(entries[i + 1], prefixes[i] + reinterpret_cast<const char*>(glGetString(names[i])));
  }
  FBOManager* fbo = TextureManager::instance().fboManager();
  ASSERT_NE(fbo, nullptr);
  EXPECT_TRUE(glIsTexture(fbo->depthTexture()));
  EXPECT_TRUE(glIsTexture(fbo->depthColorTexture()));
  // After start-up the default frame buffer 0 is bound again and no texture unit is left holding a
  // texture.
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  for (int unit = 0; unit < TextureManager::kUnitCount; ++unit) {
    EXPECT_EQ(TextureManager::instance().boundTextureName(unit), "no texture");
  }
}

TEST_F(FBOManagerTest, EachSizeBindsItsOwnFrameBufferWithAFullTextureViewport) {
  {
    // The start-up lines go to a log that is thrown away at the end of this block.
    CapturedLog quiet{kLogTime};
    TextureManager::instance().startFBOManager();
  }
  FBOManager& fbo = *TextureManager::instance().fboManager();
  struct Case {
    int size;
    // Each size is paired with its bind method through a member pointer, which is called as
    // (fbo.*c.bind)(texture).
    void (FBOManager::*bind)(unsigned int);
  } cases[] = {
      {2048, &FBOManager::bindTextureFBO2048}, {1024, &FBOManager::bindTextureFBO1024},
      {512, &FBOManager::bindTextureFBO512},   {256, &FBOManager::bindTextureFBO256},
      {128, &FBOManager::bindTextureFBO128},   {64, &FBOManager::bindTextureFBO64},
      {32, &FBOManager::bindTextureFBO32},
  };
  std::vector<GLint> framebuffers;
  for (const Case& c : cases) {
    const GLuint texture = makeTexture(c.size);
    CapturedLog log{kLogTime};
    (fbo.*c.bind)(texture);
    // A bind that succeeds logs nothing; a failed status check would add a line.
    EXPECT_EQ(log.text(), "") << c.size;
    // The viewport covers the whole texture, for example 0, 0, 512, 512 in the 512 case.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, c.size, c.size})) << c.size;
    GLint attached = 0;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &attached);
    // The colour attachment of the frame buffer now bound must be the texture just passed in.
    EXPECT_EQ(static_cast<GLuint>(attached), texture) << c.size;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    framebuffers.push_back(framebuffer);
    fbo.unbindFBO();
    // unbindFBO restores the viewport to the 640 × 480 window.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, kWindowWidth, kWindowHeight})) << c.size;
    glDeleteTextures(1, &texture);
  }
  std::sort(framebuffers.begin(), framebuffers.end());
  // After sorting, unique returns end only if all seven frame buffer names differ; a non-zero
  // smallest name means none of them is the default frame buffer.
  EXPECT_EQ(std::unique(framebuffers.begin(), framebuffers.end()), framebuffers.end());
  EXPECT_NE(framebuffers.front(), 0);

  CapturedLog log{kLogTime};
  fbo.bindDepthTextureFBO1024();
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 1024, 1024}));
  fbo.unbindFBO();
  // 100 is not one of the sizes, and 3072 is refused even though 4096 is accepted below.
  EXPECT_FALSE(fbo.bindTextureFBOOfSize(100, 0));
  EXPECT_FALSE(fbo.bindTextureFBOOfSize(3072, 0));

  // A target sized for a 4K output gets a frame buffer of its own on first
  // use, and the same one again after.
  const GLuint large = makeTexture(4096);
  GLint first = 0;
  // The first pass records the frame buffer name and the second must get the same one; neither may
  // equal any of the seven fixed-size names.
  for (int pass = 0; pass < 2; ++pass) {
    CapturedLog quiet{kLogTime};
    ASSERT_TRUE(fbo.bindTextureFBOOfSize(4096, large));
    EXPECT_EQ(quiet.text(), "");
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 4096, 4096}));
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(std::count(framebuffers.begin(), framebuffers.end(), framebuffer), 0);
    if (pass == 0) first = framebuffer;
    EXPECT_EQ(framebuffer, first);
    fbo.unbindFBO();
  }
  glDeleteTextures(1, &large);
}

TEST_F(FBOManagerTest, IncompleteFrameBufferIsLoggedWithItsLabel) {
  {
    CapturedLog quiet{kLogTime};
    TextureManager::instance().startFBOManager();
  }
  FBOManager& fbo = *TextureManager::instance().fboManager();
  // A fresh frame buffer with nothing attached reports the missing-attachment status.
  GLuint empty = 0;
  glGenFramebuffersEXT(1, &empty);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, empty);
  CapturedLog log{kLogTime};
  // With a label the entry ends with that label; without one it ends with "place undefined:".
  fbo.checkFramebufferStatus("bindTextureFBO64");
  fbo.checkFramebufferStatus();
  EXPECT_EQ(log.entries(),
            (std::vector<std::string>{"GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT - bindTextureFBO64",
                                      "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT - place undefined:"}));
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(static_cast<GLuint>(framebuffer), empty);  // the check changes no binding
  // The default binding is restored and the frame buffer deleted so later tests start from frame
  // buffer 0.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &empty);
}

TEST(FBOStatus, EveryStatusHasItsText) {
  struct Case {
    unsigned int status;
    const char* text;
  } cases[] = {
      {GL_FRAMEBUFFER_COMPLETE_EXT, ""},
      {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT - "},
      {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT - "},
      {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT - "},
      {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT - "},
      {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT - "},
      {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT - "},
      {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT - "},
      {0, "Something really fucked in FBO initialization - "},
      {GL_FRAMEBUFFER_UNDEFINED, "Something really fucked in FBO initialization - "},
  };
  // The complete status maps to an empty text, each known incomplete status maps to its name
  // followed by " - ", and any other value, including 0 and GL_FRAMEBUFFER_UNDEFINED, maps to one
  // catch-all text.
  for (const Case& c : cases) EXPECT_STREQ(FBOManager::statusText(c.status), c.text) << c.status;
}

TEST(FBODepthFormat, SearchTries24Then32Then16AndStopsAtTheFirstThatWorks) {
  // Accepting 24 ends the search at once even when 16 would also work; when nothing is accepted
  // the result is 0 and one line is logged.
  struct Case {
    std::vector<unsigned int> accepted;
    std::vector<unsigned int> expectTried;
    unsigned int expectChosen;
    bool expectLog;
  } cases[] = {
      {{GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16}, {GL_DEPTH_COMPONENT24}, GL_DEPTH_COMPONENT24, false},
      {{GL_DEPTH_COMPONENT32}, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32}, GL_DEPTH_COMPONENT32, false},
      {{GL_DEPTH_COMPONENT16},
       {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT16},
       GL_DEPTH_COMPONENT16,
       false},
      {{}, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT16}, 0, true},
  };
  for (const Case& c : cases) {
    std::vector<unsigned int> tried;
    CapturedLog log{kLogTime};
    // The callback records every format asked about and accepts only those in the case's list, so
    // tried shows the order of the search.
    const unsigned int chosen = FBOManager::searchDepthFormat([&](unsigned int format) {
      tried.push_back(format);
      return std::find(c.accepted.begin(), c.accepted.end(), format) != c.accepted.end();
    });
    EXPECT_EQ(chosen, c.expectChosen);
    EXPECT_EQ(tried, c.expectTried);
    EXPECT_EQ(log.hasEntry("Cannot find suitable depth texture format! Shit will probably now hit the fan..."),
              c.expectLog);
  }
}

// Without frame buffers no scene can draw: start-up ends with a failure
// status, after the reason is in the log.
TEST(FBOStartUpDeathTest, UnsupportedFrameBufferEndsTheProcessWithFailure) {
  // EXPECT_EXIT runs the block in a child process and matches its stderr against a regular
  // expression; echo is turned on so the log reaches that output, and the dot is escaped because
  // the pattern is a regex.
  EXPECT_EXIT(
      {
        logging::setEcho(true);
        FBOManager::finishInit(GL_FRAMEBUFFER_UNSUPPORTED_EXT);
      },
      ::testing::ExitedWithCode(1),
      "GL_FRAMEBUFFER_UNSUPPORTED_EXT!\nYour graphics card does not support framebuffer objects\\.\n"
      "You either need to upgrade drivers or buy a better one\n");
}

TEST(FBOStartUpDeathTest, UnexpectedStatusEndsTheProcessWithFailure) {
  // An incomplete-attachment status also ends the process with code 1, under a shorter message.
  EXPECT_EXIT(
      {
        logging::setEcho(true);
        FBOManager::finishInit(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT);
      },
      ::testing::ExitedWithCode(1), "something strange happened\n");
}

}  // namespace
