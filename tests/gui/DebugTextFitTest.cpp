// A debug-text line wider than the window is cut at its edge and ends in
// "...", so the end of a long error does not run off the screen unseen.
#include <gtest/gtest.h>

#include <string>

#include "render/DebugOverlay.h"

namespace {

TEST(DebugTextFit, ALineIsCutToTheWidthWithAnEllipsis) {
  // Every character 10 pixels wide.
  const auto width = [](const std::string& text) { return 10.0f * static_cast<float>(text.size()); };
  struct Case {
    const char* text;
    float maxWidth;
    const char* shown;
  } cases[] = {
      {"short", 100.0f, "short"},
      {"exactly10!", 100.0f, "exactly10!"},
      {"one too long", 110.0f, "one too ..."},
      {"data/shaders/glow.fs:12: error: 'x' undeclared", 200.0f, "data/shaders/glow..."},
      {"", 50.0f, ""},
      {"wide", 20.0f, "..."},  // not even the ellipsis fits: the ellipsis alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DebugOverlay::fitted(c.text, c.maxWidth, width), c.shown);
  }
}

}  // namespace
