// The spline editor's controls, its per-frame update, and what the mouse,
// the keys, the buttons and the dialogs do to the spline. Drawing is in
// SplineEditorDraw.cpp.

#include "gui/SplineEditorWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "gui/GuiHost.h"
#include "math/Spline.h"
#include "math/SplineManager.h"
#include "base/Keys.h"
#include "base/Log.h"

using demomath::ControlPoint;
using demomath::Spline;

namespace demogui {
namespace {

// Name of the spline that createControls makes, shown in the name field and used as its file name
// until the spline is renamed.
const char* const kStartSplineName = "testispline";
// Time zoom (milliseconds per pixel) that the go-to-start and go-to-end buttons put on the
// time-scale slider; it matches that slider's starting value.
constexpr float kHomeZoom = 8.0f;
// "go to spline end" puts the end this many milliseconds right of the left edge.
constexpr int kEndViewTime = 5000;
// Points are picked within 30 pixels of the mouse.
constexpr int kPickDistanceSquared = 30 * 30;

// Streams every argument in order into one string through a fold expression, e.g. format("time ",
// 5) gives "time 5".
template <typename... Args>
std::string format(const Args&... args) {
  std::ostringstream text;
  (text << ... << args);
  return text.str();
}

// Truncation towards zero into the int range; far-away times and long
// scrolls saturate instead of overflowing.
int truncateToInt(double v) {
  // NaN is the only value unequal to itself; it maps to 0 because casting it to int is undefined.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

SplineEditorWindow::SplineEditorWindow() = default;

SplineEditorWindow::~SplineEditorWindow() {
  // splines_ stays null until createControls has run, so a window that never made a spline touches
  // no registry.
  if (ownedSpline_ && splines_) splines_->removeSpline(ownedSpline_.get());
}

// ---- coordinates -------------------------------------------------------------

int SplineEditorWindow::timeToX(int t) const {
  // Time divided by timeZoom (milliseconds per pixel), truncated, then shifted by scrollOffset.
  // With timeZoom 8 and scrollOffset -100, t 4000 gives 500 - 100 = 400.
  return truncateToInt(static_cast<double>(truncateToInt(t / static_cast<double>(timeZoom))) + scrollOffset);
}

int SplineEditorWindow::xToTime(int px) const {
  // Inverse of timeToX: pixel 400 with the same zoom and offset gives (400 + 100) * 8 = 4000. A
  // time that is not a multiple of the zoom does not come back exactly.
  return truncateToInt((static_cast<double>(px) - scrollOffset) * static_cast<double>(timeZoom));
}

int SplineEditorWindow::valueToY(float v) const {
  // Value 0 lies on the window's top edge and 1 on its bottom edge, so larger values are drawn
  // lower.
  return truncateToInt(y + static_cast<double>(height) * static_cast<double>(v));
}

float SplineEditorWindow::yToValue(int py) const {
  // Inverse of valueToY; a zero height gives 0 rather than dividing by zero.
  return height != 0 ? static_cast<float>(py - y) / static_cast<float>(height) : 0.0f;
}

// ---- controls ------------------------------------------------------------------

void SplineEditorWindow::createControls() {
  const int R = rowHeight(1);
  const int W = width;
  const int H = height;
  // y0 is where the checkboxes and the button column begin.
  const int y0 = 5 * R + 10;  // one row below the edit-mode buttons

  // The values 0 to 5 reach Spline::setType through update every frame.
  splineType_ = addRadioButton("radiobutton_splinetype", W - 150, 10, 140,
                               {{"Piecewise", 0}, {"Linear", 1}, {"Cosine", 2}, {"Cubic", 3}, {"Cardinal", 4},
                                {"Hermite", 5}},
                               1, "spline type");
  // Each slider takes its minimum, maximum and starting value; update enables stiffness, tension
  // and bias only for the spline types that use them.
  stiffness_ = addSlider("slider_stiffness", W - 150, 8 * R + 10, 140, -1.0f, 2.0f, 0.5f, "stiffness");
  tension_ = addSlider("slider_tension", W - 150, 10 * R + 10, 140, -1.0f, 1.0f, 0.0f, "tension");
  bias_ = addSlider("slider_bias", W - 150, 11 * R + 10, 140, -3.0f, 3.0f, 0.0f, "bias");
  // The values kAddPoints, kEditPoints and kEditTimeline pick what the left mouse button does, and
  // update copies them into editMode.
  editModes_ = addRadioButton("radiobutton_editmode", 10, 10, 100,
                              {{"add points", kAddPoints}, {"edit points", kEditPoints}, {"edit timeline", kEditTimeline}},
                              0, "edit mode");
  showPoints_ = addCheckbox("checkbox_showcontrolpoints", 10, y0, "show points");
  showRuler_ = addCheckbox("checkbox_showruler", 10, y0 + R, "show ruler");
  showTimeMarkers_ = addCheckbox("checkbox_showtimemarkers", 10, y0 + 2 * R, "show time markers");
  clampToUnity_ = addCheckbox("checkbox_clamptounity", 10, y0 + 4 * R, "clamp to unity");
  valueScale_ = addSlider("slider_valuezoom", 10, y0 + 5 * R, 140, 1.0f, 100.0f, 0.0f, "value scale");
  // Read into timeZoom every frame, so code that changes the zoom has to set this slider, not only
  // timeZoom.
  timeScale_ = addSlider("slider_timezoom", 10, y0 + 6 * R, 140, 1.0f, 100.0f, 8.0f, "time scale");
  deletePoint_ = addButton("button_deletecontrolpoint", 10, y0 + 8 * R, "delete point", 115);
  setPoint_ = addButton("button_setcontrolpoint", 10, y0 + 9 * R, "set point value", 115);
  splitPoint_ = addButton("button_splitpoint", 10, y0 + 10 * R, "split point", 115);
  unsplitPoint_ = addButton("button_unsplitpoint", 10, y0 + 11 * R, "unsplit point", 115);
  addButton("button_gotosplinestart", 10, y0 + 13 * R, "go to spline start", 115);
  addButton("button_gotosplineend", 10, y0 + 14 * R, "go to spline end", 115);
  addButton("button_movetoeffect", 10, y0 + 15 * R, "move to effect", 115);
  addButton("button_teststuff", 10, y0 + 16 * R, "teststuff", 115);
  addButton("button_newspline", 10, y0 + 18 * R, "new spline", 115);
  save_ = addButton("button_savespline", 10, y0 + 19 * R, "save spline", 115);
  saveAs_ = addButton("button_savesplineas", 10, y0 + 20 * R, "save spline as", 115);
  addButton("button_loadspline", 10, y0 + 21 * R, "reload spline", 115);
  deleteSpline_ = addButton("button_deletespline", 10, y0 + 22 * R, "delete spline", 115);
  nameField_ = addTextField("textfield_splinename", W / 2, 20, "");
  nameField_->setEditable(true);
  splineInfo_ = addTextField("splineinfotextfield", 10, H - 40, "");
  actionInfo_ = addTextField("actioninfotextfield", 10, H - 40 + R, "");
  debugInfo_ = addTextField("debugtextfield", 10, H + 10, "");

  std::vector<GUIItem> letters;
  for (int i = 0; i < 15; ++i) letters.push_back({std::string(1, static_cast<char>('A' + i)) + " test", i});
  addListBox("listbox_test", 300, 50, 100, letters, 0, "");

  // A second call to createControls first takes the old spline out of the registry; the unique_ptr
  // below then frees it, and the registry must not keep its address.
  if (ownedSpline_ && splines_) splines_->removeSpline(ownedSpline_.get());
  // The registry the spline goes into: the manager's, kept for the destructor.
  splines_ = &manager->splines();
  // The window owns the spline, while the registry only gets its address; the destructor removes
  // it again.
  ownedSpline_ = std::make_unique<Spline>();
  spline = ownedSpline_.get();
  spline->setName(kStartSplineName);
  nameField_->setText(kStartSplineName);
  splines_->addSpline(spline);
}

// ---- every frame -----------------------------------------------------------------

bool SplineEditorWindow::update() {
  // The base window's update runs first, and its result is returned unchanged on both paths.
  const bool focusHeld = GUIWindow::update();
  // Before createControls there are neither controls nor a spline, so only the base update runs.
  if (!spline || !timeScale_) return focusHeld;

  timeZoom = timeScale_->getValue();
  valueZoom = valueScale_->getValue();
  editMode = editModes_->selectedValue();

  const bool hasPoints = spline->pointCount() > 0;
  deletePoint_->enabled = editMode == kEditPoints && selectedPoint >= 0;
  // The set-point button is never enabled, and onButtonClicked does nothing for it.
  setPoint_->enabled = false;
  save_->enabled = hasPoints;
  saveAs_->enabled = hasPoints;
  deleteSpline_->enabled = hasPoints;

  // The clamp checkbox picks the spline's value range each frame: 0 to 1 when ticked, -100 to 100
  // otherwise.
  if (clampToUnity_->isTicked()) {
    spline->setValueRange(0.0f, 1.0f);
  } else {
    spline->setValueRange(-100.0f, 100.0f);
  }

  nameField_->setEditable(true);
  // The field shows the spline's name every frame; renaming goes through the new-spline dialog.
  nameField_->setText(spline->name());

  // The split and unsplit buttons are only updated while a point is selected, and only one of them
  // is enabled at a time.
  if (selectedPoint >= 0) {
    const bool split = spline->point(selectedPoint).split;
    unsplitPoint_->enabled = split;
    splitPoint_->enabled = !split;
  }

  // Leaving edit-points mode drops the selection, so the delete key and the buttons then have no
  // point to act on.
  if (editMode != kEditPoints) selectedPoint = -1;

  // The controls are pushed into the spline every frame, which is why reloadSpline has to copy the
  // loaded settings back into the controls.
  spline->setType(static_cast<unsigned>(splineType_->selectedValue()));
  spline->setStiffness(stiffness_->getValue());
  spline->setBias(bias_->getValue());
  spline->setTension(tension_->getValue());
  stiffness_->enabled = spline->type() == Spline::Cardinal;
  tension_->enabled = spline->type() == Spline::Hermite;
  bias_->enabled = spline->type() == Spline::Hermite;

  // The info line shows the time under the mouse and the spline's value there.
  const int t = xToTime(input().mouseX);
  splineInfo_->setText(
      format("time : ", t, " value = ", spline->valueAt(t), " scrollingoffset = ", scrollOffset));

  if (inputSource().keyPressed(vk::Delete)) deleteSelectedPoint();
  return focusHeld;
}

// ---- mouse and keys ------------------------------------------------------------------

void SplineEditorWindow::onLeftPressed() {
  if (!spline) return;
  const InputState& in = input();
  // A new point takes its time from the mouse x and its value from the mouse y; a time left of
  // zero is refused.
  if (editMode == kAddPoints) {
    const int t = xToTime(in.mouseX);
    if (t < 0) {
      showError("cannot place points with negative time");
      return;
    }
    const float v = yToValue(in.mouseY);
    spline->addPoint(t, v);
    showAction(format("added point time ", t, " value ", v));
  } else if (editMode == kEditPoints) {
    selectNearestPoint(in.mouseX, in.mouseY);
  }
}

void SplineEditorWindow::onLeftHeld() {
  if (!spline) return;
  const InputState& in = input();
  if (editMode == kEditPoints && selectedPoint >= 0) {
    // Moving the point may carry it past a neighbour; the selection follows
    // it, so the value below lands on the point being dragged.
    const int moved = spline->setPointTime(selectedPoint, std::max(0, xToTime(in.mouseX)));
    // A non-negative result is the dragged point's new index after setPointTime; the selection is
    // updated to that index before the value is written.
    if (moved >= 0) selectedPoint = moved;
    spline->setPointValue(selectedPoint, yToValue(in.mouseY));
  } else if (editMode == kEditTimeline) {
    // In timeline mode the whole spline moves 25 ms for each pixel the mouse moves.
    spline->shiftTime(25 * in.mouseDeltaX());
  }
}

void SplineEditorWindow::onRightHeld() {
  // A right drag scrolls the view by 5 pixels of offset per pixel moved, in any of the three edit
  // modes.
  if (editMode >= kAddPoints && editMode <= kEditTimeline) scrollOffset += 5 * input().mouseDeltaX();
}

void SplineEditorWindow::onWheel() {
  const float movement = input().wheelMovement();
  // Each wheel unit changes the time-scale slider by 1.5, and timeZoom follows at once so this
  // frame already draws at the new zoom.
  timeScale_->setValue(timeScale_->getValue() + 1.5f * movement);
  timeZoom = timeScale_->getValue();
  debugInfo_->setText(format("starttime = ", movement));
}

void SplineEditorWindow::onKey(int key) {
  // 'A' steps to the next edit mode and 'S' toggles the show-points checkbox.
  if (key == 'A') editModes_->selectNext();
  if (key == 'S') showPoints_->toggle();
}

void SplineEditorWindow::selectNearestPoint(int px, int py) {
  if (!spline) return;
  int best = -1;
  // A distance is squared in long long, so points far off the screen cannot overflow it. For
  // example, a point drawn at (103,104) with the mouse at (100,100) gives 9 + 16 = 25, under 900,
  // so it is picked.
  long long bestDistance = 0;
  for (int i = 0; i < spline->pointCount(); ++i) {
    const ControlPoint& p = spline->point(i);
    const long long dx = static_cast<long long>(timeToX(p.time)) - px;
    const long long dy = static_cast<long long>(valueToY(p.value)) - py;
    const long long d = dx * dx + dy * dy;
    if (d >= kPickDistanceSquared) continue;
    // The closest point wins, and on a tie the lower index stays. When no point is within range,
    // the old selection is kept.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (best >= 0) selectedPoint = best;
}

void SplineEditorWindow::deleteSelectedPoint() {
  if (!spline || selectedPoint < 0) return;
  // The point's screen position is read before removePoint, since p refers into the spline's
  // storage.
  const ControlPoint& p = spline->point(selectedPoint);
  const int px = timeToX(p.time);
  const int py = valueToY(p.value);
  spline->removePoint(selectedPoint);
  // The old index now names another point (or none): only a point near
  // where the deleted one was drawn takes over the selection.
  selectedPoint = -1;
  selectNearestPoint(px, py);
  if (deletePoint_) deletePoint_->enabled = editMode == kEditPoints && selectedPoint >= 0;
}

// ---- buttons and dialogs ----------------------------------------------------------------

void SplineEditorWindow::onButtonClicked(const std::string& buttonName) {
  if (!spline) return;
  if (buttonName == "button_deletecontrolpoint") {
    deleteSelectedPoint();
  } else if (buttonName == "button_gotosplinestart") {
    goToSplineStart();
  } else if (buttonName == "button_gotosplineend") {
    goToSplineEnd();
  } else if (buttonName == "button_splitpoint") {
    if (selectedPoint >= 0 && !spline->point(selectedPoint).split) spline->splitPoint(selectedPoint);
  } else if (buttonName == "button_unsplitpoint") {
    if (selectedPoint >= 0 && spline->point(selectedPoint).split) spline->unsplitPoint(selectedPoint);
  } else if (buttonName == "button_savespline") {
    saveSpline();
  } else if (buttonName == "button_newspline") {
    openTextDialog("dialog_newsplinename", "splinename");
  } else if (buttonName == "button_loadspline") {
    reloadSpline();
  } else if (buttonName == "button_deletespline") {
    while (spline->pointCount() > 0) spline->removePoint(0);
    selectedPoint = -1;
  } else if (buttonName == "button_movetoeffect") {
    openTextDialog("dialog_link", "effect name");
  } else if (buttonName == "button_teststuff") {
    openTextDialog("dialog_teststuff", "replace this text");
  }
  // "button_setcontrolpoint" and "button_savesplineas" do nothing.
}

void SplineEditorWindow::onDialogResult(const std::string& id, const DialogAnswer& answer) {
  if (id == "dialog_link") {
    linkToEffect(answer.text);
  } else if (id == "dialog_newsplinename") {
    renameSpline(answer.text);
  }
}

void SplineEditorWindow::openTextDialog(const std::string& id, const std::string& prompt) {
  if (!manager) return;
  // The result comes back to this window through onDialogResult under the given id; the prompt is
  // written into the manager's text input dialog when one exists.
  manager->openDialog(this, 3, id);
  if (manager->textInputDialog) manager->textInputDialog->setText(prompt);
}

void SplineEditorWindow::goToSplineStart() {
  timeScale_->setValue(kHomeZoom);
  timeZoom = timeScale_->getValue();
  // This puts the start on the left edge. Start 4000 at zoom 8 gives an offset of -500, so
  // timeToX(4000) = 500 - 500 = 0.
  scrollOffset = truncateToInt(-static_cast<double>(spline->startTime()) / timeZoom);
}

void SplineEditorWindow::goToSplineEnd() {
  timeScale_->setValue(kHomeZoom);
  timeZoom = timeScale_->getValue();
  // The end lands 5000 ms right of the left edge. End 12000 at zoom 8 gives (5000 - 12000) / 8 =
  // -875, and timeToX(12000) = 1500 - 875 = 625, which is 5000 / 8.
  scrollOffset = truncateToInt((kEndViewTime - static_cast<double>(spline->endTime())) / timeZoom);
}

void SplineEditorWindow::saveSpline() {
  GuiHost* program = host();
  if (!program) return;
  const std::string& name = spline->name();
  // The name is checked before the host is asked for a path, so an empty or refused name never
  // reaches the file system.
  if (name.empty()) {
    showError("cannot save spline: it has no name");
    return;
  }
  if (!program->isSplineNameAllowed(name)) {
    showError("cannot save spline: its name must not contain a path separator, \"..\" or control characters");
    return;
  }
  const std::string path = program->splineFilePath(name);
  if (program->saveSpline(*spline)) {
    showAction("saved spline file " + path);
  } else {
    showError("could not write spline file " + path);
  }
}

void SplineEditorWindow::reloadSpline() {
  // The file of the spline's current name replaces what is being edited;
  // when it cannot be read, the edited curve stays as it is.
  GuiHost* program = host();
  if (!program) return;
  const std::string name = spline->name();
  // A file without a name line keeps the name the spline has.
  Spline loaded;
  // loadSpline fills this temporary, so a failed read leaves the edited spline as it was.
  loaded.setName(name);
  if (!program->loadSpline(name, &loaded)) {
    // The error text tells a refused name apart from a file that could not be read.
    if (program->isSplineNameAllowed(name)) {
      showError("could not read spline file " + program->splineFilePath(name));
    } else {
      showError("cannot load spline: its name must not contain a path separator, \"..\" or control characters");
    }
    return;
  }
  // The points are copied into the existing spline object, so the registry entry and the window's
  // ownership stay valid.
  spline->clearPoints();
  for (const ControlPoint& p : loaded.points()) spline->addPoint(p);
  spline->setName(loaded.name());
  spline->setType(loaded.type());
  spline->setStiffness(loaded.stiffness());
  spline->setTension(loaded.tension());
  spline->setBias(loaded.bias());
  selectedPoint = -1;
  // Without this, the next update would push the old slider and radio values back over the loaded
  // settings.
  showSplineSettings();
}

void SplineEditorWindow::showSplineSettings() {
  stiffness_->setValue(spline->stiffness());
  bias_->setValue(spline->bias());
  tension_->setValue(spline->tension());
  splineType_->select(static_cast<int>(spline->type()));
}

void SplineEditorWindow::renameSpline(const std::string& name) {
  // The name becomes a file name: refuse anything that would not stay a
  // plain file inside the spline folder, and keep the spline as it was.
  // An empty name would be saved as the hidden file ".txt".
  GuiHost* program = host();
  if (!program) return;
  if (name.empty()) {
    showError("spline name refused: it must not be empty");
    return;
  }
  if (!program->isSplineNameAllowed(name)) {
    showError("spline name refused: it must not contain a path separator, \"..\" or control characters");
    return;
  }
  while (spline->pointCount() > 0) spline->removePoint(0);
  selectedPoint = -1;
  nameField_->setText(name);
  spline->setName(name);
  splines_->addSpline(spline);
}

void SplineEditorWindow::linkToEffect(const std::string& sceneName) {
  // The first entry by start time that shows the scene.
  GuiHost* program = host();
  // Without a host or a timeline, no entry is found and the error branch reports it.
  const std::optional<GuiTimeline> timeline = program ? program->timeline() : std::nullopt;
  const GuiTimelineEntry* found = nullptr;
  if (timeline) {
    for (const GuiTimelineEntry& entry : timeline->entries) {
      if (entry.sceneName == sceneName) {
        found = &entry;
        break;
      }
    }
  }
  // An entry whose start is -1 is treated as not found.
  if (found && found->start != -1) {
    spline->setStartTime(found->start);
    goToSplineStart();
    showAction("spline time set to effect " + sceneName);
  } else {
    showError("could not find effect " + sceneName);
  }
}

void SplineEditorWindow::showAction(const std::string& message) {
  // Each message goes both to the log and to the action line under the window.
  logEntry(message);
  if (actionInfo_) actionInfo_->setText(message);
}

void SplineEditorWindow::showError(const std::string& message) {
  logEntry("GUI error: ", message);
  if (actionInfo_) actionInfo_->setText(message);
}

}  // namespace demogui
