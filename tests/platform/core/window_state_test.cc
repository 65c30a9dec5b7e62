// What a window keeps: extra window bytes and the negative offsets, the
// procedure chain through tokens, the text through the text messages, and
// the visible, enabled, position and size state with the messages that
// report each change.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "tests/platform/core/core_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

// Each test gets a freshly registered "CoreState" class, because gtest builds a new fixture object
// per test. RecordingProc appends the messages it records to Log(), so a test that compares the
// log clears it first to drop what window creation wrote.
class WindowStateTest : public CoreTest {
 protected:
  // The 6 is the number of extra bytes per window. A word therefore fits at offsets 0 to 4 and a
  // long at 0 to 2, which are the limits the first test probes.
  ScopedClass cls_{"CoreState", &RecordingProc, 6};
};

TEST_F(WindowStateTest, ExtraBytesAreZeroFilledLittleEndianAndBounded) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "W");
  for (const int offset : {0, 2, 4})
    EXPECT_EQ(GetWindowWord(hwnd, offset), 0) << offset;
  EXPECT_EQ(GetWindowLong(hwnd, 2), 0);

  EXPECT_EQ(SetWindowLong(hwnd, 0, 0x11223344), 0);
  // The long is stored low byte first as 44 33 22 11, so the word at 0 is 0x3344 and the unaligned
  // word at 1 takes 33 22 and reads 0x2233.
  EXPECT_EQ(GetWindowWord(hwnd, 0), 0x3344);
  EXPECT_EQ(GetWindowWord(hwnd, 2), 0x1122);
  EXPECT_EQ(GetWindowWord(hwnd, 1), 0x2233);  // Any byte offset, as on the original.
  EXPECT_EQ(SetWindowWord(hwnd, 4, 0xABCD), 0);
  EXPECT_EQ(SetWindowWord(hwnd, 4, 0x0102), 0xABCD);  // Returns what was there.
  // Bytes 2 to 5 now hold 22 11 02 01: the upper half of the first long followed by the word just
  // written at 4.
  EXPECT_EQ(GetWindowLong(hwnd, 2), 0x01021122);

  struct Outside {
    const char* what;
    int offset;
  };
  // Offset 5 is itself inside the six bytes, but a word there would need byte 6 as well. The bound
  // has to count the width of the access, not just its start.
  const Outside kOutside[] = {
      {"past the end", 5}, {"far past the end", 1000}, {"unknown negative", -2}};
  for (const Outside& o : kOutside) {
    SCOPED_TRACE(o.what);
    EXPECT_EQ(SetWindowWord(hwnd, o.offset, 0xFFFF), 0);
    // A zero return could also mean that the old value was zero, so it does not prove a refusal.
    // The reads that follow, and those of the valid bytes after the loop, do.
    EXPECT_EQ(SetWindowLong(hwnd, o.offset, -1), 0);
    EXPECT_EQ(GetWindowWord(hwnd, o.offset), 0);
    EXPECT_EQ(GetWindowLong(hwnd, o.offset), 0);
  }
  // A long from byte 3 would end past the sixth byte; a word there fits.
  EXPECT_EQ(SetWindowLong(hwnd, 3, -1), 0);
  EXPECT_EQ(GetWindowLong(hwnd, 3), 0);
  // Byte 3 is 0x11 from the long and byte 4 is 0x02 from the word, which gives 0x0211.
  EXPECT_EQ(GetWindowWord(hwnd, 3), 0x0211);
  EXPECT_EQ(GetWindowLong(hwnd, 0), 0x11223344);  // Nothing above wrote inside.
  EXPECT_EQ(GetWindowWord(hwnd, 4), 0x0102);
  DestroyWindow(hwnd);
}

TEST_F(WindowStateTest, NegativeOffsetsReadAndWriteTheWindowsOwnFields) {
  const HWND owner = MakeTopLevel(cls_.name(), "O");
  const HWND parent = MakeTopLevel(cls_.name(), "P");
  // WS_TABSTOP is the one style bit passed here, so the style read back further down can be
  // compared exactly, with only WS_CHILD added.
  const HWND child = MakeChild(cls_.name(), "C", parent, 0x1234, WS_TABSTOP);
  const HWND popup = CreateWindowEx(0, cls_.name(), "U", WS_POPUP, 0, 0, 1, 1, owner, nullptr,
                                    HINSTANCE(77), nullptr);
  EXPECT_EQ(GetWindowWord(child, GWW_ID), 0x1234);
  EXPECT_EQ(GetDlgCtrlID(child), 0x1234);
  EXPECT_EQ(SetWindowWord(child, GWW_ID, 9), 0x1234);
  EXPECT_EQ(GetDlgCtrlID(child), 9);
  EXPECT_EQ(GetWindowWord(child, GWW_HWNDPARENT), parent.value());
  EXPECT_EQ(SetWindowWord(child, GWW_HWNDPARENT, owner.value()), 0);  // No reparenting.
  EXPECT_EQ(GetParent(child), parent);
  // The same offset answers with the parent for a child and with the owner for a popup.
  EXPECT_EQ(GetWindowWord(popup, GWW_HWNDPARENT), owner.value());
  EXPECT_EQ(GetWindowWord(popup, GWW_HINSTANCE), 77);
  EXPECT_EQ(GetWindowLong(child, GWL_STYLE), static_cast<LONG>(WS_CHILD | WS_TABSTOP));
  EXPECT_EQ(SetWindowLong(child, GWL_EXSTYLE, 0x20), 0);
  EXPECT_EQ(GetWindowLong(child, GWL_EXSTYLE), 0x20);

  // The address of a local serves as a pointer-sized value. On a 64-bit build it would not survive
  // a trip through a LONG, so this checks that the user data keeps its full width.
  int state = 0;
  EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 0);
  EXPECT_EQ(SetWindowLongPtr(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state)), 0);
  EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&state));
  EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE), static_cast<LONG>(WS_CHILD | WS_TABSTOP));
  // The popup goes before its owner, so its handle is still valid when its turn comes. The child
  // is left to go with its parent.
  for (const HWND hwnd : {popup, parent, owner})
    DestroyWindow(hwnd);
}

// Passes every message on to the procedure whose token lies in GWLP_USERDATA and adds 100 to the
// WM_USER answer, so a result of 105 proves that both procedures ran. The token must be stored
// before messages are sent, since without it CallWindowProc has nothing to call.
LRESULT ShoutingSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const LONG previous = static_cast<LONG>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (message == WM_USER) return 100 + CallWindowProc(previous, hwnd, message, wparam, lparam);
  return CallWindowProc(previous, hwnd, message, wparam, lparam);
}

LRESULT AnsweringProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER) return 5;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowStateTest, SubclassingGoesThroughProcedureTokens) {
  ScopedClass cls("CoreAnswering", &AnsweringProc);
  const HWND hwnd = MakeTopLevel(cls.name(), "W");
  const LONG class_token = GetWindowLong(hwnd, GWL_WNDPROC);
  EXPECT_EQ(class_token, MakeProcToken(&AnsweringProc));
  EXPECT_EQ(MakeProcToken(&AnsweringProc), class_token);  // One token per procedure.
  EXPECT_EQ(MakeProcToken(nullptr), 0);

  const LONG previous = SetWindowLong(hwnd, GWL_WNDPROC, MakeProcToken(&ShoutingSubclass));
  EXPECT_EQ(previous, class_token);
  // Has to come before the first SendMessage, because ShoutingSubclass looks here for the
  // procedure to call next.
  SetWindowLongPtr(hwnd, GWLP_USERDATA, previous);
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 105);
  // Calling by token enters AnsweringProc directly and skips the subclass, hence 5 and not 105.
  EXPECT_EQ(CallWindowProc(class_token, hwnd, WM_USER, 0, 0), 5);

  // Anything but a token the layer gave out is refused, never called.
  for (const LONG bogus : {LONG{0}, LONG{0x1234}, class_token + 100000}) {
    SCOPED_TRACE(bogus);
    // A successful swap returns the previous token, which is nonzero here, so 0 marks the refusal.
    EXPECT_EQ(SetWindowLong(hwnd, GWL_WNDPROC, bogus), 0);
    EXPECT_EQ(CallWindowProc(bogus, hwnd, WM_USER, 0, 0), 0);
  }
  // Still 105: the refused tokens left the subclass installed.
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 105);
  EXPECT_EQ(SetWindowLong(hwnd, GWL_WNDPROC, previous), MakeProcToken(&ShoutingSubclass));
  EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 5);
  DestroyWindow(hwnd);
}

TEST_F(WindowStateTest, TextGoesThroughTheTextMessages) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "Caf\xE9 \x80");  // Windows-1252, kept as bytes.
  char buffer[16];
  // The length counts bytes: three letters, 0xE9, a space and 0x80. Had the text been converted to
  // UTF-8, it would come to 9.
  EXPECT_EQ(GetWindowText(hwnd, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "Caf\xE9 \x80");
  Log().clear();
  EXPECT_TRUE(SetWindowText(hwnd, "Hello"));
  // The line names the window by its old title, as it was when the message arrived and before the
  // new text took effect.
  EXPECT_EQ(Log(), (Lines{"Caf\xE9 \x80 WM_SETTEXT"}));
  EXPECT_EQ(GetWindowTextLength(hwnd), 5);

  struct Case {
    int size;
    int copied;
    const char* text;
  };
  // The size includes the terminator, so size 3 copies two characters and size 6 is the smallest
  // that holds all of "Hello".
  const Case kCases[] = {
      {1, 0, ""}, {3, 2, "He"}, {5, 4, "Hell"}, {6, 5, "Hello"}, {16, 5, "Hello"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    // Refilled for each case, so that a terminator left by the previous case cannot hide a missing
    // one.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(GetWindowText(hwnd, buffer, c.size), c.copied);
    EXPECT_STREQ(buffer, c.text);
  }
  EXPECT_EQ(GetWindowText(hwnd, buffer, 0), 0);
  EXPECT_TRUE(SetWindowText(hwnd, nullptr));
  EXPECT_EQ(GetWindowTextLength(hwnd), 0);
  DestroyWindow(hwnd);
}

// The title is set by the default handling of WM_NCCREATE, so a procedure
// that answers WM_NCCREATE itself has none, as on the original.
LRESULT OwnNcCreate(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // TRUE lets the creation go on, while keeping the message from DefWindowProc.
  if (message == WM_NCCREATE) return TRUE;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowStateTest, TitleComesFromTheDefaultNcCreate) {
  ScopedClass cls("CoreOwnNcCreate", &OwnNcCreate);
  const HWND hwnd = MakeTopLevel(cls.name(), "Title");
  EXPECT_EQ(GetWindowTextLength(hwnd), 0);
  DestroyWindow(hwnd);
}

TEST_F(WindowStateTest, VisibilityFollowsTheParentsAndReportsChangesOnly) {
  const HWND p = MakeTopLevel(cls_.name(), "P");
  // The child has WS_VISIBLE itself, so its visibility below depends on the parent alone.
  const HWND c = MakeChild(cls_.name(), "C", p, 1, WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(c));  // Its parent is hidden.
  Log().clear();
  // ShowWindow returns whether the window was visible before the call, not whether the call
  // worked.
  EXPECT_FALSE(ShowWindow(p, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_TRUE(ShowWindow(p, SW_SHOW));  // Already shown: no message.
  EXPECT_TRUE(ShowWindow(p, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(p));
  // Three calls leave two lines, since the middle one changed nothing. The child shares the
  // recording procedure but logs nothing when its parent is shown or hidden.
  EXPECT_EQ(Log(), (Lines{"P WM_SHOWWINDOW 1", "P WM_SHOWWINDOW 0"}));
  DestroyWindow(p);
}

TEST_F(WindowStateTest, EnableWindowReturnsThePreviousDisabledState) {
  const HWND hwnd = MakeTopLevel(cls_.name(), "W", WS_OVERLAPPED | WS_DISABLED);
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  Log().clear();
  // The result is TRUE because the window was disabled before the call. It says nothing about
  // success.
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  EXPECT_FALSE(EnableWindow(hwnd, TRUE));  // No change, no message.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_EQ(Log(), (Lines{"W WM_ENABLE 1", "W WM_ENABLE 0"}));
  // The disabled state is the WS_DISABLED style bit itself, so it can be read from the style as
  // well.
  EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & static_cast<LONG>(WS_DISABLED),
            static_cast<LONG>(WS_DISABLED));
  DestroyWindow(hwnd);
}

TEST_F(WindowStateTest, MoveWindowReportsWhatChanged) {
  const HWND p = MakeTopLevel(cls_.name(), "P");
  const HWND c = MakeChild(cls_.name(), "C", p, 1);
  struct Case {
    const char* what;
    RECT to;  // left, top, width, height
    Lines log;
  };
  // The cases depend on their order: each starts from the rectangle the previous one left. "size
  // only" changes just the width from 60 to 61, and "nothing" repeats the last rectangle.
  const Case kCases[] = {
      {"position and size", {7, 8, 60, 40}, {"C WM_MOVE 7,8", "C WM_SIZE 60,40"}},
      {"size only", {7, 8, 61, 40}, {"C WM_SIZE 61,40"}},
      {"position only", {9, 8, 61, 40}, {"C WM_MOVE 9,8"}},
      {"nothing", {9, 8, 61, 40}, {}},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    Log().clear();
    EXPECT_TRUE(MoveWindow(c, k.to.left, k.to.top, k.to.right, k.to.bottom, TRUE));
    EXPECT_EQ(Log(), k.log);
  }
  RECT rect;
  ASSERT_TRUE(GetWindowRect(c, &rect));  // On the screen: the parent is at (10, 20).
  // The parent's origin plus the child's position gives 10 + 9 = 19 and 20 + 8 = 28. The far edges
  // add the size: 19 + 61 = 80 and 28 + 40 = 68.
  EXPECT_EQ(rect.left, 19);
  EXPECT_EQ(rect.top, 28);
  EXPECT_EQ(rect.right, 80);
  EXPECT_EQ(rect.bottom, 68);
  ASSERT_TRUE(GetClientRect(c, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, 61);
  EXPECT_EQ(rect.bottom, 40);
  DestroyWindow(p);
}

TEST_F(WindowStateTest, ClassNameIsCopiedAsRegisteredAndCut) {
  // The class is found although the case differs from the registration, and GetClassName then
  // gives the registered spelling.
  const HWND hwnd = MakeTopLevel("corestate", "W");
  char name[16];
  EXPECT_EQ(GetClassName(hwnd, name, sizeof name), 9);
  EXPECT_STREQ(name, "CoreState");
  // Five bytes hold four characters and the terminator.
  EXPECT_EQ(GetClassName(hwnd, name, 5), 4);
  EXPECT_STREQ(name, "Core");
  EXPECT_EQ(GetClassName(hwnd, name, 0), 0);
  DestroyWindow(hwnd);
}

TEST_F(WindowStateTest, SystemCursorsAndIconsHaveStableHandles) {
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  ASSERT_TRUE(arrow && wait);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(CursorResourceId(wait), 32514);
  const HICON application = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_TRUE(application);
  EXPECT_EQ(LoadIcon(nullptr, IDI_APPLICATION), application);
  EXPECT_EQ(IconResourceId(application), 32512);
  // Without an instance only the system cursors can be found, so a name and an ordinal that is
  // none of theirs both fail.
  EXPECT_FALSE(LoadCursor(nullptr, "srvca"));
  EXPECT_FALSE(LoadCursor(nullptr, reinterpret_cast<LPCSTR>(std::uintptr_t{100})));

  // The current cursor outlasts this test, so it is remembered here and put back below.
  const HCURSOR before = GetCursor();
  EXPECT_EQ(SetCursor(wait), before);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(before), wait);
  // ShowCursor returns a running count, so the check is relative to whatever the count was. The
  // pair of calls leaves it unchanged.
  const int shown = ShowCursor(TRUE);
  EXPECT_EQ(ShowCursor(FALSE), shown - 1);
}

}  // namespace
}  // namespace plat::test
