// The three dialogs as the manager opens them and as a user answers them.

#include "GuiTestSupport.h"
#include "gui/GUIDialogs.h"
#include "gui/GUIDraw.h"
#include "gui/GUIManager.h"
#include "gui/GUIWidgets.h"
#include "base/Keys.h"
#include "support/WindowKeys.h"
#include "app/DemoGuiHost.h"

namespace {

using namespace demogui;

// Records the id and answer of every dialog result in arrival order; tests read the last entry
// because answers pile up across cases.
class Owner : public GUIWindow {
 public:
  void draw() override {}
  void createControls() override {}
  void onDialogResult(const std::string& id, const DialogAnswer& answer) override {
    ids.push_back(id);
    answers.push_back(answer);
  }
  std::vector<std::string> ids;
  std::vector<DialogAnswer> answers;
};

class GuiDialogs : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The manager comes from programGui() and is shared program-wide, so each test starts it over
    // on its own host.
    manager().start(host, kScreenWidth, kScreenHeight);
  }
  static GUIManager& manager() { return programGui(); }
  void update() { manager().update(); }
  void clickWidget(GUIWidget* widget) {
    // Clicks two pixels inside the widget's top-left corner; update() is handed to click() to run
    // as part of the click.
    click(widget->x + 2, widget->y + 2, [&] { update(); });
  }

  BareDemo demo;
  DemoGuiHost host{&demo};
  Owner owner;
};

TEST_F(GuiDialogs, ConfirmationAnswersWithTheButtonClicked) {
  struct Case {
    const char* button;
    bool yes;
  } cases[] = {{"button_no", false}, {"button_yes", true}};
  GUIConfirmationDialog& dialog = *manager().confirmationDialog;
  for (const Case& c : cases) {
    // Type 1 brings up the confirmation dialog, as the activeDialog check below shows; each case
    // reopens it so that it asks again.
    manager().openDialog(&owner, 1, "dialog_sure");
    EXPECT_EQ(dialog.findTextField("textfield_text")->getText(), "are you sure?");
    // A click on the dialog's text changes nothing.
    clickWidget(dialog.findTextField("textfield_text"));
    EXPECT_EQ(manager().activeDialog, &dialog);
    clickWidget(dialog.findButton(c.button));
    EXPECT_EQ(manager().activeDialog, nullptr) << c.button;
    ASSERT_FALSE(owner.answers.empty());
    EXPECT_EQ(owner.answers.back().yes, c.yes) << c.button;
    EXPECT_EQ(owner.ids.back(), "dialog_sure");
  }
}

TEST_F(GuiDialogs, ButtonsSitOneAndAHalfRowsAboveTheBottom) {
  const GUIManager& m = manager();
  // Buttons sit 1.5 rows above the bottom of a 100-pixel-high dialog, using integer division: if
  // rowHeight(1) is 15, (3 * 15) / 2 is 22, and the row is y + 78.
  const int row = m.confirmationDialog->y + 100 - (3 * rowHeight(1)) / 2;
  const GUIButton* yes = m.confirmationDialog->findButton("button_yes");
  const GUIButton* no = m.confirmationDialog->findButton("button_no");
  EXPECT_EQ(yes->y, row);
  EXPECT_EQ(yes->x, m.confirmationDialog->x + 10);
  EXPECT_EQ(yes->width, 80);
  // The no button is right-aligned in a 200-pixel-wide dialog: 200 minus its width of 80 minus a
  // margin of 10 puts it at x + 110.
  EXPECT_EQ(no->x, m.confirmationDialog->x + 200 - 80 - 10);
  EXPECT_EQ(m.textInputDialog->findButton("button_ok")->width, 180);
  const GUITextField* input = m.textInputDialog->findTextField("textfield_text");
  EXPECT_EQ(input->y, m.textInputDialog->y + rowHeight(1));
  EXPECT_TRUE(input->editable);
  EXPECT_TRUE(m.infoDialog->findTextField("textfield_text")->wrap);
}

TEST_F(GuiDialogs, TextInputOkAtOnceReturnsThePromptUnchanged) {
  manager().openDialog(&owner, 3, "dialog_newsplinename");
  // Setting the prompt text and pressing OK at once hands that text back both to the owner and in
  // manager().dialogResult.
  manager().textInputDialog->setText("splinename");
  clickWidget(manager().textInputDialog->findButton("button_ok"));
  ASSERT_EQ(owner.answers.size(), 1u);
  EXPECT_EQ(owner.ids[0], "dialog_newsplinename");
  EXPECT_EQ(owner.answers[0].text, "splinename");
  EXPECT_EQ(manager().dialogResult.text, "splinename");
}

TEST_F(GuiDialogs, WithoutASetTextTheTextInputOffersItsDefault) {
  manager().openDialog(&owner, 3, "dialog_teststuff");
  clickWidget(manager().textInputDialog->findButton("button_ok"));
  ASSERT_EQ(owner.answers.size(), 1u);
  EXPECT_EQ(owner.answers[0].text, "replace this text");
}

TEST_F(GuiDialogs, AKeyTypedIntoTheTextInputArrivesOnceWhereverTheMouseIs) {
  GUITextInputDialog& dialog = *manager().textInputDialog;
  struct Case {
    const char* where;
    int x, y;
  } cases[] = {
      {"outside the dialog", 5, 5},
      {"inside, over no widget", dialog.x + 195, dialog.y + 3},
      {"over the text field", dialog.findTextField("textfield_text")->x + 3,
       dialog.findTextField("textfield_text")->y + 3},
      {"over the ok button", dialog.findButton("button_ok")->x + 3, dialog.findButton("button_ok")->y + 3},
  };
  for (const Case& c : cases) {
    manager().openDialog(&owner, 3, "dialog_link");
    // setText resets the field in each case, so a key delivered twice would show as "abcqq"; the
    // typed 'Q' arrives as a lowercase q.
    dialog.setText("abc");
    moveTo(c.x, c.y);
    update();
    type('Q');
    update();
    // The poll and the extra update after typing give a second delivery of the same key the chance
    // to appear.
    poll();
    update();
    EXPECT_EQ(dialog.text, "abcq") << c.where;
    clickWidget(dialog.findButton("button_ok"));
    ASSERT_FALSE(owner.answers.empty());
    EXPECT_EQ(owner.answers.back().text, "abcq") << c.where;
  }
}

TEST_F(GuiDialogs, AnEditingKeyHeldForManyFramesStepsTheTextFieldOnce) {
  struct Case {
    int key;
    const char* text;
    int cursor;
  } cases[] = {
      {vk::Left, "abcdef", 2},
      {vk::Right, "abcdef", 4},
      {vk::Delete, "abcef", 3},
      {vk::Backspace, "abdef", 2},
  };
  GUITextInputDialog& dialog = *manager().textInputDialog;
  GUITextField* field = dialog.findTextField("textfield_text");
  // The mouse rests inside the dialog over no widget; keys come from the
  // window, one message a frame, in the frame loop's order.
  WindowKeysInput keys;
  keys.x = static_cast<float>(dialog.x + 195);
  keys.y = static_cast<float>(dialog.y + 3);
  for (const Case& c : cases) {
    // The fake source is active while the dialog opens and is filled, so the window's key state
    // takes effect only from the held key on.
    demogui::setInputSource(&fake);
    manager().openDialog(&owner, 3, "dialog_link");
    dialog.setText("abcdef");
    field->cursor = 3;
    demogui::setInputSource(&keys);
    queueKeyDown(c.key);
    // The key stays down for eight frames; a field that repeated it would move or delete more than
    // once. From cursor 3, Left gives 2, Delete drops 'd' and Backspace drops 'c'.
    for (int frame = 0; frame < 8; ++frame) {
      dispatchFrame();
      update();
      demogui::pollInputFrom(keys);
    }
    // Keys are released before the next case so that the held key does not carry over.
    releaseAllKeys();
    EXPECT_EQ(field->getText(), c.text) << c.key;
    EXPECT_EQ(field->cursor, c.cursor) << c.key;
  }
  // Later tests expect the fake input source back.
  demogui::setInputSource(&fake);
}

TEST_F(GuiDialogs, ReturnEndsTheEditingButOnlyOkClosesTheTextInput) {
  GUITextInputDialog& dialog = *manager().textInputDialog;
  manager().openDialog(&owner, 3, "dialog_link");
  dialog.setText("title");
  GUITextField* field = dialog.findTextField("textfield_text");
  moveTo(field->x + 3, field->y + 3);
  // With the mouse over the field, Return removes the focus from the field and from the dialog,
  // but leaves the dialog open and unanswered.
  type(vk::Return);
  update();
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(dialog.focus, nullptr);
  EXPECT_EQ(manager().activeDialog, &dialog);
  EXPECT_TRUE(owner.answers.empty());
  clickWidget(dialog.findButton("button_ok"));
  ASSERT_EQ(owner.answers.size(), 1u);
  EXPECT_EQ(owner.answers[0].text, "title");
}

TEST_F(GuiDialogs, InfoDialogWrapsItsMessageAndOkAcknowledgesIt) {
  GUIInfoDialog& dialog = *manager().infoDialog;
  manager().openDialog(&owner, 2, "dialog_info");
  // Type 2 opens the info dialog with its default message, which is short enough for one line.
  EXPECT_EQ(dialog.findTextField("textfield_text")->lines, std::vector<std::string>{"this is info text?"});
  dialog.setText("a message long enough to need more than one line in the dialog");
  EXPECT_GT(dialog.findTextField("textfield_text")->lines.size(), 1u);
  clickWidget(dialog.findButton("button_ok"));
  ASSERT_EQ(owner.answers.size(), 1u);
  // OK on the info dialog answers yes.
  EXPECT_TRUE(owner.answers[0].yes);
  EXPECT_EQ(manager().activeDialog, nullptr);
}

TEST_F(GuiDialogs, ReopeningStartsAFreshQuestion) {
  GUIConfirmationDialog& dialog = *manager().confirmationDialog;
  manager().openDialog(&owner, 1, "first");
  clickWidget(dialog.findButton("button_yes"));
  manager().openDialog(&owner, 1, "second");
  // If the earlier yes click still counted, this poll and update after reopening would let it
  // close the dialog again.
  poll();
  update();
  EXPECT_EQ(manager().activeDialog, &dialog) << "a finished dialog opened again waits for a new answer";
  // Only the first question was answered.
  EXPECT_EQ(owner.ids, std::vector<std::string>{"first"});
}

}  // namespace
