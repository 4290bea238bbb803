// The GUI drawn with OpenGL on a real window: the timeline of a script, the
// help window's size from its second frame, and the render statistics of a
// frame that bound a shader and a texture.

#include "GuiGLSupport.h"
#include "render/DebugOverlay.h"
#include "render/FontManager.h"
#include "render/RenderStats.h"
#include "render/ShaderManager.h"
#include "render/TextureManager.h"
#include "render/GL.h"
#include "gui/GUIManager.h"
#include "app/EngineScriptSinks.h"
#include "script/ScriptLoader.h"
#include "app/DemoSystem.h"
#include "app/DemoGuiHost.h"

namespace {

const char* const kScript = R"(democonfig
{
endtime = 60000
jumptime = 20000
developermode = true
}
timeline
{
title 0 16000 1
mordvale 16000 60000 2
}
event grouplogo
{
time = 1000
length = 4000
}
event verse
{
time = 18000
length = 6000
}
trigger camtrigger
{
17000 500
19000 500 1
}
)";

bool isLight(const Rgb& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool isDark(const Rgb& p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; }

class GuiGL : public GuiGLTest {};

TEST_F(GuiGL, TheTimelineShowsTheEffectsAndEventsOfTheScript) {
  EngineScriptSinks sinks(DemoSystem::instance(), &demo);
  ScriptLoader loader(sinks);
  loader.readText(kScript);
  loader.interpret(&demo);
  ASSERT_EQ(demo.timeline().size(), 2u);
  DemoSystem::instance().timer().seek(15000);
  frame();
  const std::string saved = saveFrame("gui-timeline-test.png");

  for (const char* text : {"effect: title", "[0, 16000]", "effect: mordvale", "[16000, 60000]", "event: grouplogo",
                           "event: verse", "triggers: camtrigger", "15000", "jump time", "timeline view"}) {
    EXPECT_TRUE(tee->drew(text)) << text << " (see " << saved << ")";
  }
  // At 15 s the middle of the 800-pixel screen is 15000 ms; a pixel is 100 ms.
  // The window (y 300..550) is light over the dark frame.
  EXPECT_TRUE(isLight(pixel(100, 400))) << saved;
  EXPECT_TRUE(isDark(pixel(100, 250))) << saved;
  // Outlines: the title effect's top edge (x 250..410 at y 330), the two
  // events (260..300 and 430..490 at y 420), the trigger list (420..445 at y 470).
  for (const auto& at : std::vector<std::pair<int, int>>{{330, 330}, {280, 420}, {460, 420}, {432, 470}}) {
    EXPECT_TRUE(isDark(pixel(at.first, at.second))) << at.first << "," << at.second << " " << saved;
  }
  // The now marker is red below the bands.
  const Rgb now = pixel(400, 540);
  EXPECT_GT(now[0], 200) << saved;
  EXPECT_LT(now[1], 60) << saved;
  // Glyphs: "effect: title" sits at (265, 340), black on the light fill.
  EXPECT_GT(darkPixels(265, 340, 60, 12), 20) << saved;
  EXPECT_EQ(darkPixels(20, 390, 60, 12), 0) << saved;
}

TEST_F(GuiGL, TheHelpWindowFitsItsTenLinesFromTheSecondFrame) {
  // Placed at (600, 35) with 150 x 72; from the second frame 170 x 126.
  frame();
  EXPECT_TRUE(isLight(pixel(700, 60)));
  EXPECT_FALSE(isLight(pixel(760, 60)));
  EXPECT_FALSE(isLight(pixel(620, 150)));
  frame();
  const std::string saved = saveFrame("gui-help-test.png");
  EXPECT_TRUE(isLight(pixel(760, 60))) << saved;
  EXPECT_TRUE(isLight(pixel(620, 158))) << saved;
  EXPECT_FALSE(isLight(pixel(620, 165))) << saved;
  // The tenth line is drawn inside the frame.
  EXPECT_TRUE(tee->drew("ctrl + number - switch view"));
  EXPECT_GT(darkPixels(604, 145, 100, 11), 20) << saved;
}

TEST_F(GuiGL, RenderStatisticsShowTheShadersAndTexturesTheFrameBound) {
  auto production = [] {
    Shader* shader = ShaderManager::instance().getShader("font");
    ASSERT_NE(shader, nullptr);
    shader->bind();
    ShaderManager::instance().unbindShader();
    TextureManager::instance().bindTexture("testi_0.png", GL_TEXTURE0);
    TextureManager::instance().bindTexture("testi_0.png", GL_TEXTURE0);
  };
  frame(production);
  EXPECT_TRUE(tee->drew("shaders bound = 1"));
  EXPECT_TRUE(tee->drew("meshes drawn = 0"));
  EXPECT_TRUE(tee->drew("materials bound = 0"));
  // The two binds of the frame, and one for every text the GUI drew before
  // the line was written (the glyphs are a texture too): the other windows'
  // texts and the statistics window's first three lines.
  int textsBefore = 0;
  for (const std::string& text : tee->texts) {
    if (text == "meshes drawn = 0") break;
    ++textsBefore;
  }
  const std::string expected = "textures bound = " + std::to_string(2 + textsBefore + 3);
  EXPECT_TRUE(tee->drew(expected)) << expected << "\n" << ::testing::PrintToString(tee->texts);
  // The counters start again every frame.
  frame();
  EXPECT_TRUE(tee->drew("shaders bound = 0"));
}

TEST_F(GuiGL, CtrlTwoShowsOnlyTheSplineEditorPanel) {
  demogui::GUIManager& m = programGui();
  m.currentView = 2;
  frame();
  // The editor covers y 100..650: light in the middle of its panel, and
  // none of the information windows' text.
  EXPECT_TRUE(isLight(pixel(200, 400)));
  EXPECT_FALSE(tee->drew("timeline view"));
  EXPECT_TRUE(tee->drew("spline type"));
}

}  // namespace

namespace {

TEST_F(GuiGL, CtrlFourShowsTheMusicViewWithALaneForEachEventAndList) {
  EngineScriptSinks sinks(DemoSystem::instance(), &demo);
  ScriptLoader loader(sinks);
  loader.readText(kScript);
  loader.interpret(&demo);
  DemoSystem::instance().timer().seek(18000);
  programGui().currentView = 4;
  frame();
  const std::string saved = saveFrame("gui-music-test.png");
  for (const char* text : {"grouplogo", "verse", "camtrigger", "mordvale", "18000", "no beat", "no music"}) {
    EXPECT_TRUE(tee->drew(text)) << text << " (see " << saved << ")";
  }
  EXPECT_FALSE(tee->drew("timeline view")) << "view 4 is the music window alone";
  // The window (y 100..550) is light over the dark frame, and the now line
  // runs red down the middle of its time area (x 150..798).
  EXPECT_TRUE(isLight(pixel(100, 130))) << saved;
  EXPECT_TRUE(isDark(pixel(100, 80))) << saved;
  const Rgb now = pixel(474, 540);
  EXPECT_GT(now[0], 200) << saved;
  EXPECT_LT(now[1], 60) << saved;
  // The name column's glyphs are drawn: dark pixels left of the time area
  // below the bands.
  EXPECT_GT(darkPixels(20, 250, 120, 200), 50) << saved;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << saved;
}

}  // namespace

namespace {

// Problems in the debug text are seen while the GUI is up: drawn after it
// on a dark strip, and a line too long for the window ends at its edge.
TEST_F(GuiGL, TheDebugTextShowsOverTheGuiAndLongLinesEndAtTheWindowsEdge) {
  FontManager::instance().addFont("debugfont", "data/fonts/testi.fnt", "testi_0.png");
  DebugOverlay& overlay = DebugOverlay::instance();
  overlay.clear();
  overlay.addLine("data/shaders/glow.fs:12: error: 'x' undeclared " + std::string(400, 'W'));
  afterGui = [&overlay] { overlay.draw(true); };
  frame();
  const std::string saved = saveFrame("gui-debug-text.png");
  afterGui = nullptr;
  overlay.clear();
  int light = 0;
  for (int y = 20; y < 32; ++y) {
    for (int x = 5; x < 300; ++x) light += isLight(pixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(light, 40) << "no debug text over the GUI; see " << saved;
  // The line is cut: the last columns of the window stay the strip's dark.
  int lightAtEdge = 0;
  for (int y = 20; y < 32; ++y) lightAtEdge += isLight(pixel(kWidth - 2, y)) ? 1 : 0;
  EXPECT_EQ(lightAtEdge, 0) << saved;
}

}  // namespace
