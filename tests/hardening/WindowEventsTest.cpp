// The real window under the X server: a resize made by the X server (as a
// window manager or user would) and a minimise followed by a restore reach
// the window's size, the GL viewport and the perspective through the same
// message queue the main loop reads. Needs a display (xvfb-run) and xdotool.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "render/GL.h"
#include "platform/Platform.h"
#include "app/GLWindow.h"

namespace {

// The X window of this process, found by the process id the window carries.
std::string ourXWindow() {
  const std::string command = "xdotool search --pid " + std::to_string(getpid()) + " 2>/dev/null | tail -n 1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::string();
  char buffer[64] = {0};
  std::string id = fgets(buffer, sizeof buffer, pipe) ? std::string(buffer) : std::string();
  pclose(pipe);
  while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
  return id;
}

struct Viewport {
  int x, y, width, height;
};

Viewport currentViewport() {
  GLint v[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

// Width over height of the perspective on the projection stack.
float projectionAspect() {
  GLfloat m[16] = {0};
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  return m[5] / m[0];
}

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window_.createWindow(640, 480, 32, false, false, 0, 60)) GTEST_SKIP() << "no window (no display?)";
    projection_.init(640, 480);
  }
  void TearDown() override {
    if (window_.isOpen()) window_.kill();
  }

  // What the main loop does with the queue, until the window reports the
  // wanted width or for five seconds; width 0 pumps for one second, enough
  // for every queued message to arrive.
  void pumpUntilWidth(int width) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(width == 0 ? 1 : 5);
    while (std::chrono::steady_clock::now() < deadline) {
      platform::Message message;
      while (platform::peekMessage(message)) {
        if (message.type == platform::MessageType::Size) sizeMessages_.push_back(message);
        window_.handleMessage(message);
      }
      if (window_.width() == width) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void expectFollows(int width, int height) {
    EXPECT_EQ(window_.width(), width);
    EXPECT_EQ(window_.height(), height);
    const Viewport v = currentViewport();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.width, width);
    EXPECT_EQ(v.height, height);
    EXPECT_NEAR(projectionAspect(), static_cast<float>(width) / height, 1e-3f);
    EXPECT_NEAR(projection_.aspect(), static_cast<float>(width) / height, 1e-6f);
  }

  Projection projection_;
  GLWindow window_{&projection_};
  std::vector<platform::Message> sizeMessages_;  // every size message pumped
};

TEST_F(WindowEvents, ResizeByTheXServerMovesViewportAndPerspective) {
  expectFollows(640, 480);
  const std::string id = ourXWindow();
  ASSERT_FALSE(id.empty()) << "xdotool found no window of this process";
  ASSERT_EQ(std::system(("xdotool windowsize " + id + " 800 450").c_str()), 0);
  pumpUntilWidth(800);
  expectFollows(800, 450);
}

TEST_F(WindowEvents, MinimiseKeepsTheSizeAndRestoreResetsTheViewport) {
  const std::string id = ourXWindow();
  ASSERT_FALSE(id.empty()) << "xdotool found no window of this process";
  ASSERT_EQ(std::system(("xdotool windowsize " + id + " 720 540").c_str()), 0);
  pumpUntilWidth(720);
  expectFollows(720, 540);

  // Unmapping and mapping the X window is what iconifying and restoring do
  // without a window manager. The minimise arrives as a size message with
  // the minimised flag and a zero size; acting on it would leave a 0 x 0
  // viewport and a division by zero in the perspective. Whatever the
  // viewport was left at, the restore that follows sets it again.
  glViewport(0, 0, 16, 16);
  sizeMessages_.clear();
  ASSERT_EQ(std::system(("xdotool windowunmap --sync " + id).c_str()), 0);
  pumpUntilWidth(0);
  ASSERT_EQ(sizeMessages_.size(), 1u) << "one minimise";
  EXPECT_TRUE(sizeMessages_[0].minimised);
  EXPECT_EQ(window_.width(), 720);
  EXPECT_EQ(window_.height(), 540);
  EXPECT_EQ(currentViewport().width, 16) << "the minimise changed nothing";

  sizeMessages_.clear();
  ASSERT_EQ(std::system(("xdotool windowmap --sync " + id).c_str()), 0);
  pumpUntilWidth(0);
  ASSERT_FALSE(sizeMessages_.empty()) << "the restore";
  EXPECT_FALSE(sizeMessages_.back().minimised);
  expectFollows(720, 540);

  glClear(GL_COLOR_BUFFER_BIT);
  platform::swapBuffers();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
