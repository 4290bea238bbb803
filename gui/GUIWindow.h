#pragma once
// GUIWindow: a translucent panel that owns its widgets and routes the
// frame's input to them; GUIDialog: a window that the GUI manager shows
// modally and that hands an answer back to the window that opened it.
//
// Routing of GUIWindow::update, with the mouse inside the window only:
//  1. a left release over a button reports its name to onButtonClicked,
//     disabled buttons included (the window decides what a disabled button
//     means);
//  2. a typed key goes to the focused widget, which loses the focus when it
//     stops reporting hasFocus;
//  3. every enabled widget under the mouse gets the mouse events and takes
//     the focus when it reports hasFocus;
//  4. with the mouse over no widget, the window itself gets the mouse events;
//  5. a key not taken in step 2 goes to the window's onKey.
// It returns whether a widget holds the focus, also with the mouse outside,
// so that the manager can keep typing away from the developer keys.

#include <memory>
#include <string>
#include <vector>

#include "gui/GUIComponent.h"

namespace demogui {

class GUIManager;
class GuiHost;
class GUIButton;
class GUICheckbox;
class GUIListBox;
class GUIRadioButton;
class GUISlider;
class GUITextField;
struct GUIItem;

class GUIWindow : public GUIComponent {
 public:
  ~GUIWindow() override;

  virtual void draw() = 0;
  virtual void createControls() = 0;
  virtual bool update();
  virtual void setManager(GUIManager* owner) { manager = owner; }
  // The program the window's manager was started on; null for a window
  // outside a started manager.
  GuiHost* host() const;
  // The mouse is inside the window and over some widget, enabled or not.
  virtual bool isMouseOverWidget() const;
  virtual void onButtonClicked(const std::string& /*name*/) {}
  // Window fill and outline over the bounds.
  virtual void drawFrame();
  // Every widget's draw, in creation order.
  virtual void drawWidgets();

  // Factories: positions are relative to the window; each widget gets this
  // window as parent and is appended to `widgets` (buttons also to `buttons`).
  // A width of -1 makes a button as wide as its label plus 10 pixels.
  GUIButton* addButton(const std::string& name, int px, int py, const std::string& label, int w);
  GUITextField* addTextField(const std::string& name, int px, int py, const std::string& text);
  GUITextField* addTextField(const std::string& name, int px, int py, int w, int h, const std::string& text);
  GUICheckbox* addCheckbox(const std::string& name, int px, int py, const std::string& label);
  GUIRadioButton* addRadioButton(const std::string& name, int px, int py, int w, const std::vector<GUIItem>& items,
                                 int selected, const std::string& title);
  GUIRadioButton* addRadioButton(const std::string& name, int px, int py, int w, const std::string& title);
  GUIListBox* addListBox(const std::string& name, int px, int py, int w, const std::vector<GUIItem>& items,
                         int selected, const std::string& title);
  GUIListBox* addListBox(const std::string& name, int px, int py, int w, const std::string& title);
  GUISlider* addSlider(const std::string& name, int px, int py, int w, float minimum, float maximum, float value,
                       const std::string& label);

  // The first widget of that name, or null. The typed forms are also null
  // when the widget of that name is of another kind.
  GUIWidget* findWidget(const std::string& widgetName) const;
  GUIButton* findButton(const std::string& widgetName) const;
  GUICheckbox* findCheckbox(const std::string& widgetName) const;
  GUIListBox* findListBox(const std::string& widgetName) const;
  GUIRadioButton* findRadioButton(const std::string& widgetName) const;
  GUISlider* findSlider(const std::string& widgetName) const;
  GUITextField* findTextField(const std::string& widgetName) const;

  GUIManager* manager = nullptr;  // not owned
  GUIWidget* focus = nullptr;     // not owned; the widget that gets typed keys
  std::vector<std::unique_ptr<GUIWidget>> widgets;
  std::vector<GUIButton*> buttons;

 protected:
  // The routing of update; with keyAvailable false this frame's typed key is
  // left alone (a dialog that has already used it).
  bool routeInput(bool keyAvailable);

 private:
  template <typename W>
  W* adopt(std::unique_ptr<W> widget, const std::string& widgetName);
};

class GUIDialog : public GUIWindow {
 public:
  // The window update; true once the dialog has finished.
  bool update() override;
  // Prepares the dialog for showing (the manager's openDialog calls it).
  virtual void open() = 0;
  virtual DialogAnswer result() const = 0;
};

}  // namespace demogui
