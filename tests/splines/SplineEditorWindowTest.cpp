// The spline editor's logic without GL: the mouse in each edit mode, keys,
// buttons, dialogs, the per-frame rules, and what a frame draws.

#include <algorithm>
#include <filesystem>

#include "SplineEditorTestSupport.h"
#include "base/Keys.h"
#include "support/WindowKeys.h"
#include "app/DemoGuiHost.h"
#include "app/DemoSystem.h"

using demogui::GuiShape;
using demomath::ControlPoint;
using demomath::Spline;
using demomath::SplineManager;

namespace {

// y = 100 + 550 v: values on the editor's axis.
constexpr int kY09 = 595;  // value 0.9

// Keeps only each point's time and value, dropping split flags and partners, so expectations
// compare order, times and values alone.
std::vector<std::pair<int, float>> timesAndValues(const Spline& s) {
  std::vector<std::pair<int, float>> out;
  for (const ControlPoint& p : s.points()) out.emplace_back(p.time, p.value);
  return out;
}

}  // namespace

// The starting zoom is 8 ms per pixel, so x = time / 8 + scrollOffset. Every pixel-to-time example
// in these tests uses this.
TEST_F(SplineEditorTest, StartsWithTheRegisteredTestSpline) {
  EXPECT_EQ(spline->name(), "testispline");
  EXPECT_EQ(SplineManager::instance().getSpline("testispline"), spline);
  EXPECT_EQ(editor->findTextField("textfield_splinename")->getText(), "testispline");
  EXPECT_EQ(editor->editMode, 1);
  EXPECT_EQ(editor->timeZoom, 8.0f);
  EXPECT_EQ(editor->valueZoom, 1.0f) << "the value slider's 0 is clamped to its minimum";
  EXPECT_EQ(spline->type(), Spline::Linear);
  EXPECT_EQ(spline->stiffness(), 0.5f);
  // The debug field sits just below the window.
  EXPECT_EQ(editor->findWidget("debugtextfield")->y, 100 + 550 + 10);
}

// At zoom 8, x 100 is time 800, and y 595 is value (595 - 100) / 550 = 0.9.
TEST_F(SplineEditorTest, ClickInAddModeAddsAPointUnlessItsTimeIsNegative) {
  click(100, kY09);
  ASSERT_EQ(spline->pointCount(), 1);
  EXPECT_EQ(spline->point(0).time, 800);
  EXPECT_FLOAT_EQ(spline->point(0).value, 0.9f);
  EXPECT_EQ(actionText(), "added point time 800 value 0.9");
  EXPECT_TRUE(log.hasLine("added point time 800 value 0.9"));

  // With the view scrolled by 200, x 100 maps to (100 - 200) × 8 = -800 ms. The editor refuses
  // this and reports it both in the action field and in the log.
  editor->scrollOffset = 200;
  click(100, kY09);
  EXPECT_EQ(spline->pointCount(), 1);
  EXPECT_EQ(actionText(), "cannot place points with negative time");
  EXPECT_TRUE(log.hasLine("GUI error: cannot place points with negative time"));
}

// The first click lands on a checkbox, and in mode 3 a click drags the timeline, so neither may
// place a point.
TEST_F(SplineEditorTest, ClicksOnWidgetsOrInOtherModesAddNothing) {
  clickControl("checkbox_showruler");
  setEditMode(3);
  click(300, kY09);
  EXPECT_EQ(spline->pointCount(), 0);
}

// In mode 3 a drag shifts every point by the same amount: 10 pixels left takes 1000..2000 to
// 750..1750. The second drag would put the start at -250, so the shift stops where the start
// reaches 0 and the 1000 ms length is kept.
TEST_F(SplineEditorTest, TimelineDragShiftsTheCurveButNotBeforeZero) {
  spline->addPoint(1000, 0.2f);
  spline->addPoint(2000, 0.8f);
  setEditMode(3);
  leftDrag(500, 500, -10);
  EXPECT_EQ(spline->startTime(), 750);
  EXPECT_EQ(spline->endTime(), 1750);
  leftDrag(500, 500, -40);
  EXPECT_EQ(spline->startTime(), 0);
  EXPECT_EQ(spline->endTime(), 1000);
}

// 20 pixels of right-button movement scroll by 100 in every edit mode, not only in the timeline
// mode.
TEST_F(SplineEditorTest, RightDragScrollsFiveTimesTheMouse) {
  for (int mode : {1, 2, 3}) {
    setEditMode(mode);
    editor->scrollOffset = 0;
    moveTo(300, 500);
    fake.right = true;
    frame();
    moveTo(320, 500);
    fake.right = false;
    frame();
    EXPECT_EQ(editor->scrollOffset, 100) << "mode " << mode;
  }
}

// The nearest point strictly closer than 30 pixels wins, and on a tie the earlier one wins. A
// click that finds nothing in reach leaves the previous selection (7) as it was.
TEST_F(SplineEditorTest, ClickSelectsTheNearestPointWithinThirtyPixels) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> offsets;  // points, in pixels from the click
    int expected;
  } cases[] = {
      {"20 beats 25", {{-25, 0}, {20, 0}}, 1},
      {"25 beats 29 on the diagonal", {{0, -25}, {-20, 21}}, 1},
      {"equal distances: the earlier point", {{-20, 0}, {20, 0}}, 0},
      {"30 is too far", {{30, 0}, {0, 31}}, 7},
      {"none near", {{-31, 0}, {100, 0}}, 7},
  };
  for (const Case& c : cases) {
    spline->clearPoints();
    // A point at offset (dx, dy) is placed at time (400 + dx) × 8 and value (400 + dy) / 550, so
    // it is drawn at (400 + dx, 500 + dy). Points are stored by time, so in the diagonal case the
    // point 29 px away is index 0 and the one 25 px above is index 1.
    for (const auto& o : c.offsets) spline->addPoint((400 + o.first) * 8, (500 + o.second - 100) / 550.0f);
    setEditMode(2);
    editor->selectedPoint = 7;  // a selection from before the click
    click(400, 500);
    EXPECT_EQ(editor->selectedPoint, c.expected) << c.what;
  }
}

TEST_F(SplineEditorTest, DraggingAPointMovesItAndTheSelectionFollows) {
  // Both points are drawn at y 375, which is value 0.5.
  spline->addPoint(2400, 0.5f);  // x 300
  spline->addPoint(3200, 0.5f);  // x 400
  setEditMode(2);
  moveTo(300, 375);
  fake.left = true;
  frame();  // selects point 0 and holds it where it is
  EXPECT_EQ(editor->selectedPoint, 0);
  // Pressed on point 0, the mouse ends at x 460, y 595, which is time 3680 and value 0.9. That
  // sorts it after the point at 3200, so the selection index moves from 0 to 1.
  moveTo(450, kY09);  // past the other point
  moveTo(460, kY09);
  fake.left = false;
  frame();
  EXPECT_EQ(editor->selectedPoint, 1);
  const std::vector<std::pair<int, float>> expected = {{3200, 0.5f}, {3680, 0.9f}};
  EXPECT_EQ(timesAndValues(*spline), expected) << "the other point keeps its value";

  // Dragged left of time 0 the point stops at 0.
  editor->scrollOffset = 200;
  // Point 1 is now drawn at 3680 / 8 + 200 = 660. Released at x 150, it would be at (150 - 200) ×
  // 8 = -400 ms, so it stops at 0 and becomes point 0.
  moveTo(200 + 460, kY09);
  fake.left = true;
  frame();
  moveTo(150, kY09);
  fake.left = false;
  frame();
  EXPECT_EQ(spline->point(0).time, 0);
}

TEST_F(SplineEditorTest, UnclampedValuesLeaveTheUnitRange) {
  // A split lifts the new half 0.2 above the point: here past 1.
  spline->addPoint(0, 0.5f);
  spline->addPoint(4000, 0.9f);
  // The first half of the new pair is lifted to 1.1, so the linear curve approaching 4000 from the
  // left nears 1.1.
  spline->splitPoint(1);
  frame();
  EXPECT_EQ(spline->valueAt(3999), 1.0f) << "clamped to unity while the box is ticked";
  // The checkbox acts through the frame that follows. Unticked, the value range widens to
  // -100..100; ticked again, values clamp to 1 once more.
  editor->findCheckbox("checkbox_clamptounity")->setTicked(false);
  frame();
  EXPECT_EQ(spline->minValue(), -100.0f);
  EXPECT_EQ(spline->maxValue(), 100.0f);
  EXPECT_NEAR(spline->valueAt(3999), 1.1f, 1e-3f);
  editor->findCheckbox("checkbox_clamptounity")->setTicked(true);
  frame();
  EXPECT_EQ(spline->valueAt(3999), 1.0f);
}

// Each key acts only in the frame it is pressed, because type() releases it after that frame.
TEST_F(SplineEditorTest, KeysCycleTheEditModeAndTogglePoints) {
  spline->addPoint(3200, 0.5f);
  setEditMode(2);
  editor->selectedPoint = 0;
  moveTo(500, 500);
  // 'A' moves from mode 2 to 3 and clears the selection; from mode 3 it wraps to 1, and the radio
  // button follows the mode.
  type('A');
  EXPECT_EQ(editor->editMode, 3);
  EXPECT_EQ(editor->selectedPoint, -1) << "cleared in the frame of the key";
  type('A');
  EXPECT_EQ(editor->editMode, 1) << "after the last mode comes the first";
  EXPECT_EQ(editor->findRadioButton("radiobutton_editmode")->selected, 0);

  type('S');
  EXPECT_FALSE(editor->findCheckbox("checkbox_showcontrolpoints")->isTicked());
  type('S');
  EXPECT_TRUE(editor->findCheckbox("checkbox_showcontrolpoints")->isTicked());
}

TEST_F(SplineEditorTest, DeleteRemovesTheSelectedPointAndSelectsTheNearest) {
  spline->addPoint(3200, 0.5f);  // (400, 375)
  spline->addPoint(3280, 0.5f);  // 10 px right of it
  spline->addPoint(6400, 0.5f);  // far away
  setEditMode(2);
  editor->selectedPoint = 0;
  moveTo(500, 500);
  // Delete removes point 0 and selects the nearest remaining point within 30 pixels of where it
  // was. The point at 3280 sits 10 pixels away, while 6400 is at x 800.
  type(vk::Delete);
  EXPECT_EQ(timesAndValues(*spline), (std::vector<std::pair<int, float>>{{3280, 0.5f}, {6400, 0.5f}}));
  EXPECT_EQ(editor->selectedPoint, 0) << "the neighbour 10 px away";

  // The button deletes that point too. The remaining point is 390 pixels away, so nothing is
  // selected and the button is drawn disabled.
  clickControl("button_deletecontrolpoint");
  EXPECT_EQ(timesAndValues(*spline), (std::vector<std::pair<int, float>>{{6400, 0.5f}}));
  EXPECT_EQ(editor->selectedPoint, -1) << "no point within 30 pixels";
  EXPECT_FALSE(editor->findButton("button_deletecontrolpoint")->enabled);
  type(vk::Delete);  // nothing selected: nothing happens
  EXPECT_EQ(spline->pointCount(), 1);

  // The last point, by key: the button is disabled in the same frame.
  editor->selectedPoint = 0;
  type(vk::Delete);
  EXPECT_EQ(spline->pointCount(), 0);
  EXPECT_EQ(editor->selectedPoint, -1);
  EXPECT_FALSE(editor->findButton("button_deletecontrolpoint")->enabled);
}

// The point positions assume zoom 8 and value 0.6, which is y 430. One press must delete one
// point, however many frames the key stays down.
TEST_F(SplineEditorTest, ADeleteKeyHeldForManyFramesDeletesOnePoint) {
  spline->addPoint(1600, 0.6f);  // (200, 430)
  spline->addPoint(3200, 0.6f);  // (400, 430)
  spline->addPoint(3280, 0.6f);  // 10 px right of it: selected after the delete
  spline->addPoint(4800, 0.6f);  // (600, 430)
  setEditMode(2);
  click(400, 430);
  ASSERT_EQ(editor->selectedPoint, 1);

  // The key goes down once and stays down; the mouse does not move, so no
  // further message arrives. Each frame runs as the frame loop orders it.
  WindowKeysInput keys;
  keys.x = 400.0f;
  keys.y = 430.0f;
  demogui::setInputSource(&keys);
  queueKeyDown(vk::Delete);
  // Each pass dispatches window messages, updates the GUI, then polls input, so each update works
  // on what the previous pass polled.
  for (int frame = 0; frame < 8; ++frame) {
    dispatchFrame();
    programGui().update();
    demogui::pollInputFrom(keys);
  }
  // Puts the fixture's input back and releases the held Delete, so the teardown and later tests
  // see no key down.
  demogui::setInputSource(&fake);
  releaseAllKeys();

  EXPECT_EQ(timesAndValues(*spline), (std::vector<std::pair<int, float>>{{1600, 0.6f}, {3280, 0.6f}, {4800, 0.6f}}))
      << "one press deletes one point";
  EXPECT_EQ(editor->selectedPoint, 1) << "the neighbour 10 px away";
}

// Each frame copies the controls into the spline and sets what is enabled from its state. Per the
// table, only type 4 enables stiffness, and only type 5 enables tension and bias.
TEST_F(SplineEditorTest, ControlsFollowTheStateEveryFrame) {
  struct Case {
    int type;
    bool stiffness, tension, bias;
  } types[] = {{0, false, false, false}, {1, false, false, false}, {2, false, false, false},
               {3, false, false, false}, {4, true, false, false},  {5, false, true, true}};
  for (const Case& c : types) {
    editor->findRadioButton("radiobutton_splinetype")->select(c.type);
    frame();
    EXPECT_EQ(spline->type(), static_cast<unsigned>(c.type));
    EXPECT_EQ(editor->findSlider("slider_stiffness")->enabled, c.stiffness) << c.type;
    EXPECT_EQ(editor->findSlider("slider_tension")->enabled, c.tension) << c.type;
    EXPECT_EQ(editor->findSlider("slider_bias")->enabled, c.bias) << c.type;
  }
  // Slider values reach the spline in the next frame, not when the value is set.
  editor->findSlider("slider_bias")->setValue(-2.0f);
  editor->findSlider("slider_tension")->setValue(0.25f);
  frame();
  EXPECT_EQ(spline->bias(), -2.0f);
  EXPECT_EQ(spline->tension(), 0.25f);

  const auto enabled = [&](const char* name) { return editor->findButton(name)->enabled; };
  // With no points, save, save-as, delete-spline and set-point are all disabled.
  EXPECT_FALSE(enabled("button_savespline"));
  EXPECT_FALSE(enabled("button_savesplineas"));
  EXPECT_FALSE(enabled("button_deletespline"));
  EXPECT_FALSE(enabled("button_setcontrolpoint"));
  // A point at 0 and a split pair at 800 make point 1 the first half of a split pair.
  spline->addPoint(0, 0.1f);
  spline->addPoint(800, 0.2f);
  spline->splitPoint(1);
  frame();
  EXPECT_TRUE(enabled("button_savespline"));
  EXPECT_TRUE(enabled("button_deletespline"));
  EXPECT_FALSE(enabled("button_deletecontrolpoint")) << "add mode";
  // Delete-point is enabled only in point mode with a selection. A split selected point enables
  // unsplit and disables split, and plain point 0 does the reverse. Set-point stays disabled in
  // every state shown.
  setEditMode(2);
  editor->selectedPoint = 1;
  frame();
  EXPECT_TRUE(enabled("button_deletecontrolpoint"));
  EXPECT_TRUE(enabled("button_unsplitpoint"));
  EXPECT_FALSE(enabled("button_splitpoint"));
  editor->selectedPoint = 0;
  frame();
  EXPECT_FALSE(enabled("button_unsplitpoint"));
  EXPECT_TRUE(enabled("button_splitpoint"));
  EXPECT_FALSE(enabled("button_setcontrolpoint"));

  // The name field is editable but always shows the spline's name.
  EXPECT_TRUE(editor->findTextField("textfield_splinename")->editable);
  // The field is rewritten from the spline's name each frame, so a rename made elsewhere shows
  // after one frame.
  spline->setName("renamed");
  frame();
  EXPECT_EQ(editor->findTextField("textfield_splinename")->getText(), "renamed");
}

// Split needs a selected plain point. A second press on the now-split point leaves the count at 3,
// and unsplit joins the pair back into one plain point.
TEST_F(SplineEditorTest, SplitAndUnsplitButtonsActOnTheSelectedPoint) {
  spline->addPoint(0, 0.1f);
  spline->addPoint(800, 0.2f);
  setEditMode(2);
  editor->selectedPoint = 1;
  clickControl("button_splitpoint");
  ASSERT_EQ(spline->pointCount(), 3);
  EXPECT_TRUE(spline->point(1).split);
  clickControl("button_splitpoint");  // drawn disabled now; a split point is not split again
  EXPECT_EQ(spline->pointCount(), 3);
  clickControl("button_unsplitpoint");
  EXPECT_EQ(spline->pointCount(), 2);
  EXPECT_FALSE(spline->point(1).split);
}

// The info field gives the spline's value at the mouse's time, not the mouse's height. x 150 is
// 1200 ms, three quarters of the way from 0 to 1600, so 0.75, although y 500 would read about
// 0.73.
TEST_F(SplineEditorTest, InfoFieldAndWheel) {
  spline->addPoint(0, 0.0f);
  spline->addPoint(1600, 1.0f);
  moveTo(150, 500);
  EXPECT_EQ(editor->findTextField("splineinfotextfield")->getText(),
            "time : 1200 value = 0.75 scrollingoffset = 0");

  // One wheel notch of 120 raises the zoom by 1.5, from 8 to 9.5. The debug field shows this
  // frame's notches: 1 here, and -100 after the next turn.
  fake.wheelSum += 120.0f;
  frame();
  EXPECT_FLOAT_EQ(editor->timeZoom, 9.5f);
  EXPECT_EQ(editor->findTextField("debugtextfield")->getText(), "starttime = 1");
  // A hundred notches down would take the zoom far below 1; the zoom slider's minimum holds it at
  // 1.
  fake.wheelSum -= 120.0f * 100;
  frame();
  EXPECT_FLOAT_EQ(editor->timeZoom, 1.0f) << "the slider keeps the zoom at 1 or more";
  EXPECT_EQ(editor->findTextField("debugtextfield")->getText(), "starttime = -100");
}

// Both buttons reset the zoom to 8 before placing the view, whatever zoom was set before.
TEST_F(SplineEditorTest, GoToStartAndEndUseTheHomeZoom) {
  spline->addPoint(8000, 0.5f);
  spline->addPoint(12000, 0.5f);
  editor->findSlider("slider_timezoom")->setValue(16.0f);
  frame();
  ASSERT_EQ(editor->timeZoom, 16.0f);
  // To put the start at the left edge, 8000 / 8 + scrollOffset = 0 requires scrollOffset -1000.
  clickControl("button_gotosplinestart");
  EXPECT_EQ(editor->timeZoom, 8.0f);
  EXPECT_EQ(editor->scrollOffset, -1000);
  EXPECT_EQ(editor->timeToX(8000), 0) << "the start at the left edge";

  editor->findSlider("slider_timezoom")->setValue(40.0f);
  frame();
  // The end lands 5000 ms right of the left edge. 5000 / 8 = 625 pixels, so scrollOffset becomes
  // 625 - 12000 / 8 = -875.
  clickControl("button_gotosplineend");
  EXPECT_EQ(editor->timeZoom, 8.0f);
  EXPECT_EQ(editor->timeToX(12000), 625) << "the end 5000 ms right of the left edge";
}

// The button opens the text dialog with the default text "splinename". OK takes that text as the
// new name, empties the points and registers the spline under it with the manager.
TEST_F(SplineEditorTest, NewSplineDialogRenamesAndEmptiesTheSpline) {
  spline->addPoint(0, 0.5f);
  clickControl("button_newspline");
  auto& manager = programGui();
  ASSERT_EQ(manager.activeDialog, manager.textInputDialog.get());
  EXPECT_EQ(manager.dialogId, "dialog_newsplinename");
  EXPECT_EQ(manager.textInputDialog->text, "splinename");
  const demogui::GUIWidget* ok = manager.textInputDialog->findWidget("button_ok");
  click(ok->x + 5, ok->y + 5);
  frame();
  EXPECT_EQ(manager.activeDialog, nullptr);
  EXPECT_EQ(spline->name(), "splinename");
  EXPECT_EQ(spline->pointCount(), 0);
  EXPECT_EQ(editor->findTextField("textfield_splinename")->getText(), "splinename");
  EXPECT_EQ(SplineManager::instance().getSpline("splinename"), spline);
}

// A refused name changes nothing: the name and points stay, and only the action field reports the
// refusal.
TEST_F(SplineEditorTest, AnEmptySplineNameIsRefusedAndNeverSaved) {
  spline->addPoint(0, 0.5f);
  editor->onDialogResult("dialog_newsplinename", demogui::DialogAnswer{false, ""});
  EXPECT_EQ(spline->name(), "testispline");
  EXPECT_EQ(spline->pointCount(), 1) << "the spline is kept as it was";
  EXPECT_EQ(actionText(), "spline name refused: it must not be empty");

  // A spline that reached an empty name some other way is not written as ".txt".
  spline->setName("");
  // Saving checks the name itself, so an empty name set directly is caught there too.
  clickControl("button_savespline");
  EXPECT_EQ(actionText(), "cannot save spline: it has no name");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data" / "splines" / ".txt"));
}

// Names with "..", either slash, a NUL, a tab or a newline are refused. Each refusal writes
// exactly one log line, marked as a GUI error.
TEST_F(SplineEditorTest, SplineNamesThatLeaveTheSplineFolderAreRefused) {
  const std::string bad[] = {"../escape", "..", "sub/curve", "/etc/curve", "sub\\curve", std::string("a\0b", 3),
                             "tab\tname", "line\nbreak"};
  spline->addPoint(0, 0.5f);
  for (const std::string& name : bad) {
    log.clear();
    editor->onDialogResult("dialog_newsplinename", demogui::DialogAnswer{false, name});
    EXPECT_EQ(spline->name(), "testispline");
    EXPECT_EQ(spline->pointCount(), 1) << "the spline is kept as it was";
    EXPECT_EQ(actionText(),
              "spline name refused: it must not contain a path separator, \"..\" or control characters");
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("GUI error: spline name refused", 0), 0u);
  }
  // A name from a spline file is checked again when saving.
  spline->setName("../escape");
  clickControl("button_savespline");
  EXPECT_EQ(actionText().rfind("cannot save spline", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data" / "escape.txt"));
}

// With no points the save button is drawn disabled, yet a click still writes the file.
TEST_F(SplineEditorTest, SaveWorksEvenWhenDrawnDisabledAndReportsFailures) {
  ASSERT_FALSE(editor->findButton("button_savespline")->enabled);
  clickControl("button_savespline");
  EXPECT_TRUE(std::filesystem::exists(scratch.splineFile("testispline")));
  EXPECT_EQ(actionText(), "saved spline file data\\splines\\testispline.txt");

  std::filesystem::remove(scratch.splineFile("testispline"));
  // A folder in the file's place makes the write fail, and both the action field and the log
  // report it.
  std::filesystem::create_directories(scratch.splineFile("testispline"));
  clickControl("button_savespline");
  EXPECT_EQ(actionText(), "could not write spline file data\\splines\\testispline.txt");
  EXPECT_TRUE(log.hasLine("GUI error: could not write spline file data\\splines\\testispline.txt"));
}

// The file holds a type 5 curve with a split pair at 500, whose halves name each other as
// partners.
TEST_F(SplineEditorTest, ReloadReplacesTheCurveWithItsFile) {
  scratch.write("testispline",
                "name = testispline\npoints = 3\ntype = 5\nstiffness = 1.5\ntension = 0.25\nbias = -1\n"
                "controlpoint 0 = 0 0.1 false -1\ncontrolpoint 1 = 500 0.7 true 2\n"
                "controlpoint 2 = 500 0.5 true 1\n");
  spline->addPoint(100, 0.3f);
  setEditMode(2);
  editor->selectedPoint = 0;
  // Two reloads in a row replace the curve rather than add to it. The edited point at 100 is gone,
  // the file's three points appear once, and the selection is cleared.
  clickControl("button_loadspline");
  clickControl("button_loadspline");
  EXPECT_EQ(spline->points(), (std::vector<ControlPoint>{ControlPoint(0, 0.1f), ControlPoint(500, 0.7f, true, 2),
                                                         ControlPoint(500, 0.5f, true, 1)}))
      << "reloading twice gives the file's points once, without the edited ones";
  EXPECT_EQ(editor->selectedPoint, -1);
  EXPECT_EQ(editor->findRadioButton("radiobutton_splinetype")->selected, 5);
  EXPECT_EQ(editor->findSlider("slider_stiffness")->getValue(), 1.5f);
  EXPECT_EQ(editor->findSlider("slider_tension")->getValue(), 0.25f);
  EXPECT_EQ(editor->findSlider("slider_bias")->getValue(), -1.0f);
  // Reload sets the controls at once; the spline takes its type and bias from them only in the
  // next frame.
  frame();
  EXPECT_EQ(spline->type(), Spline::Hermite) << "the controls now hold the file's settings";
  EXPECT_EQ(spline->bias(), -1.0f);

  // Without a file the edited curve stays.
  std::filesystem::remove(scratch.splineFile("testispline"));
  // With the file gone, the reload fails and keeps the three points loaded before.
  clickControl("button_loadspline");
  EXPECT_EQ(spline->pointCount(), 3);
  EXPECT_EQ(actionText(), "could not read spline file data\\splines\\testispline.txt");
}

// In each case the file has no usable name, so the spline keeps its own, and saving leaves
// testispline.txt as the only file in the folder.
TEST_F(SplineEditorTest, ReloadingAFileWithoutANameKeepsTheSplinesName) {
  // Saved under an empty name the spline would go to a hidden ".txt".
  const char* const body = "type = 2\ncontrolpoint 0 = 100 0.5 false -1\n";
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"name line without a value", std::string("name =\n") + body},
      {"name key alone", std::string("name\n") + body},
      {"no name line", body},
  };
  for (const Case& c : cases) {
    scratch.write("testispline", c.file);
    clickControl("button_loadspline");
    ASSERT_EQ(spline->pointCount(), 1) << c.what;
    EXPECT_EQ(spline->name(), "testispline") << c.what;
    frame();
    EXPECT_EQ(editor->findTextField("textfield_splinename")->getText(), "testispline") << c.what;
    clickControl("button_savespline");
    EXPECT_EQ(scratch.folderListing(), std::vector<std::string>{"testispline.txt"}) << c.what;
  }
}

// Every point is removed, the split pair included.
TEST_F(SplineEditorTest, DeleteSplineEmptiesIt) {
  spline->addPoint(0, 0.1f);
  spline->addPoint(800, 0.2f);
  spline->splitPoint(1);
  clickControl("button_deletespline");
  EXPECT_EQ(spline->pointCount(), 0);
}

// "never" has a negative start, which the link treats as not found.
TEST_F(SplineEditorTest, LinkMovesTheSplineToAnEffectsStart) {
  demo.addTimelineEntry("title", 0, 16000, 1);
  demo.addTimelineEntry("mordvale", 16000, 200000, 2);
  demo.addTimelineEntry("never", -1, 100, 3);
  spline->addPoint(1000, 0.1f);
  spline->addPoint(3000, 0.2f);

  clickControl("button_movetoeffect");
  auto& manager = programGui();
  EXPECT_EQ(manager.dialogId, "dialog_link");
  EXPECT_EQ(manager.textInputDialog->text, "effect name");
  const demogui::GUIWidget* ok = manager.textInputDialog->findWidget("button_ok");
  // OK with the default text searches for an effect literally named "effect name".
  click(ok->x + 5, ok->y + 5);
  EXPECT_EQ(actionText(), "could not find effect effect name");

  // The spline keeps its 2000 ms length and moves to start at the effect's 16000. scrollOffset
  // -2000 = -16000 / 8 puts that start at the left edge.
  editor->onDialogResult("dialog_link", demogui::DialogAnswer{false, "mordvale"});
  EXPECT_EQ(spline->startTime(), 16000);
  EXPECT_EQ(spline->endTime(), 18000);
  EXPECT_EQ(editor->scrollOffset, -2000);
  EXPECT_EQ(actionText(), "spline time set to effect mordvale");
  EXPECT_TRUE(log.hasLine("spline time set to effect mordvale"));

  // Names must match exactly, case included, and an effect with a negative start counts as
  // missing. A miss leaves the spline where it was.
  for (const char* missing : {"never", "nothere", "Mordvale"}) {
    editor->onDialogResult("dialog_link", demogui::DialogAnswer{false, missing});
    EXPECT_EQ(actionText(), std::string("could not find effect ") + missing);
    EXPECT_EQ(spline->startTime(), 16000);
  }
  editor->onDialogResult("dialog_teststuff", demogui::DialogAnswer{false, "mordvale"});
  EXPECT_EQ(spline->startTime(), 16000) << "other dialogs change nothing";
}

// The points are drawn at x 100, 300 and 500 (y 100, 650 and 375). Point 1 is selected, and the
// timer is set to 1600 ms.
TEST_F(SplineEditorTest, FrameDrawsMarkersCurvePointsEndsAndCursor) {
  spline->addPoint(800, 0.0f);    // x 100
  spline->addPoint(2400, 1.0f);   // x 300
  spline->addPoint(4000, 0.5f);   // x 500
  spline->splitPoint(2);          // (4000, 0.7) and (4000, 0.5)
  setEditMode(2);
  editor->selectedPoint = 1;
  frame();
  DemoSystem::instance().timer().seek(1600);
  painter.clear();
  editor->draw();

  // Time markers at 0 and 4000 ms with their whole seconds.
  const auto* zero = painter.findText("0");
  const auto* four = painter.findText("4");
  ASSERT_TRUE(zero && four);
  // The label "4" marks 4000 ms at x 500, placed one text row (15) plus 1 pixel above the window's
  // bottom at 650.
  EXPECT_EQ(four->x, 500.0f);
  EXPECT_EQ(four->y, 100 + 550 - 15 - 1);
  EXPECT_EQ(four->flags, 40);
  EXPECT_EQ(painter.findText("8"), nullptr) << "8000 ms is off the screen";

  // The curve: one red sample a millisecond from the start to the end.
  std::vector<SplinePainter::Shape> curves;
  for (const auto& s : painter.shapes)
    if (s.kind == GuiShape::LineStrip && !s.vertices.empty() && s.vertices[0].color.r == 1.0f &&
        s.vertices[0].color.g == 0.0f)
      curves.push_back(s);
  ASSERT_EQ(curves.size(), 1u);
  // 800 to 4000 ms gives 3200 samples. Sample 0 is value 0 at y 100, and sample 1600 is 2400 ms at
  // x 300 with value 1 at y 650.
  ASSERT_EQ(curves[0].vertices.size(), 3200u);
  EXPECT_EQ(curves[0].vertices.front().x, 100.0f);
  EXPECT_EQ(curves[0].vertices.front().y, 100.0f);
  EXPECT_EQ(curves[0].vertices[1600].x, 300.0f);
  EXPECT_EQ(curves[0].vertices[1600].y, 650.0f);

  // Points: discs for plain points, rings for split ones, a green link, the
  // selection ring and the ruler with its value.
  int discs = 0, smallRings = 0, bigRings = 0, links = 0;
  for (const auto& s : painter.shapes) {
    // Discs of radius 3 (the radio buttons draw discs of their own).
    if (s.kind == GuiShape::TriangleFan && s.vertices[1].y - s.vertices[0].y == 3.0f) ++discs;
    // Rings are drawn as 32-vertex strips. Vertices 8 and 24 lie opposite each other, so half
    // their x distance is the radius: 3 for split halves, 10 for the selection.
    if (s.kind == GuiShape::LineStrip && s.vertices.size() == 32) {
      const float radius = std::abs(s.vertices[8].x - s.vertices[24].x) / 2;
      if (radius > 2.5f && radius < 3.5f) ++smallRings;
      if (radius > 9.5f && radius < 10.5f) ++bigRings;
    }
    if (s.kind == GuiShape::Lines && s.vertices[0].color.g == 1.0f && s.vertices[0].color.r == 0.0f) ++links;
  }
  // Points 0 and 1 are plain discs, and the two halves of point 2 are small rings.
  EXPECT_EQ(discs, 2);
  EXPECT_EQ(smallRings, 2);
  EXPECT_EQ(bigRings, 1);
  EXPECT_EQ(links, 2) << "each half links to the other";
  for (const char* label : {"0", "1", "2", "3"}) EXPECT_NE(painter.findText(label), nullptr) << label;
  // Point 1 has value 1, so its ruler runs at y 650 from x 0 to 800.
  const auto ruler = std::find_if(painter.shapes.begin(), painter.shapes.end(), [](const auto& s) {
    return s.kind == GuiShape::Lines && s.vertices[0].x == 0.0f && s.vertices[1].x == 800.0f &&
           s.vertices[0].y == 650.0f;
  });
  EXPECT_NE(ruler, painter.shapes.end()) << "the ruler across the screen at the selected point";

  // Start and end lines with their texts.
  const auto* start = painter.findText("start 800");
  const auto* end = painter.findText("end 4000");
  ASSERT_TRUE(start && end);
  // The start text sits at the start's x 100, 50 pixels above the bottom.
  EXPECT_EQ(start->x, 100.0f);
  EXPECT_EQ(start->y, 100 + 550 - 50);
  EXPECT_EQ(end->x, 500.0f);

  // The blue time cursor comes after everything of the spline.
  const auto cursor = std::find_if(painter.shapes.begin(), painter.shapes.end(), [](const auto& s) {
    return s.kind == GuiShape::Lines && s.vertices[0].color.b == 1.0f && s.vertices[0].color.r == 0.0f &&
           s.vertices[0].color.g == 0.0f;
  });
  ASSERT_NE(cursor, painter.shapes.end());
  // The timer at 1600 ms maps to x 200.
  EXPECT_EQ(cursor->vertices[0].x, 200.0f);
  const auto curveAt = std::find_if(painter.shapes.begin(), painter.shapes.end(),
                                    [](const auto& s) { return s.kind == GuiShape::LineStrip && s.vertices.size() == 3200; });
  EXPECT_LT(curveAt - painter.shapes.begin(), cursor - painter.shapes.begin());

  // One point alone is labelled with its time; nothing spline-like without points.
  spline->clearPoints();
  spline->addPoint(800, 0.5f);
  painter.clear();
  editor->draw();
  // A single point draws no start or end line, only its time label.
  EXPECT_NE(painter.findText("time 800"), nullptr);
  EXPECT_EQ(painter.findText("start 800"), nullptr);
  spline->clearPoints();
  painter.clear();
  editor->draw();
  EXPECT_EQ(painter.findText("time 800"), nullptr);
  EXPECT_EQ(painter.findText("1"), nullptr) << "no point labels";
  EXPECT_FALSE(std::any_of(painter.shapes.begin(), painter.shapes.end(), [](const auto& s) {
    return s.kind == GuiShape::LineStrip && s.vertices.size() > 32;
  })) << "no curve";
}

TEST_F(SplineEditorTest, TheCurveIsTwiceTheEngineLineWidthAndTheLinesAfterItOnce) {
  spline->addPoint(800, 0.0f);
  spline->addPoint(2400, 1.0f);
  spline->addPoint(4000, 0.5f);
  spline->splitPoint(2);
  setEditMode(2);
  editor->selectedPoint = 1;
  frame();
  painter.clear();
  // Resetting the width means a shape drawn without its own width call would show as unscaled 0
  // and fail the check.
  painter.width = {};
  editor->draw();

  const auto isCurve = [](const SplinePainter::Shape& s) {
    return s.kind == GuiShape::LineStrip && s.vertices.size() > 32;
  };
  const auto isTimeCursor = [](const SplinePainter::Shape& s) {
    return s.kind == GuiShape::Lines && s.vertices[0].color.b == 1.0f && s.vertices[0].color.r == 0.0f;
  };
  const auto curve = std::find_if(painter.shapes.begin(), painter.shapes.end(), isCurve);
  const auto cursor = std::find_if(painter.shapes.begin(), painter.shapes.end(), isTimeCursor);
  ASSERT_NE(curve, painter.shapes.end());
  ASSERT_NE(cursor, painter.shapes.end());
  // The curve is drawn at twice the base line width, and every shape after it, up to the time
  // cursor, is back at the base width.
  EXPECT_EQ(curve->width, (SplinePainter::LineWidth{true, 2.0f}));
  // Points, rings, links, ruler, start and end lines and the time cursor.
  int after = 0;
  for (auto s = curve + 1; s != cursor + 1; ++s, ++after)
    EXPECT_EQ(s->width, (SplinePainter::LineWidth{true, 1.0f})) << "shape " << after << " after the curve";
  // More than five shapes lie in between, so the check covers the point marks and lines, not only
  // the cursor.
  EXPECT_GT(after, 5);
}

TEST_F(SplineEditorTest, TimeMarkersLeftOfZeroStartAtAWholeMultiple) {
  // scrollOffset 100 puts x 0 at (0 - 100) × 8 = -800 ms. Markers begin at -4000 ms, the whole
  // multiple at or before that edge, drawn off screen at -4000 / 8 + 100 = -400, followed by 0 and
  // 4.
  editor->scrollOffset = 100;  // the left edge is -800 ms
  painter.clear();
  editor->draw();
  const auto* minus = painter.findText("-4");
  ASSERT_NE(minus, nullptr);
  EXPECT_EQ(minus->x, -400.0f);
  EXPECT_NE(painter.findText("0"), nullptr);
  EXPECT_NE(painter.findText("4"), nullptr);
}
