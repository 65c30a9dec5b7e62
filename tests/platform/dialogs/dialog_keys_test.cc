// The dialog keyboard interface with keys a person presses (through the
// screen): Tab and Shift+Tab among tab stops, the arrows within a group,
// Enter and Esc, mnemonics with and without Alt, and the keys a control
// keeps for itself.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DialogItem kItems[] = {
    {"STATIC", "&Name:", -1, SS_LEFT | kVisible, 4, 6, 30, 8},
    {"EDIT", "", 101, WS_BORDER | WS_TABSTOP | kVisible, 36, 4, 60, 12},
    {"BUTTON", "&Colour", -1, BS_GROUPBOX | kVisible, 4, 20, 70, 46},
    {"BUTTON", "&Red", 201, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kVisible, 8, 30, 50, 10},
    {"BUTTON", "&Green", 202, BS_AUTORADIOBUTTON | kVisible, 8, 40, 50, 10},
    {"BUTTON", "Bl&ue", 203, BS_AUTORADIOBUTTON | kVisible, 8, 50, 50, 10},
    {"BUTTON", "&Italic", 301, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | kVisible, 80, 30, 50, 10},
    {"BUTTON", "Disabled", 401, WS_TABSTOP | WS_DISABLED | kVisible, 80, 44, 40, 14},
    {"BUTTON", "Hidden", 402, WS_TABSTOP, 80, 60, 40, 14},
    {"STATIC", "no tab stop", -1, SS_LEFT | kVisible, 80, 76, 40, 8},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | kVisible, 130, 4, 40, 14},
    {"BUTTON", "&Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | kVisible, 130, 22, 40, 14},
    {"EDIT", "", 501,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_TABSTOP | kVisible, 4, 70, 70,
     20},
};
constexpr DialogTemplate kKeys = {WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE,
                                  10,
                                  10,
                                  180,
                                  96,
                                  "Keys",
                                  "Helv",
                                  8,
                                  kItems,
                                  std::size(kItems)};

class DialogKeysTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Recording() = RecordingOptions{};
    dialog_ = CreateDialogIndirect(TestInstance(), &kKeys, nullptr, &RecordingDialogProc);
    ASSERT_TRUE(dialog_);
    PumpDialog(dialog_);
    TakeDialogEvents();
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    Recording() = RecordingOptions{};
    ScreenTest::TearDown();
  }
  void Focus(int id) {
    SetFocus(GetDlgItem(dialog_, id));
    PumpDialog(dialog_);
  }
  void Press(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    DialogKey(dialog_, qt_key, modifiers);
  }
  UINT Checked(int id) { return IsDlgButtonChecked(dialog_, id); }

  HWND dialog_;
};

// Tab skips what is disabled, hidden or no tab stop, and wraps; Shift+Tab
// goes back the same way.
TEST_F(DialogKeysTest, TabAndShiftTabFollowTheTabStopsInTemplateOrder) {
  ASSERT_EQ(FocusId(), 101);  // WM_INITDIALOG answered TRUE.
  std::vector<int> forward;
  for (int i = 0; i < 6; ++i) {
    Press(Qt::Key_Tab);
    forward.push_back(FocusId());
  }
  EXPECT_EQ(forward, (std::vector<int>{201, 301, IDOK, IDCANCEL, 501, 101}));
  std::vector<int> backward;
  for (int i = 0; i < 3; ++i) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    backward.push_back(FocusId());
  }
  EXPECT_EQ(backward, (std::vector<int>{501, IDCANCEL, IDOK}));
  EXPECT_TRUE(TakeDialogEvents().empty());  // Moving the focus commands nothing.
}

TEST_F(DialogKeysTest, TabIntoARadioGroupLandsOnItsCheckedButton) {
  CheckRadioButton(dialog_, 201, 203, 203);
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusId(), 203);
}

// The arrows stay inside the WS_GROUP group, wrap, and check the automatic
// radio button they reach (which tells the dialog it was clicked).
TEST_F(DialogKeysTest, ArrowsMoveWithinTheGroupAndCheckTheRadioButtonsTheyReach) {
  Focus(201);
  struct Step {
    int key;
    int focus;
  };
  const Step kSteps[] = {
      {Qt::Key_Down, 202}, {Qt::Key_Right, 203}, {Qt::Key_Down, 201}, {Qt::Key_Up, 203}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.focus);
    Press(s.key);
    EXPECT_EQ(FocusId(), s.focus);
    for (int id : {201, 202, 203})
      EXPECT_EQ(Checked(id), id == s.focus ? BST_CHECKED : 0u) << id;
  }
  EXPECT_EQ(TakeDialogEvents(),
            (Lines{"WM_COMMAND 202 BN_CLICKED ctl", "WM_COMMAND 203 BN_CLICKED ctl",
                   "WM_COMMAND 201 BN_CLICKED ctl", "WM_COMMAND 203 BN_CLICKED ctl"}));
}

// Enter presses the focused push button, else the default button; Esc is
// IDCANCEL wherever the focus is.
TEST_F(DialogKeysTest, EnterPressesTheFocusedOrDefaultButtonAndEscCancels) {
  struct Case {
    const char* what;
    int focus;
    int key;
    const char* command;
  };
  const Case kCases[] = {
      {"Enter in an edit", 101, Qt::Key_Return, "WM_COMMAND 1 BN_CLICKED ctl"},
      {"Enter on a check box", 301, Qt::Key_Return, "WM_COMMAND 1 BN_CLICKED ctl"},
      {"Enter on Cancel", IDCANCEL, Qt::Key_Return, "WM_COMMAND 2 BN_CLICKED ctl"},
      {"Esc in an edit", 101, Qt::Key_Escape, "WM_COMMAND 2 BN_CLICKED ctl"},
      {"Esc on OK", IDOK, Qt::Key_Escape, "WM_COMMAND 2 BN_CLICKED ctl"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Focus(c.focus);
    Press(c.key);
    EXPECT_EQ(TakeDialogEvents(), (Lines{c.command}));
  }
}

TEST_F(DialogKeysTest, ANewDefaultButtonTakesEnterAndTheDefaultLook) {
  SendMessage(dialog_, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessage(dialog_, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
  EXPECT_EQ(GetWindowLong(GetDlgItem(dialog_, IDCANCEL), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLong(GetDlgItem(dialog_, IDOK), GWL_STYLE) & 0xF, BS_PUSHBUTTON);
  Focus(101);
  Press(Qt::Key_Return);
  EXPECT_EQ(TakeDialogEvents(), (Lines{"WM_COMMAND 2 BN_CLICKED ctl"}));
}

// A disabled default button only beeps.
TEST_F(DialogKeysTest, EnterOnADisabledDefaultButtonBeeps) {
  std::vector<UINT> beeps;
  SetBeepHook([&](UINT type) { beeps.push_back(type); });
  EnableWindow(GetDlgItem(dialog_, IDOK), FALSE);
  Focus(101);
  Press(Qt::Key_Return);
  SetBeepHook({});
  EXPECT_TRUE(TakeDialogEvents().empty());
  EXPECT_EQ(beeps, std::vector<UINT>{0});
}

// Keys a control asks for stay with it: letters in an edit, Enter in an
// ES_WANTRETURN edit.
TEST_F(DialogKeysTest, AControlKeepsTheKeysItAsksFor) {
  Focus(101);
  DialogType(dialog_, "ic");  // Mnemonics of Italic and Cancel, typed as text.
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 101)), "ic");
  EXPECT_EQ(Checked(301), 0u);
  Focus(501);
  DialogType(dialog_, "a");
  Press(Qt::Key_Return);
  DialogType(dialog_, "b");
  EXPECT_EQ(TextOf(GetDlgItem(dialog_, 501)), "a\r\nb");
  EXPECT_TRUE(TakeDialogEvents().empty());
}

// Alt+letter works from anywhere; a plain letter only where the focused
// control takes no characters. A button is pressed; a label or a group box
// hands the focus to the tab stop after it.
TEST_F(DialogKeysTest, MnemonicsPressButtonsAndLabelsLeadToTheirControls) {
  struct Case {
    const char* what;
    int focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    int focus_after;
    UINT italic;
    Lines commands;
  };
  const Case kCases[] = {
      {"Alt+I in the edit",
       101,
       Qt::Key_I,
       Qt::AltModifier,
       301,
       BST_CHECKED,
       {"WM_COMMAND 301 BN_CLICKED ctl"}},
      {"I on the OK button",
       IDOK,
       Qt::Key_I,
       Qt::NoModifier,
       301,
       BST_UNCHECKED,
       {"WM_COMMAND 301 BN_CLICKED ctl"}},
      {"Alt+N: the label", 501, Qt::Key_N, Qt::AltModifier, 101, BST_UNCHECKED, {}},
      {"Alt+C: the group box", 101, Qt::Key_C, Qt::AltModifier, 201, BST_UNCHECKED, {}},
      {"Alt+U: a radio button",
       101,
       Qt::Key_U,
       Qt::AltModifier,
       203,
       BST_UNCHECKED,
       {"WM_COMMAND 203 BN_CLICKED ctl"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Focus(c.focus);
    Press(c.key, c.modifiers);
    EXPECT_EQ(FocusId(), c.focus_after);
    EXPECT_EQ(Checked(301), c.italic);
    EXPECT_EQ(TakeDialogEvents(), c.commands);
  }
}

// A letter no caption underlines goes where it would go without a dialog.
TEST_F(DialogKeysTest, AnUnknownMnemonicChangesNothing) {
  Focus(IDOK);
  std::vector<UINT> beeps;
  SetBeepHook([&](UINT type) { beeps.push_back(type); });
  Press(Qt::Key_Z, Qt::AltModifier);
  SetBeepHook({});
  EXPECT_EQ(FocusId(), IDOK);
  EXPECT_TRUE(TakeDialogEvents().empty());
  EXPECT_EQ(beeps, std::vector<UINT>{0});  // The window's Alt+letter: no menu, a beep.
}

// Without a default button Enter is IDOK all the same, with no control in
// lParam when the dialog has none of that id.
TEST_F(DialogKeysTest, WithoutADefaultButtonEnterSendsIdokAnyway) {
  const DialogItem items[] = {
      {"EDIT", "", 103, WS_BORDER | WS_TABSTOP | kVisible, 4, 4, 60, 12},
      {"BUTTON", "&Cancel", 101, WS_TABSTOP | kVisible, 70, 4, 40, 14},
  };
  const DialogTemplate t = {WS_POPUP | WS_VISIBLE, 0, 0, 120, 30, nullptr, "Helv", 8, items, 2};
  const HWND search = CreateDialogIndirect(TestInstance(), &t, nullptr, &RecordingDialogProc);
  ASSERT_TRUE(search);
  TakeDialogEvents();
  EXPECT_EQ(SendMessage(search, DM_GETDEFID, 0, 0), 0);
  SetFocus(GetDlgItem(search, 103));
  DialogKey(search, Qt::Key_Return);
  DialogKey(search, Qt::Key_Escape);
  EXPECT_EQ(TakeDialogEvents(), (Lines{"WM_COMMAND 1 BN_CLICKED 0", "WM_COMMAND 2 BN_CLICKED 0"}));
  DestroyWindow(search);
}

// The modal loop runs the same interface: Esc ends a dialog whose procedure
// ends on commands.
TEST_F(DialogKeysTest, TheModalLoopRunsTheKeyboardInterface) {
  Recording().end_on_command = true;
  IdleOwner owner;
  owner.Steps({[](HWND) { InjectKey(Qt::Key_Tab); },
               [](HWND) {
                 EXPECT_EQ(FocusId(), 201);
                 InjectKey(Qt::Key_Escape);
               }});
  DialogTemplate t = kKeys;
  t.style &= ~WS_VISIBLE;
  EXPECT_EQ(DialogBoxIndirect(TestInstance(), &t, owner.hwnd(), &RecordingDialogProc), IDCANCEL);
}

TEST_F(DialogKeysTest, TabAndGroupItemsAnswerForEdgesAndStrangers) {
  const HWND edit = GetDlgItem(dialog_, 101);
  EXPECT_TRUE(GetNextDlgTabItem(dialog_, nullptr, FALSE) == edit);
  EXPECT_TRUE(GetNextDlgTabItem(dialog_, nullptr, TRUE) == GetDlgItem(dialog_, 501));
  EXPECT_TRUE(GetNextDlgGroupItem(dialog_, GetDlgItem(dialog_, 203), FALSE) ==
              GetDlgItem(dialog_, 201));
  EXPECT_TRUE(GetNextDlgGroupItem(dialog_, GetDlgItem(dialog_, 201), TRUE) ==
              GetDlgItem(dialog_, 203));
  // The disabled and the hidden member of 301's group are passed over.
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dialog_, GetDlgItem(dialog_, 301), FALSE)), 0xFFFF);
  EXPECT_FALSE(GetNextDlgTabItem(nullptr, edit, FALSE));
}

}  // namespace
}  // namespace plat::test
