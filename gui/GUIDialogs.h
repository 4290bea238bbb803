#pragma once
// The three modal dialogs: a yes/no question, a wrapped message with "ok",
// and a one-line text input with "ok". The GUI manager makes one of each at
// start-up and shows at most one at a time; only its buttons close it.
//
// Each has a text field "textfield_text" showing its text. The opener may
// call setText right after the manager has opened the dialog, to replace
// the default text.

#include <string>

#include "gui/GUIWindow.h"

namespace demogui {

class GUITextField;

class GUIConfirmationDialog : public GUIDialog {
 public:
  void draw() override;
  void createControls() override;
  bool update() override;
  void onButtonClicked(const std::string& buttonName) override;
  void open() override;
  DialogAnswer result() const override;
  void setText(const std::string& message);

  std::string text;
  bool answer = false;
  bool done = false;
};

class GUIInfoDialog : public GUIDialog {
 public:
  void draw() override;
  void createControls() override;
  bool update() override;
  void onButtonClicked(const std::string& buttonName) override;
  void open() override;
  DialogAnswer result() const override;
  void setText(const std::string& message);

  std::string text;
  bool done = false;
};

// The field holds the keyboard focus from the moment the dialog opens. A
// key typed while the dialog is open reaches the field exactly once, however
// the manager's routing and the window routing both offer it.
class GUITextInputDialog : public GUIDialog {
 public:
  void draw() override;
  void createControls() override;
  bool update() override;
  void onButtonClicked(const std::string& buttonName) override;
  // With the mouse over none of the dialog's widgets, the key goes to the field.
  void onKey(int key) override;
  void open() override;
  DialogAnswer result() const override;
  void setText(const std::string& message);

  std::string text;
  bool done = false;

 private:
  bool keyUsed_ = false;  // this frame's key already reached the field
};

}  // namespace demogui
