// The six widgets: sizes from the factories, selection, slider range, text
// editing and wrapping.

#include "GuiTestSupport.h"
#include "gui/GUIDraw.h"
#include "gui/GUIWidgets.h"
#include "gui/GUIWindow.h"
#include "base/Keys.h"

namespace {

using namespace demogui;

// A window that draws only its frame and then its widgets. It creates no controls of its own, so
// every widget in these tests is one the test added.
class Panel : public GUIWindow {
 public:
  void draw() override {
    drawFrame();
    drawWidgets();
  }
  // Left empty so the widget lists start empty; the count of five checked in the first test covers
  // only the widgets that test adds.
  void createControls() override {}
};

class GuiWidgets : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The window's origin is 100,50. The factories add it to the coordinates they are given, so a
    // button asked for at 10,20 lands at 110,70.
    panel.setBounds(100, 50, 400, 300);
  }
  Panel panel;
};

// Four items whose values are 1 to 4. "Cardinal" is the widest item text, and the title "spline
// type" is wider still; the size tests rely on both.
const std::vector<GUIItem> kSplineTypes = {{"Linear", 1}, {"Cosine", 2}, {"Cubic", 3}, {"Cardinal", 4}};

TEST_F(GuiWidgets, FactoriesSizeWidgetsFromTheirTextAndPlaceThemInTheWindow) {
  const float label = painter.textWidth("save spline");
  GUIButton* fitted = panel.addButton("button_save", 10, 20, "save spline", -1);
  // A width of -1 fits the button to its label: the text width, truncated to int, plus 10 pixels.
  EXPECT_EQ(fitted->width, static_cast<int>(label) + 10);
  EXPECT_EQ(fitted->height, rowHeight(1));
  EXPECT_EQ(fitted->x, 110);
  EXPECT_EQ(fitted->y, 70);
  EXPECT_EQ(panel.addButton("button_fixed", 0, 0, "save spline", 115)->width, 115);

  GUICheckbox* box = panel.addCheckbox("checkbox_ruler", 0, 0, "show ruler");
  // The checkbox is as wide as its text plus one row height for the box plus 6, and it starts
  // ticked.
  EXPECT_EQ(box->width, static_cast<int>(painter.textWidth("show ruler")) + rowHeight(1) + 6);
  EXPECT_TRUE(box->ticked);

  GUITextField* field = panel.addTextField("textfield_a", 0, 0, "hello");
  EXPECT_EQ(field->width, static_cast<int>(painter.textWidth("hello")) + 10);
  EXPECT_EQ(field->getText(), "hello");

  GUISlider* slider = panel.addSlider("slider_zoom", 10, 20, 140, 1.0f, 100.0f, 8.0f, "time scale");
  EXPECT_FLOAT_EQ(slider->getValue(), 8.0f);
  // The log reports the coordinates as they were passed in (10,20), not the window-shifted ones,
  // and a fixed height of 15.
  EXPECT_NE(log.str().find("created slider at 10,20 width = 140 height = 15"), std::string::npos) << log.str();

  // Buttons are kept apart as well, in creation order.
  EXPECT_EQ(panel.buttons, (std::vector<GUIButton*>{fitted, panel.findButton("button_fixed")}));
  // Five widgets: two buttons, the checkbox, the text field and the slider.
  EXPECT_EQ(panel.widgets.size(), 5u);
}

// Names match only whole and case-sensitive: a prefix or a different case finds nothing. A typed
// finder returns null when the name belongs to a widget of another kind.
TEST_F(GuiWidgets, FindWidgetMatchesExactNamesAndTheTypedFormsTheirKind) {
  GUIButton* button = panel.addButton("button_a", 0, 0, "a", -1);
  panel.addSlider("slider_a", 0, 20, 50, 0, 1, 0, "s");
  EXPECT_EQ(panel.findWidget("button_a"), button);
  EXPECT_EQ(panel.findButton("button_a"), button);
  EXPECT_EQ(panel.findWidget("Button_a"), nullptr);
  EXPECT_EQ(panel.findWidget("button_"), nullptr);
  EXPECT_EQ(panel.findSlider("button_a"), nullptr);
  EXPECT_EQ(panel.findTextField("slider_a"), nullptr);
}

TEST_F(GuiWidgets, ListBoxSelectsTheFirstItemStartingWithTheTypedLetter) {
  GUIListBox* list = panel.addListBox("listbox_types", 0, 0, 100, kSplineTypes, 3, "");
  struct Case {
    int key;
    int selected;
  } cases[] = {{'C', 1}, {'X', 1}, {'L', 0}, {'X', 0}, {vk::Left, 0}};
  for (const Case& c : cases) {
    list->onKey(c.key);
    EXPECT_EQ(list->selected, c.selected) << c.key;
  }
  EXPECT_EQ(list->items[1].text, "Cosine");
  EXPECT_FALSE(list->hasFocus());
}

TEST_F(GuiWidgets, SelectClampsToTheItemsForListsAndRadioButtons) {
  const std::vector<GUIItem> three = {{"a", 10}, {"b", 11}, {"c", 12}};
  GUIItemList* lists[] = {panel.addListBox("listbox", 0, 0, 100, three, 0, ""),
                          panel.addRadioButton("radiobutton", 0, 100, 100, three, 0, "")};
  struct Case {
    int index, selected;
  } cases[] = {{-3, 0}, {99, 2}, {1, 1}, {3, 2}};
  for (GUIItemList* list : lists) {
    for (const Case& c : cases) {
      list->select(c.index);
      EXPECT_EQ(list->selected, c.selected) << list->name << " " << c.index;
    }
    // The last case leaves index 2 selected, whose value is 12.
    EXPECT_EQ(list->selectedValue(), 12);
    list->selectNext();
    EXPECT_EQ(list->selected, 0) << "wraps after the last";
  }
  // A list with no items but a title still has height 0. Selecting, stepping and reading its value
  // all stay at 0.
  GUIListBox* empty = panel.addListBox("listbox_empty", 0, 200, 100, "title");
  empty->select(5);
  EXPECT_EQ(empty->selected, 0);
  empty->selectNext();
  EXPECT_EQ(empty->selectedValue(), 0);
  EXPECT_EQ(empty->height, 0);
}

TEST_F(GuiWidgets, ItemListsFitTheirWidestTextAndOneRowEach) {
  GUIListBox* list = panel.addListBox("listbox", 0, 0, 300, kSplineTypes, 0, "spline type");
  const int widest = static_cast<int>(painter.textWidth("spline type"));  // wider than every item
  // The list's width is its widest text, here the title, plus 8. Its height is one title row plus
  // one row per item.
  EXPECT_EQ(list->width, widest + 8);
  EXPECT_EQ(list->height, rowHeight(1) + rowHeight(4));

  GUIRadioButton* radio = panel.addRadioButton("radiobutton", 0, 0, 300, kSplineTypes, 0, "");
  // Without a title the radio button fits its widest item, "Cardinal", plus two line heights minus
  // 4.
  EXPECT_EQ(radio->width, static_cast<int>(painter.textWidth("Cardinal")) + 2 * lineHeight() - 4);
  EXPECT_EQ(radio->height, rowHeight(4));
  radio->addItem("Hermite", 5);
  // Adding an item grows the height by one row.
  EXPECT_EQ(radio->height, rowHeight(5));
}

TEST_F(GuiWidgets, AClickSelectsTheRowUnderTheMouseBelowTheTitle) {
  GUIRadioButton* radio = panel.addRadioButton("radiobutton", 10, 10, 100, kSplineTypes, 0, "edit mode");
  struct Case {
    int dy, selected;
  } cases[] = {{rowHeight(1) + rowHeight(2) + 1, 2}, {rowHeight(1) + 1, 0}, {rowHeight(5) - 1, 3}, {3, 0}};
  for (const Case& c : cases) {
    moveTo(radio->x + 5, radio->y + c.dy);
    radio->onLeftPressed();
    EXPECT_EQ(radio->selected, c.selected) << c.dy;
  }
}

TEST_F(GuiWidgets, SliderClampsItsValueAndDrawsTheHandleAtThatPlace) {
  GUISlider* slider = panel.addSlider("slider", 0, 0, 140, 0.0f, 10.0f, 12.0f, "scale");
  // The start value 12 lies above the range 0..10, so it is clamped to 10, and the fraction
  // becomes 1.
  EXPECT_FLOAT_EQ(slider->getValue(), 10.0f);
  EXPECT_FLOAT_EQ(slider->fraction, 1.0f);
  slider->draw();
  // The handle is the last line: a vertical ink line at the right edge.
  const auto handle = painter.shapesOf(GuiShape::Lines).back().vertices;
  // At fraction 1 the handle is a vertical line at the slider's right edge, spanning its full
  // height.
  EXPECT_FLOAT_EQ(handle[0].x, static_cast<float>(slider->x + slider->width));
  EXPECT_FLOAT_EQ(handle[1].x, handle[0].x);
  EXPECT_FLOAT_EQ(handle[0].y, static_cast<float>(slider->y));
  EXPECT_FLOAT_EQ(handle[1].y, static_cast<float>(slider->y + slider->height));

  slider->setValue(-4.0f);
  EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
  slider->setValue(2.5f);
  // 2.5 in 0..10 gives a fraction of 0.25.
  EXPECT_FLOAT_EQ(slider->fraction, 0.25f);

  // Pressing and dragging set the value from the mouse's place.
  moveTo(slider->x + 139, slider->y + 2);
  slider->onLeftPressed();
  // Pressing on the last pixel column (x+139 of a 140-wide slider) gives exactly the maximum, and
  // dragging to the left edge gives exactly the minimum.
  EXPECT_FLOAT_EQ(slider->getValue(), 10.0f);
  moveTo(slider->x, slider->y + 2);
  slider->onLeftHeld();
  EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
}

TEST_F(GuiWidgets, ASliderWithoutARangeKeepsANumberForItsHandle) {
  GUISlider* slider = panel.addSlider("slider", 0, 0, 1, 3.0f, 3.0f, 5.0f, "flat");
  EXPECT_FLOAT_EQ(slider->getValue(), 3.0f);
  // With minimum equal to maximum the start value 5 clamps to 3. The fraction stays 0, a real
  // number, and a press leaves the value unchanged.
  EXPECT_FLOAT_EQ(slider->fraction, 0.0f);
  moveTo(slider->x, slider->y);
  slider->onLeftPressed();
  EXPECT_FLOAT_EQ(slider->getValue(), 3.0f);
}

TEST_F(GuiWidgets, TextFieldEditing) {
  struct Case {
    const char* name;
    const char* text;
    int cursor;
    bool wrap;
    bool shift;
    int key;
    const char* expectText;
    int expectCursor;
  } cases[] = {
      {"backspace at 0 removes nothing", "abc", 0, false, false, vk::Backspace, "abc", 0},
      {"backspace removes before the cursor", "abc", 2, false, false, vk::Backspace, "ac", 1},
      {"backspace does nothing when wrapping", "abc", 2, true, false, vk::Backspace, "abc", 2},
      {"delete at the end removes nothing", "abc", 3, false, false, vk::Delete, "abc", 3},
      {"delete removes at the cursor", "abc", 1, false, false, vk::Delete, "ac", 1},
      {"left stops at 0", "abc", 0, false, false, vk::Left, "abc", 0},
      {"left", "abc", 2, false, false, vk::Left, "abc", 1},
      {"right stops at the end", "abc", 3, false, false, vk::Right, "abc", 3},
      {"right", "abc", 1, false, false, vk::Right, "abc", 2},
      {"right does nothing when wrapping", "abc", 1, true, false, vk::Right, "abc", 1},
      {"home is ignored", "abc", 1, false, false, vk::Home, "abc", 1},
      {"insert is ignored", "abc", 1, false, false, vk::Insert, "abc", 1},
      {"a letter without shift is lower case", "abc", 1, false, false, 'A', "aabc", 2},
      {"a letter with shift is upper case", "abc", 3, false, true, 'A', "abcA", 4},
      {"a digit with shift stays a digit", "", 0, false, true, '5', "5", 1},
      {"space", "ab", 1, false, false, vk::Space, "a b", 2},
  };
  for (const Case& c : cases) {
    // A fresh field for each case, so no text, cursor or mode carries over from the previous one.
    GUITextField field;
    field.setWrap(c.wrap);
    field.setWidth(400);
    field.setText(c.text);
    // The cursor is set after setText because setText moves the cursor back inside the text.
    field.cursor = c.cursor;
    field.setEditable(true);
    // Held keys are cleared before each case so a Shift from an earlier case does not leak into
    // this one.
    fake.held.clear();
    if (c.shift) fake.held.insert(vk::Shift);
    field.onKey(c.key);
    EXPECT_EQ(field.getText(), c.expectText) << c.name;
    EXPECT_EQ(field.cursor, c.expectCursor) << c.name;
  }
}

TEST_F(GuiWidgets, TextFieldLogsEveryKeyAndTheTextBeforeABackspace) {
  GUITextField* field = panel.addTextField("textfield", 0, 0, "ab");
  field->setEditable(true);
  field->cursor = 2;
  // The log is cleared first so the searches see only what this one key logged, not the field's
  // creation.
  log.str("");
  field->onKey(vk::Backspace);
  const std::string text = log.str();
  // The backspace logs its key code (8) first, then each character of the text as it was before
  // the deletion, in order.
  const size_t key = text.find("textfield keypress = 8\n");
  const size_t first = text.find("string[0] = a\n");
  const size_t second = text.find("string[1] = b\n");
  ASSERT_NE(key, std::string::npos) << text;
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(key, first);
  EXPECT_LT(first, second);
}

TEST_F(GuiWidgets, ReturnEndsTheFocus) {
  GUITextField* field = panel.addTextField("textfield", 0, 0, "ab");
  field->setEditable(true);
  moveTo(field->x + 1, field->y + 1);
  field->onLeftPressed();
  EXPECT_TRUE(field->hasFocus());
  // Return drops the focus that the click gave and leaves the text as it was.
  field->onKey(vk::Return);
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(field->getText(), "ab");
}

TEST_F(GuiWidgets, ANonEditableFieldIgnoresKeysButStillWidensToItsText) {
  // A field created with a fixed size of 10 by 15 and not made editable.
  GUITextField* field = panel.addTextField("textfield", 0, 0, 10, 15, "");
  field->setWrap(true);
  field->setText("wrapped words");
  // Setting the text of a wrapped field does not widen it.
  ASSERT_EQ(field->width, 10);
  log.str("");
  field->onKey('Q');
  // A key on this non-editable field logs nothing. Afterwards getText returns "wrapped " and the
  // width fits that text plus 10.
  EXPECT_EQ(field->getText(), "wrapped ");
  EXPECT_EQ(field->width, static_cast<int>(painter.textWidth("wrapped ")) + 10);
  EXPECT_EQ(log.str(), "");
  const int widened = field->width;
  field->onKey('Q');
  // A second key leaves the width where the first one put it.
  EXPECT_EQ(field->width, widened);
}

TEST_F(GuiWidgets, SetTextWidensAnUnwrappedFieldAndKeepsTheCursorInsideTheText) {
  GUITextField* field = panel.addTextField("textfield", 0, 0, "long text here");
  const int wide = field->width;
  field->cursor = 12;
  field->setText("short");
  // A cursor at 12 is pulled back to 5, the length of "short".
  EXPECT_EQ(field->cursor, 5);
  EXPECT_EQ(field->width, wide) << "a field never shrinks";
  field->setText("a much longer text than before");
  EXPECT_EQ(field->width, static_cast<int>(painter.textWidth("a much longer text than before")) + 10);
}

// Words fill each line as long as they fit, and each word carries a trailing space. A word wider
// than the field gets a line of its own, runs of spaces collapse, and the width stays as set. At 6
// pixels a letter, "aa bb " is 36 px and fits in 40, but "aa bb cc " would be 54 px.
TEST_F(GuiWidgets, WrappedTextIsLaidOutGreedilyAndAWordWiderThanTheFieldGetsItsOwnLine) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab", 40, {"ab"}},
      {"aa bb cc dd", 40, {"aa bb ", "cc dd "}},
      {"extraordinarily b", 40, {"extraordinarily ", "b "}},
      {"a extraordinarily b", 40, {"a ", "extraordinarily ", "b "}},
      {"aa  bb", 10, {"aa ", "bb "}},
  };
  for (const Case& c : cases) {
    GUITextField field;
    field.setWrap(true);
    field.setWidth(c.width);
    field.setText(c.text);
    EXPECT_EQ(field.lines, c.lines) << c.text;
    EXPECT_EQ(field.width, c.width) << c.text;
  }
}

TEST_F(GuiWidgets, AClickPlacesTheCursorButNeverPastTheLastCharacter) {
  GUITextField* field = panel.addTextField("textfield", 0, 0, "abcd");  // 6 pixels a letter
  struct Case {
    int dx, cursor;
  } cases[] = {{0, 1}, {7, 2}, {12, 3}, {100, 3}};
  for (const Case& c : cases) {
    // Focus is cleared before each press so every click is a fresh focusing click.
    field->focused = false;
    moveTo(field->x + c.dx, field->y + 1);
    field->onLeftPressed();
    EXPECT_TRUE(field->focused);
    EXPECT_EQ(field->cursor, c.cursor) << c.dx;
  }
}

TEST_F(GuiWidgets, FocusAtEndOfAnEmptyFieldLeavesACursorThatCanType) {
  GUITextField* field = panel.addTextField("textfield", 0, 0, "");
  field->setEditable(true);
  field->focusAtEnd();
  EXPECT_EQ(field->cursor, 0);
  field->onKey('K');
  EXPECT_EQ(field->getText(), "k");
  field->setText("abc");
  field->focusAtEnd();
  // In "abc" focusAtEnd puts the cursor on the last character, index 2. An empty field gets 0 and
  // still accepts typing, lower case without Shift.
  EXPECT_EQ(field->cursor, 2);
}

TEST_F(GuiWidgets, CheckboxTogglesOnPressButNotWhenDisabled) {
  GUICheckbox* box = panel.addCheckbox("checkbox", 10, 10, "show points");
  click(box->x + 1, box->y + 1, [&] { panel.update(); });
  // The box starts ticked, so one click untickes it. toggle() returns the new state.
  EXPECT_FALSE(box->isTicked());
  EXPECT_TRUE(box->toggle());
  box->enabled = false;
  // A disabled box ignores the click.
  click(box->x + 1, box->y + 1, [&] { panel.update(); });
  EXPECT_TRUE(box->isTicked());
}

TEST_F(GuiWidgets, ButtonsShowHoverAndDisabledColours) {
  GUIButton* button = panel.addButton("button", 10, 10, "go", 50);
  struct Case {
    bool enabled;
    bool over;
    demomath::Color4 fill;
    demomath::Color4 ink;
  } cases[] = {
      {true, false, colors().widgetFill, colors().ink},
      {true, true, colors().widgetHover, colors().ink},
      {false, true, colors().widgetDisabled, colors().inkDisabled},
  };
  for (const Case& c : cases) {
    button->enabled = c.enabled;
    // The button sits at 110,60 in the window, so the mouse at 0,0 is outside it.
    moveTo(c.over ? button->x + 1 : 0, c.over ? button->y + 1 : 0);
    // Clearing the painter makes the counts below cover only this one draw.
    painter.clear();
    button->draw();
    ASSERT_EQ(painter.shapesOf(GuiShape::Quads).size(), 1u);
    EXPECT_EQ(painter.shapesOf(GuiShape::Quads)[0].vertices[0].color, c.fill);
    EXPECT_EQ(painter.shapesOf(GuiShape::LineLoop)[0].vertices[0].color, c.ink);
    ASSERT_EQ(painter.texts.size(), 1u);
    EXPECT_EQ(painter.texts[0].color, c.ink);
    EXPECT_EQ(painter.texts[0].flags, 96);
    // The label's x is the button's x plus 25, half of its width of 50.
    EXPECT_FLOAT_EQ(painter.texts[0].x, static_cast<float>(button->x + 25));
  }
}

}  // namespace
