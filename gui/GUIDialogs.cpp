/*
 * Builds and runs the three dialogs on the shared window machinery. createControls lays out the
 * buttons and the text field; open clears done and shows a default text; onButtonClicked sets done
 * (and, for the question, the answer); update reports done to whoever polls it; and result packs
 * the answer. Each dialog keeps its text both in a member and in its field.
 */
#include "gui/GUIDialogs.h"

#include "gui/GUIDraw.h"
#include "gui/GUIInput.h"
#include "gui/GUIWidgets.h"

namespace demogui {
namespace {

// The one name every dialog gives its text field; setText and the text input dialog look the field
// up by it.
const char* const kTextField = "textfield_text";

// The row of the buttons: one and a half rows above the bottom edge.
int buttonRow(int dialogHeight) { return dialogHeight - (3 * rowHeight(1)) / 2; }

// The member is set before the lookup, so the text is kept even when no field is found, e.g.
// before createControls.
void showText(GUIWindow& dialog, std::string& store, const std::string& message) {
  store = message;
  if (GUITextField* field = dialog.findTextField(kTextField)) field->setText(message);
}

}  // namespace

// ---- confirmation -----------------------------------------------------------

void GUIConfirmationDialog::createControls() {
  // Two equal buttons with 10-pixel margins: for width 300, half is 130, so yes spans 10 to 140
  // and no spans 160 to 290, leaving a 20-pixel gap.
  const int half = width / 2 - 20;
  addButton("button_yes", 10, buttonRow(height), "yes", half);
  addButton("button_no", width - half - 10, buttonRow(height), "no", half);
  addTextField(kTextField, 10, 10, "empty");
  done = false;
}

void GUIConfirmationDialog::open() {
  // Clearing done lets the same dialog object be shown again after an earlier answer.
  done = false;
  setText("are you sure?");
}

void GUIConfirmationDialog::setText(const std::string& message) { showText(*this, text, message); }

void GUIConfirmationDialog::onButtonClicked(const std::string& buttonName) {
  if (buttonName == "button_yes") {
    answer = true;
    done = true;
  } else if (buttonName == "button_no") {
    answer = false;
    done = true;
  }
}

bool GUIConfirmationDialog::update() {
  GUIWindow::update();
  // Stays true from the frame a button set done until open clears it.
  return done;
}

DialogAnswer GUIConfirmationDialog::result() const {
  DialogAnswer a;
  a.yes = answer;
  return a;
}

void GUIConfirmationDialog::draw() {
  drawFrame();
  drawWidgets();
}

// ---- info -------------------------------------------------------------------

void GUIInfoDialog::createControls() {
  addButton("button_ok", 10, buttonRow(height), "ok", width - 20);
  // The field fills the dialog above the button row, 10 pixels in on each side and 40 pixels short
  // of the height; wrapping lets a long message break over lines.
  GUITextField* field = addTextField(kTextField, 10, 0, width - 20, height - 40, "empty");
  field->setWrap(true);
  done = false;
}

void GUIInfoDialog::open() {
  done = false;
  setText("this is info text?");
}

void GUIInfoDialog::setText(const std::string& message) { showText(*this, text, message); }

void GUIInfoDialog::onButtonClicked(const std::string& buttonName) {
  if (buttonName == "button_ok") done = true;
}

bool GUIInfoDialog::update() {
  GUIWindow::update();
  return done;
}

DialogAnswer GUIInfoDialog::result() const {
  DialogAnswer a;
  // Always yes, since ok is the only button.
  a.yes = true;
  a.text = text;
  return a;
}

void GUIInfoDialog::draw() {
  drawFrame();
  drawWidgets();
}

// ---- text input -------------------------------------------------------------

void GUITextInputDialog::createControls() {
  addButton("button_ok", 10, buttonRow(height), "ok", width - 20);
  // One row high and one row below the top edge; it is unwrapped and editable so that the user can
  // type into it.
  GUITextField* field = addTextField(kTextField, 10, rowHeight(1), width - 20, rowHeight(1), "empty");
  field->setWrap(false);
  field->setEditable(true);
  done = false;
}

void GUITextInputDialog::open() {
  done = false;
  setText("replace this text");
  if (GUITextField* field = findTextField(kTextField)) {
    // The field takes focus as the dialog opens; focus remembers it so that update can drop it
    // once the field loses focus.
    field->focusAtEnd();
    focus = field;
  }
}

void GUITextInputDialog::setText(const std::string& message) { showText(*this, text, message); }

void GUITextInputDialog::onKey(int key) {
  // Only the first key reaching the dialog in a frame is passed on, and none while the mouse is
  // over a widget; keyUsed_ then tells update not to route that key again.
  if (keyUsed_ || isMouseOverWidget()) return;
  if (GUITextField* field = findTextField(kTextField)) {
    field->onKey(key);
    keyUsed_ = true;
  }
}

void GUITextInputDialog::onButtonClicked(const std::string& buttonName) {
  if (buttonName == "button_ok") done = true;
}

bool GUITextInputDialog::update() {
  // The manager may already have handed this frame's key to the field; the
  // window routing must not type it a second time.
  routeInput(!keyUsed_);
  // Cleared every frame, so the next frame's key is accepted once more.
  keyUsed_ = false;
  if (focus && !focus->hasFocus()) focus = nullptr;
  // Copied every frame, so text follows each keystroke and result returns what was typed.
  if (GUITextField* field = findTextField(kTextField)) text = field->getText();
  return done;
}

DialogAnswer GUITextInputDialog::result() const {
  DialogAnswer a;
  a.yes = true;
  a.text = text;
  return a;
}

void GUITextInputDialog::draw() {
  drawFrame();
  drawWidgets();
}

}  // namespace demogui
