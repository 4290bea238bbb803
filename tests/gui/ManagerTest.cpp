// The GUI manager: start-up layout, views, and the routing of input to the
// open dialog, the windows and their widgets.

#include "GuiTestSupport.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "gui/InfoWindows.h"
#include "gui/SplineEditorWindow.h"
#include "gui/TimelineWindow.h"
#include "base/Keys.h"
#include "app/DemoSystem.h"
#include "app/DemoGuiHost.h"

namespace {

using demogui::GUIManager;
using demogui::GUIWindow;

// A window that remembers what reached it.
class ProbeWindow : public GUIWindow {
 public:
  void draw() override {
    drawFrame();
    drawWidgets();
  }
  void createControls() override {
    addButton("button_enabled", 10, 10, "go", -1);
    addButton("button_disabled", 10, 40, "off", -1)->enabled = false;
    addTextField("textfield_name", 10, 70, "name")->setEditable(true);
  }
  void onButtonClicked(const std::string& name) override { clicks.push_back(name); }
  void onLeftPressed() override { ++windowPresses; }
  void onKey(int key) override { keys.push_back(key); }
  void onDialogResult(const std::string& id, const demogui::DialogAnswer& answer) override {
    results.push_back(id + "=" + answer.text + (answer.yes ? "/yes" : "/no"));
  }

  std::vector<std::string> clicks;
  std::vector<int> keys;
  std::vector<std::string> results;
  int windowPresses = 0;
};

class GuiManagerRouting : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    manager().start(host, kScreenWidth, kScreenHeight);
    probe.setBounds(300, 50, 200, 150);
    probe.setManager(&manager());
    probe.createControls();
  }
  static GUIManager& manager() { return programGui(); }
  void update() { lastUpdate = manager().update(); }
  // Probe added to view 1, behind nothing else at its place.
  void showProbe() { manager().views[0].push_back(&probe); }

  BareDemo demo;
  DemoGuiHost host{&demo};
  ProbeWindow probe;
  bool lastUpdate = false;
};

TEST_F(GuiManagerRouting, StartUpPlacesEveryWindowAndDialog) {
  GUIManager& m = manager();
  struct Case {
    const char* name;
    GUIWindow* window;
    int x, y, w, h;
  } cases[] = {
      {"confirmation", m.confirmationDialog.get(), 300, 250, 200, 100},
      {"info", m.infoDialog.get(), 300, 250, 200, 100},
      {"text input", m.textInputDialog.get(), 300, 250, 200, 100},
      {"timeline", m.timelineWindow.get(), 0, 300, 800, 250},
      {"spline editor", m.splineEditorWindow.get(), 0, 100, 800, 550},
      {"general info", m.generalInfoWindow.get(), 20, 35, 140, 72},
      {"render statistics", m.renderStatisticsWindow.get(), 20, 120, 150, 70},
      {"help", m.helpWindow.get(), 600, 35, 150, 72},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.window, nullptr) << c.name;
    EXPECT_EQ(c.window->x, c.x) << c.name;
    EXPECT_EQ(c.window->y, c.y) << c.name;
    EXPECT_EQ(c.window->width, c.w) << c.name;
    EXPECT_EQ(c.window->height, c.h) << c.name;
    EXPECT_EQ(c.window->manager, &m) << c.name;
  }
  EXPECT_EQ(m.timelineWindow->host(), &host);
  EXPECT_EQ(m.currentView, 1);
  EXPECT_EQ(m.activeDialog, nullptr);
  // The dialogs have their controls.
  EXPECT_NE(m.confirmationDialog->findButton("button_no"), nullptr);
  EXPECT_NE(m.textInputDialog->findTextField("textfield_text"), nullptr);
}

TEST_F(GuiManagerRouting, CtrlWithADigitHeldSwitchesTheView) {
  GUIManager& m = manager();
  const std::vector<GUIWindow*> view1 = {m.timelineWindow.get(), m.generalInfoWindow.get(),
                                         m.renderStatisticsWindow.get(), m.helpWindow.get()};
  const std::vector<GUIWindow*> view2 = {m.splineEditorWindow.get()};
  const std::vector<GUIWindow*> view3 = {m.generalInfoWindow.get(), m.renderStatisticsWindow.get(),
                                         m.helpWindow.get()};
  EXPECT_EQ(m.shownWindows(), view1);

  struct Step {
    std::set<int> held;
    int view;
  } steps[] = {
      {{vk::Control, '2'}, 2},
      {{}, 2},           // the view stays when the keys are let go
      {{'3'}, 2},        // a digit alone does nothing
      {{vk::Control}, 2},
      {{vk::Control, '3'}, 3},
      {{vk::Control, '1'}, 1},
  };
  for (const Step& s : steps) {
    fake.held = s.held;
    update();
    EXPECT_EQ(m.currentView, s.view);
  }
  fake.held = {vk::Control, '2'};
  update();
  EXPECT_EQ(m.shownWindows(), view2);
  fake.held = {vk::Control, '3'};
  update();
  EXPECT_EQ(m.shownWindows(), view3);
}

TEST_F(GuiManagerRouting, ADrawShowsOnlyTheWindowsOfTheCurrentViewThenTheMouseMarker) {
  fake.held = {vk::Control, '2'};
  update();
  moveTo(400, 300);
  manager().draw();
  // The spline editor's frame is the first fill, before its widgets; the
  // mouse marker is a 4 x 4 red square round the mouse, drawn last.
  const auto quads = painter.shapesOf(demogui::GuiShape::Quads);
  ASSERT_GE(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 100.0f);
  EXPECT_FLOAT_EQ(quads.back().vertices[0].x, 398.0f);
  EXPECT_FLOAT_EQ(quads.back().vertices[2].x, 402.0f);
  EXPECT_FLOAT_EQ(quads.back().vertices[0].color.r, 1.0f);
  EXPECT_FLOAT_EQ(quads.back().vertices[0].color.g, 0.0f);
  EXPECT_EQ(painter.findText("timeline view"), nullptr);
  EXPECT_EQ(painter.frameBegins, 1);
  EXPECT_EQ(painter.frameEnds, 1);
  EXPECT_EQ(painter.frameWidth, kScreenWidth);
  EXPECT_EQ(painter.frameHeight, kScreenHeight);
}

TEST_F(GuiManagerRouting, AClickReleasedOverADisabledButtonStillReachesTheWindow) {
  showProbe();
  const auto* disabled = probe.findButton("button_disabled");
  click(disabled->x + 2, disabled->y + 2, [&] { update(); });
  const auto* enabled = probe.findButton("button_enabled");
  click(enabled->x + 2, enabled->y + 2, [&] { update(); });
  EXPECT_EQ(probe.clicks, (std::vector<std::string>{"button_disabled", "button_enabled"}));
  // A press over a widget is not also the window's.
  EXPECT_EQ(probe.windowPresses, 0);
  click(probe.x + 150, probe.y + 140, [&] { update(); });
  EXPECT_EQ(probe.windowPresses, 1);
  EXPECT_EQ(probe.clicks.size(), 2u);
}

TEST_F(GuiManagerRouting, NothingReachesAWindowWhenTheMouseIsOutsideIt) {
  showProbe();
  moveTo(5, 590);
  type('Q');
  update();
  fake.left = true;
  poll();
  update();
  EXPECT_TRUE(probe.keys.empty());
  EXPECT_EQ(probe.windowPresses, 0);
  EXPECT_FALSE(lastUpdate);
}

TEST_F(GuiManagerRouting, AFocusedTextFieldKeepsTheDeveloperKeysBlockedUntilReturn) {
  showProbe();
  DemoSystem& system = DemoSystem::instance();
  system.setDevMode(true);
  system.setGuiShown(true);
  auto pressS = [&] {
    platform::Message m;
    m.type = platform::MessageType::KeyDown;
    m.key = 'S';
    system.window().handleMessage(m);
    system.handleKeys(system.window(), programGui(), &demo);
  };
  pressS();
  ASSERT_FALSE(system.unmuted()) << "without focus the developer key acts";
  pressS();
  ASSERT_TRUE(system.unmuted());

  auto* field = probe.findTextField("textfield_name");
  click(field->x + 1, field->y + 1, [&] { update(); });
  EXPECT_EQ(probe.focus, field);

  // With the mouse away from the window the field gets no keys, but the
  // window still holds the focus and the manager keeps the keys.
  moveTo(5, 590);
  type('S');
  pressS();
  EXPECT_TRUE(system.unmuted());
  EXPECT_EQ(field->getText(), "name");

  // Over the window the key is typed into the field.
  moveTo(field->x + 1, field->y + 1);
  type('X');
  update();
  EXPECT_TRUE(lastUpdate);
  EXPECT_EQ(field->getText(), "nxame");  // the click put the cursor after the first letter

  type(vk::Return);
  update();
  EXPECT_FALSE(lastUpdate);
  EXPECT_EQ(probe.focus, nullptr);
  pressS();
  EXPECT_FALSE(system.unmuted()) << "after Return the developer keys act again";
}

TEST_F(GuiManagerRouting, WhileADialogIsOpenItTakesEveryInputAndNoWindowReacts) {
  showProbe();
  GUIManager& m = manager();
  m.openDialog(&probe, 1, "dialog_sure");
  ASSERT_EQ(m.activeDialog, m.confirmationDialog.get());
  EXPECT_EQ(m.dialogType, 1);
  EXPECT_EQ(m.dialogId, "dialog_sure");

  const auto* behind = probe.findButton("button_enabled");
  click(behind->x + 2, behind->y + 2, [&] {
    update();
    EXPECT_TRUE(lastUpdate);
  });
  type('Q');
  update();
  EXPECT_TRUE(lastUpdate);
  fake.held = {vk::Control, '2'};
  update();
  EXPECT_EQ(m.currentView, 1);
  fake.held.clear();
  EXPECT_TRUE(probe.clicks.empty());
  EXPECT_TRUE(probe.keys.empty());
  EXPECT_EQ(probe.windowPresses, 0);

  // Its own button closes it, and the answer goes to the window that opened it.
  const auto* no = m.confirmationDialog->findButton("button_no");
  click(no->x + 2, no->y + 2, [&] { update(); });
  EXPECT_EQ(m.activeDialog, nullptr);
  EXPECT_EQ(probe.results, (std::vector<std::string>{"dialog_sure=/no"}));
  EXPECT_FALSE(m.dialogResult.yes);
  update();
  EXPECT_FALSE(lastUpdate);
}

TEST_F(GuiManagerRouting, TheOpenDialogIsDrawnOverTheWindowsAndTheMouseMarkerOverIt) {
  GUIManager& m = manager();
  m.openDialog(&probe, 2, "dialog_info");
  m.draw();
  ASSERT_FALSE(painter.texts.empty());
  // The info dialog's button caption and message come last.
  ASSERT_GE(painter.texts.size(), 2u);
  EXPECT_EQ(painter.texts[painter.texts.size() - 2].text, "ok");
  EXPECT_EQ(painter.texts.back().text, "this is info text?");
  // Of the filled shapes, the dialog's button comes just before the red
  // marker at the mouse, which is drawn last.
  const auto quads = painter.shapesOf(demogui::GuiShape::Quads);
  ASSERT_GE(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[quads.size() - 2].vertices[0].x, static_cast<float>(m.infoDialog->findButton("button_ok")->x));
  EXPECT_FLOAT_EQ(quads.back().vertices[0].x, static_cast<float>(demogui::input().mouseX - 2));
  EXPECT_FLOAT_EQ(quads.back().vertices[0].color.r, 1.0f);
}

TEST_F(GuiManagerRouting, AnUnknownDialogTypeOpensNothing) {
  manager().openDialog(&probe, 7, "dialog_x");
  EXPECT_EQ(manager().activeDialog, nullptr);
  update();
  EXPECT_FALSE(lastUpdate);
}

TEST_F(GuiManagerRouting, BeforeStartUpTheManagerHasNothingToRoute) {
  manager().reset();
  type('Q');
  update();
  EXPECT_FALSE(lastUpdate);
  manager().draw();
  EXPECT_EQ(painter.shapesOf(demogui::GuiShape::Quads).size(), 1u);  // the mouse marker
}

}  // namespace
