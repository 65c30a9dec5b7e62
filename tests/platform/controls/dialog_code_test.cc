// What each control answers to WM_GETDLGCODE, which the dialog manager reads
// to decide who gets Tab, Enter, Esc and the arrows; and the standard
// classes, there for every program from the start.
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using DialogCodeTest = ParentTest<NoScreenTest>;

// Each row makes one control with its style and compares the whole answer, so a flag too many
// fails as surely as one too few. The zero lParam means no particular key is being asked about;
// the multi-line edit then includes DLGC_WANTALLKEYS, which the next test shows depends on the key
// once a message is passed.
TEST_F(DialogCodeTest, EachControlSaysWhatKeysItWants) {
  struct Case {
    const char* what;
    const char* cls;
    DWORD style;
    LRESULT code;
  };
  const Case kCases[] = {
      {"edit", "EDIT", 0, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS},
      {"multi-line edit", "EDIT", ES_MULTILINE,
       DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS},
      {"list box", "LISTBOX", 0, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"combo box", "COMBOBOX", CBS_DROPDOWNLIST, DLGC_WANTARROWS | DLGC_WANTCHARS},
      {"push button", "BUTTON", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"default push button", "BUTTON", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"radio button", "BUTTON", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"check box", "BUTTON", BS_AUTOCHECKBOX, DLGC_BUTTON},
      {"group box", "BUTTON", BS_GROUPBOX, DLGC_STATIC},
      {"static", "STATIC", SS_LEFT, DLGC_STATIC},
      {"scroll bar", "SCROLLBAR", SBS_VERT, DLGC_WANTARROWS},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND control = parent().Child(c.cls, "", WS_VISIBLE | c.style, 0, 0, 50, 50, 3);
    ASSERT_TRUE(control);
    EXPECT_EQ(SendMessage(control, WM_GETDLGCODE, 0, 0), c.code);
    // Every row reuses the same parent, place and id 3, so the control goes before the next one is
    // made.
    DestroyWindow(control);
  }
}

// A multi-line edit gives Enter (unless ES_WANTRETURN), Esc and a plain Tab
// back to the dialog.
TEST_F(DialogCodeTest, MultiLineEditLeavesSomeKeysToTheDialog) {
  struct Case {
    const char* what;
    DWORD style;
    WPARAM key;
    bool wants_all;
  };
  const Case kCases[] = {
      {"Enter", 0, VK_RETURN, false},
      {"Enter with ES_WANTRETURN", ES_WANTRETURN, VK_RETURN, true},
      {"Esc", ES_WANTRETURN, VK_ESCAPE, false},
      {"Tab", 0, VK_TAB, false},
      {"a letter", 0, 'A', true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND edit =
        parent().Child("EDIT", "", WS_VISIBLE | ES_MULTILINE | c.style, 0, 0, 50, 50, 3);
    // Only the fields set below have defined values; a row whose answer hangs on another, such as
    // lParam, must fill it here too.
    MSG msg;
    msg.hwnd = edit;
    msg.message = WM_KEYDOWN;
    msg.wParam = c.key;
    const LRESULT code = SendMessage(edit, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&msg));
    // Only this bit is compared, since the edit's other flags may be set as well. For Esc the bit
    // must be clear even with ES_WANTRETURN, which wins back Enter alone.
    EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.wants_all);
    DestroyWindow(edit);
  }
}

TEST_F(DialogCodeTest, StandardClassesAreThereInAnyLetterCase) {
  for (const char* name : {"button", "Edit", "LISTBOX", "ComboBox", "static", "ScrollBar"}) {
    SCOPED_TRACE(name);
    WNDCLASS info;
    // A failed lookup ends the test here, because info would hold nothing to check.
    ASSERT_TRUE(GetClassInfo(nullptr, name, &info));
    EXPECT_NE(info.style & CS_GLOBALCLASS, 0u);
    EXPECT_FALSE(UnregisterClass(name, nullptr));  // The layer's, for good.
  }
  // This lookup comes after the loop tried to unregister "Edit", so it also relies on that
  // refusal. The cursors are compared as handles, so LoadCursor must give the same one for
  // IDC_IBEAM each time.
  WNDCLASS edit;
  GetClassInfo(nullptr, "EDIT", &edit);
  EXPECT_EQ(edit.hCursor, LoadCursor(nullptr, IDC_IBEAM));
}

}  // namespace
}  // namespace plat::test
