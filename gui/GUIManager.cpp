#include "gui/GUIManager.h"

#include <algorithm>

#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/InfoWindows.h"
#include "gui/MusicWindow.h"
#include "gui/SplineEditorWindow.h"
#include "gui/TimelineWindow.h"
#include "base/Keys.h"

namespace demogui {

GUIManager::GUIManager(democore::SyncManager& sync, demomath::SplineManager& splines, const RenderStats& stats)
    : sync_(sync), splines_(splines), stats_(stats), syncEditor_(sync) {}
GUIManager::~GUIManager() { reset(); }

namespace {

template <typename W>
W* place(std::unique_ptr<W>& slot, GUIManager* manager, int x, int y, int w, int h) {
  slot = std::make_unique<W>();
  slot->setBounds(x, y, w, h);
  slot->setManager(manager);
  return slot.get();
}

}  // namespace

void GUIManager::start(GuiHost& guiHost, int screenW, int screenH) {
  reset();
  host = &guiHost;
  setHostInput(&guiHost);
  setScreenWidth(screenW);
  input().windowHeight = screenH;

  // Every object is created, placed, given the manager and asked for its
  // controls, in this order.
  const int dialogX = (screenW - 200) / 2;
  const int dialogY = (screenH - 100) / 2;
  place(confirmationDialog, this, dialogX, dialogY, 200, 100)->createControls();
  place(infoDialog, this, dialogX, dialogY, 200, 100)->createControls();
  place(textInputDialog, this, dialogX, dialogY, 200, 100)->createControls();
  place(timelineWindow, this, 0, 300, screenW, 250)->createControls();
  place(splineEditorWindow, this, 0, 100, screenW, 550)->createControls();
  place(generalInfoWindow, this, 20, 35, 140, 72)->createControls();
  place(renderStatisticsWindow, this, 20, 120, 150, 70)->createControls();
  place(helpWindow, this, screenW - 200, 35, 150, 72)->createControls();
  // The music window fills the screen below the top 100 pixels but for a
  // margin at the bottom.
  place(musicWindow, this, 0, 100, screenW, std::max(200, screenH - 150))->createControls();

  views[0] = {timelineWindow.get(), generalInfoWindow.get(), renderStatisticsWindow.get(), helpWindow.get()};
  views[1] = {splineEditorWindow.get()};
  views[2] = {generalInfoWindow.get(), renderStatisticsWindow.get(), helpWindow.get()};
  views[3] = {musicWindow.get()};
  currentView = 1;
}

void GUIManager::reset() {
  activeDialog = nullptr;
  dialogOwner = nullptr;
  dialogType = 0;
  dialogResult = DialogAnswer();
  dialogId.clear();
  for (std::vector<GUIWindow*>& view : views) view.clear();
  timelineWindow.reset();
  generalInfoWindow.reset();
  renderStatisticsWindow.reset();
  helpWindow.reset();
  splineEditorWindow.reset();
  musicWindow.reset();
  confirmationDialog.reset();
  infoDialog.reset();
  textInputDialog.reset();
  // The input falls back to no host, unless another manager's took over.
  if (host && hostInput() == host) setHostInput(nullptr);
  host = nullptr;
  currentView = 1;
}

const std::vector<GUIWindow*>& GUIManager::shownWindows() const {
  static const std::vector<GUIWindow*> none;
  if (currentView < 1 || currentView > 4) return none;
  return views[currentView - 1];
}

bool GUIManager::update() {
  const InputState& in = input();
  if (activeDialog) {
    // The open dialog gets all input wherever the mouse is.
    GUIDialog* dialog = activeDialog;
    sendMouseEvents(*dialog);
    if (in.keyTyped) dialog->onKey(in.keyCode);
    if (dialog->update()) {
      dialogResult = dialog->result();
      activeDialog = nullptr;
      // Closed before the owner hears of it, so the owner may open another.
      if (dialogOwner) dialogOwner->onDialogResult(dialogId, dialogResult);
    }
    return true;
  }

  switchViewOnKeys();

  bool focusHeld = false;
  for (GUIWindow* window : shownWindows()) {
    if (window->update()) focusHeld = true;
  }
  return focusHeld;
}

void GUIManager::switchViewOnKeys() {
  if (!keyHeld(vk::Control)) return;
  if (keyHeld('1')) currentView = 1;
  if (keyHeld('2')) currentView = 2;
  if (keyHeld('3')) currentView = 3;
  if (keyHeld('4')) currentView = 4;
}

void GUIManager::openDialog(GUIWindow* owner, int type, const std::string& id) {
  GUIDialog* dialog = nullptr;
  switch (type) {
    case 1: dialog = confirmationDialog.get(); break;
    case 2: dialog = infoDialog.get(); break;
    case 3: dialog = textInputDialog.get(); break;
    default: break;
  }
  if (!dialog) return;
  // The key that opened it is no text for it.
  ignoreKeysPressedNow();
  dialogType = type;
  dialog->open();
  activeDialog = dialog;
  dialogOwner = owner;
  dialogId = id;
}

void GUIManager::draw() {
  beginGUIDraw();
  for (GUIWindow* window : shownWindows()) window->draw();
  if (activeDialog) activeDialog->draw();
  // The mouse marker last, so it shows over an open dialog too.
  const InputState& in = input();
  fillRect(in.mouseX - 2, in.mouseY - 2, 4, 4, demomath::Color4(1.0f, 0.0f, 0.0f, 1.0f));
  endGUIDraw();
}

}  // namespace demogui
