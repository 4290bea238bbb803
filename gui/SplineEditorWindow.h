#pragma once
// SplineEditorWindow: the only window of view 2, where one animation spline
// is drawn and reshaped against demo time while the production plays, and
// saved to its spline file.
//
// The time axis runs left to right, `timeZoom` milliseconds to the pixel,
// shifted by `scrollOffset` pixels; values run from 0 at the window's top
// edge to 1 at its bottom edge. Three edit modes decide what the left mouse
// button does: add points, select and drag points, or drag the whole curve
// in time. The right button scrolls the axis, the wheel zooms it.
//
// The window owns the spline it edits ("testispline" at start-up, renamed
// by "new spline") and registers it with the SplineManager. Its file is
// saved and reloaded through the GUI's host, which also gives the demo time
// of the cursor and the timeline of "move to effect"; outside a started GUI
// (no host) those do nothing. Every frame the
// controls are read back into the window and the spline (zoom, edit mode,
// type, shape sliders, value range) before anything else uses them.
//
// Messages go to the action field: an action as it is, an error with
// "GUI error: " in front of it in the log.

#include <memory>
#include <string>

#include "gui/GUIWindow.h"

namespace demomath {
class Spline;
class SplineManager;
}

namespace demogui {

class SplineEditorWindow : public GUIWindow {
 public:
  SplineEditorWindow();
  ~SplineEditorWindow() override;

  void createControls() override;
  void draw() override;
  bool update() override;
  void onButtonClicked(const std::string& buttonName) override;
  void onDialogResult(const std::string& id, const DialogAnswer& answer) override;
  void onLeftPressed() override;
  void onLeftHeld() override;
  void onRightHeld() override;
  void onWheel() override;
  void onKey(int key) override;

  // Time axis and value axis, in window pixels.
  int timeToX(int t) const;
  int xToTime(int px) const;
  int valueToY(float v) const;
  float yToValue(int py) const;

  // The point drawn nearest to (px, py) within 30 pixels becomes selected;
  // with none that close the selection stays.
  void selectNearestPoint(int px, int py);
  // Removes the selected point (with its other half when split) and selects
  // the point nearest to where it was drawn; with none within 30 pixels
  // nothing stays selected.
  void deleteSelectedPoint();

  void showAction(const std::string& message);
  void showError(const std::string& message);

  int selectedPoint = -1;
  int scrollOffset = 0;
  float timeZoom = 8.0f;
  float valueZoom = 1.0f;
  int editMode = 1;  // 1 add points, 2 edit points, 3 edit timeline
  demomath::Spline* spline = nullptr;  // the edited spline, owned below

  static constexpr int kAddPoints = 1;
  static constexpr int kEditPoints = 2;
  static constexpr int kEditTimeline = 3;

 private:
  // "go to spline start" / "go to spline end": zoom 8, then the axis is
  // scrolled so that the start lies at the left edge, or the end at 5000 ms
  // from it.
  void goToSplineStart();
  void goToSplineEnd();
  void openTextDialog(const std::string& id, const std::string& prompt);
  void reloadSpline();
  void saveSpline();
  void renameSpline(const std::string& name);
  void linkToEffect(const std::string& sceneName);
  // The sliders and the type buttons take the spline's own values.
  void showSplineSettings();

  void drawTimeMarkers();
  void drawCurve();
  void drawPoints();
  void drawStartAndEnd();

  std::unique_ptr<demomath::Spline> ownedSpline_;
  demomath::SplineManager* splines_ = nullptr;  // where ownedSpline_ is registered; not owned

  // The controls, found once after createControls (owned by `widgets`).
  GUIRadioButton* splineType_ = nullptr;
  GUIRadioButton* editModes_ = nullptr;
  GUISlider* stiffness_ = nullptr;
  GUISlider* tension_ = nullptr;
  GUISlider* bias_ = nullptr;
  GUISlider* valueScale_ = nullptr;
  GUISlider* timeScale_ = nullptr;
  GUICheckbox* showPoints_ = nullptr;
  GUICheckbox* showRuler_ = nullptr;
  GUICheckbox* showTimeMarkers_ = nullptr;
  GUICheckbox* clampToUnity_ = nullptr;
  GUIButton* deletePoint_ = nullptr;
  GUIButton* setPoint_ = nullptr;
  GUIButton* splitPoint_ = nullptr;
  GUIButton* unsplitPoint_ = nullptr;
  GUIButton* save_ = nullptr;
  GUIButton* saveAs_ = nullptr;
  GUIButton* deleteSpline_ = nullptr;
  GUITextField* nameField_ = nullptr;
  GUITextField* splineInfo_ = nullptr;
  GUITextField* actionInfo_ = nullptr;
  GUITextField* debugInfo_ = nullptr;
};

}  // namespace demogui
