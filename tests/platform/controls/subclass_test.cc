// Subclassing a control: with SetWindowLong(GWL_WNDPROC) a procedure of the
// program's sees every message before the control does, keys from the
// screen included, and may swallow or change them; CallWindowProc with the
// previous procedure lets the control act.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

struct Subclass {
  static inline LONG previous = 0;
  static inline Lines seen;
  static inline bool swallow_x = false;

  static std::string Name(UINT message) {
    switch (message) {
      case WM_KEYDOWN: return "WM_KEYDOWN";
      case WM_KEYUP: return "WM_KEYUP";
      case WM_CHAR: return "WM_CHAR";
      case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
      case WM_SYSKEYUP: return "WM_SYSKEYUP";
      case WM_SYSCHAR: return "WM_SYSCHAR";
    }
    return "";
  }

  // Writes down the keys it sees, with the control's text at that moment;
  // swallows a typed 'x' when asked; upper-cases what it passes on of
  // WM_SYSCHAR, as the desk's Alt tables read it.
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const std::string name = Name(message);
    if (!name.empty()) {
      const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
                       message == WM_SYSKEYUP;
      seen.push_back(name + " " +
                     (key ? std::to_string(wparam) : std::string(1, static_cast<char>(wparam))) +
                     " [" + TextOf(hwnd) + "]");
    }
    if (message == WM_CHAR && wparam == 'x' && swallow_x) return 0;
    if (message == WM_SYSCHAR) {
      wparam = static_cast<WPARAM>(std::toupper(static_cast<int>(wparam)));
    }
    return CallWindowProc(previous, hwnd, message, wparam, lparam);
  }

  static void Install(HWND control) {
    seen.clear();
    swallow_x = false;
    previous = SetWindowLong(control, GWL_WNDPROC, MakeProcToken(&Proc));
  }
};

using SubclassTest = ParentTest<NoScreenTest>;

TEST_F(SubclassTest, TheSubclassSeesCharactersBeforeTheEditAndMaySwallowThem) {
  const HWND edit = parent().Child("EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, 24);
  Subclass::Install(edit);
  ASSERT_NE(Subclass::previous, 0);
  Subclass::swallow_x = true;
  SendChars(edit, "axb");
  EXPECT_EQ(TextOf(edit), "ab");
  EXPECT_EQ(Subclass::seen, (Lines{"WM_CHAR a []", "WM_CHAR x [a]", "WM_CHAR b [a]"}));
  // Taken out again, the edit has its own procedure back.
  SetWindowLong(edit, GWL_WNDPROC, Subclass::previous);
  SendChars(edit, "x");
  EXPECT_EQ(TextOf(edit), "abx");
}

using SubclassScreenTest = ParentTest<ScreenTest>;

// Keys from the screen come through the queue and the subclass first: the
// key-down, the character TranslateMessage makes of it, the key-up.
TEST_F(SubclassScreenTest, TypedKeysPassTheSubclassFirst) {
  const HWND edit = parent().Child("EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, 24);
  Subclass::Install(edit);
  SetFocus(edit);
  Type("a");
  EXPECT_EQ(TextOf(edit), "a");
  EXPECT_EQ(Subclass::seen, (Lines{"WM_KEYDOWN 65 []", "WM_CHAR a []", "WM_KEYUP 65 [a]"}));
  Subclass::swallow_x = true;
  Type("x");
  EXPECT_EQ(TextOf(edit), "a");
}

// Alt+Q: the subclass sees WM_SYSKEYDOWN and the lower-case WM_SYSCHAR before
// the edit, which types nothing; passed on, the keyboard-menu default of a
// window without a menu only beeps.
TEST_F(SubclassScreenTest, AltLetterReachesTheSubclassAsSysChar) {
  int beeps = 0;
  SetBeepHook([&beeps](UINT) { ++beeps; });
  const HWND edit = parent().Child("EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, 24);
  const HWND button = parent().Child("BUTTON", "&Equipment", WS_VISIBLE, 10, 40, 100, 24, 46);
  Subclass::Install(edit);
  SetFocus(edit);
  Subclass::seen.clear();
  Key(Qt::Key_Q, Qt::AltModifier);
  const Lines seen = Subclass::seen;
  ASSERT_GE(seen.size(), 2u);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "WM_SYSKEYDOWN 81 []"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "WM_SYSCHAR q []"), seen.end());
  EXPECT_EQ(TextOf(edit), "");
  EXPECT_EQ(beeps, 1);
  // A button subclassed the same way hears Alt+letters while it has the focus.
  SetWindowLong(edit, GWL_WNDPROC, Subclass::previous);
  Subclass::Install(button);
  SetFocus(button);
  Subclass::seen.clear();
  Key(Qt::Key_E, Qt::AltModifier);
  const Lines on_button = Subclass::seen;
  EXPECT_NE(std::find(on_button.begin(), on_button.end(), "WM_SYSCHAR e [&Equipment]"),
            on_button.end());
  SetBeepHook({});
}

}  // namespace
}  // namespace plat::test
