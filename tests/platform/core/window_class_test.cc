// Window classes: what registration accepts, names without regard to case,
// the layer's own classes under a program's, and a class that stays while
// windows of it exist.
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "tests/platform/core/core_fixture.h"

namespace plat::test {
namespace {

using WindowClassTest = CoreTest;

// Registers, looks up and removes window classes, and makes windows of them to see which class a
// name leads to. OtherProc and SystemProc answer WM_USER with different numbers, so one message
// sent to a new window tells whose procedure it got. Names are spelled in varying letter case on
// purpose, since lookup must ignore it. Windows are destroyed before their class is removed,
// because a class in use refuses to go.
LRESULT OtherProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER) return 2;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

// Other messages go to DefWindowProc so that creation succeeds; a zero answer to WM_NCCREATE would
// refuse the window.
LRESULT SystemProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER) return 1;
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(WindowClassTest, RegisterRefusesIncompleteClassesAndSecondNames) {
  struct Case {
    const char* what;
    // Applied to an otherwise complete class, so each refused row has just one thing wrong with
    // it.
    std::function<void(WNDCLASS&)> change;
    bool accepted;
  };
  // The atom row puts the number 7 where a name pointer belongs. It must be refused without
  // reading memory at that address.
  const Case kCases[] = {
      {"complete class", [](WNDCLASS&) {}, true},
      {"no procedure", [](WNDCLASS& wc) { wc.lpfnWndProc = nullptr; }, false},
      {"no name", [](WNDCLASS& wc) { wc.lpszClassName = nullptr; }, false},
      {"empty name", [](WNDCLASS& wc) { wc.lpszClassName = ""; }, false},
      {"integer atom as name",
       [](WNDCLASS& wc) { wc.lpszClassName = reinterpret_cast<LPCSTR>(std::uintptr_t{7}); }, false},
      {"negative window extra", [](WNDCLASS& wc) { wc.cbWndExtra = -1; }, false},
      {"negative class extra", [](WNDCLASS& wc) { wc.cbClsExtra = -2; }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WNDCLASS wc;
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "CoreRules";
    c.change(wc);
    const ATOM atom = RegisterClass(&wc);
    EXPECT_EQ(atom != 0, c.accepted);
    if (atom != 0) {
      WNDCLASS again = wc;
      again.lpszClassName = "coreRULES";  // The same name in other letter case.
      EXPECT_EQ(RegisterClass(&again), 0);
      // The name must be free again before the next row. If the class stayed, the row without a
      // procedure would be refused as a duplicate and prove nothing.
      EXPECT_TRUE(UnregisterClass("CORErules", nullptr));
    }
  }
  EXPECT_EQ(RegisterClass(nullptr), 0);
}

TEST_F(WindowClassTest, GetClassInfoFindsTheClassInAnyLetterCase) {
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &RecordingProc;
  wc.cbClsExtra = 4;
  wc.cbWndExtra = 6;
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background may be a system colour index plus one instead of a brush handle.
  // COLOR_WINDOWFRAME is 6, hence the 7 expected below.
  wc.hbrBackground = HBRUSH(static_cast<std::uint16_t>(COLOR_WINDOWFRAME + 1));
  wc.lpszMenuName = "MainMenu";
  wc.lpszClassName = "QX DB Notify Class";
  ASSERT_NE(RegisterClass(&wc), 0);

  WNDCLASS info;
  ASSERT_TRUE(GetClassInfo(nullptr, "qx db NOTIFY class", &info));
  EXPECT_EQ(info.style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
  EXPECT_EQ(info.cbClsExtra, 4);
  EXPECT_EQ(info.cbWndExtra, 6);
  EXPECT_EQ(info.hIcon, wc.hIcon);
  EXPECT_EQ(info.hCursor, wc.hCursor);
  EXPECT_EQ(info.hbrBackground.value(), 7);
  EXPECT_STREQ(info.lpszMenuName, "MainMenu");
  // The beginning of a registered name is not a match; the whole name has to agree.
  EXPECT_FALSE(GetClassInfo(nullptr, "QX DB Notify", &info));
  EXPECT_TRUE(UnregisterClass("QX DB Notify Class", nullptr));
  EXPECT_FALSE(GetClassInfo(nullptr, "QX DB Notify Class", &info));
}

TEST_F(WindowClassTest, ClassWithWindowsCannotBeUnregistered) {
  WNDCLASS wc;
  wc.lpfnWndProc = &RecordingProc;
  wc.lpszClassName = "CoreBusy";
  ASSERT_NE(RegisterClass(&wc), 0);
  const HWND hwnd = MakeTopLevel("corebusy", "W");
  ASSERT_TRUE(hwnd);
  // The refusal must leave the class intact, so that the same call succeeds once the window is
  // gone.
  EXPECT_FALSE(UnregisterClass("CoreBusy", nullptr));
  DestroyWindow(hwnd);
  EXPECT_TRUE(UnregisterClass("CoreBusy", nullptr));
  EXPECT_FALSE(UnregisterClass("CoreBusy", nullptr));
  EXPECT_FALSE(MakeTopLevel("CoreBusy", "W"));
}

TEST_F(WindowClassTest, CreateWindowTakesTheClassAtomForItsName) {
  ScopedClass cls("CoreByAtom", &RecordingProc);
  // The atom travels as a small number in the name pointer, the usual Windows way of passing a
  // class by atom.
  const HWND hwnd = MakeTopLevel(reinterpret_cast<LPCSTR>(std::uintptr_t{cls.atom()}), "W");
  ASSERT_TRUE(hwnd);
  char name[32];
  // The result is the length without the terminating zero: "CoreByAtom" has 10 characters.
  EXPECT_EQ(GetClassName(hwnd, name, sizeof name), 10);
  EXPECT_STREQ(name, "CoreByAtom");
  DestroyWindow(hwnd);
}

// The layer's classes (the standard controls) come second: a program's class
// of the same name takes their place, and they cannot be unregistered.
TEST_F(WindowClassTest, ProgramClassTakesThePlaceOfASystemClass) {
  WNDCLASS system_class;
  system_class.lpfnWndProc = &SystemProc;
  system_class.lpszClassName = "CoreSysButton";
  // Being static, this registers once even when the test is repeated in one process. A second
  // registration returns 0, as the check below shows, and would fail the assertion.
  static const ATOM atom = RegisterSystemClass(system_class);  // Stays for the process.
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterSystemClass(system_class), 0);

  // Makes a fresh window on each call, so the name is looked up anew with whatever classes are
  // registered at that moment.
  const auto answer_of_new_window = [] {
    const HWND hwnd = MakeTopLevel("CORESYSBUTTON", "W");
    const LRESULT answer = SendMessage(hwnd, WM_USER, 0, 0);
    DestroyWindow(hwnd);
    return answer;
  };
  EXPECT_EQ(answer_of_new_window(), 1);
  {
    // The inner scope ends this registration, after which the same name leads to the system class
    // again.
    ScopedClass own("coresysbutton", &OtherProc);
    EXPECT_EQ(answer_of_new_window(), 2);
  }
  EXPECT_EQ(answer_of_new_window(), 1);
  EXPECT_FALSE(UnregisterClass("CoreSysButton", nullptr));
}

TEST_F(WindowClassTest, ClassWordsAndExtraClassBytes) {
  // Six extra class bytes have offsets 0 to 5, so the word at offset 4 is the last that fits.
  ScopedClass cls("CoreClassWords", &RecordingProc, 0, 6);
  const HWND a = MakeTopLevel(cls.name(), "A");
  const HWND b = MakeTopLevel(cls.name(), "B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(GetClassWord(a, 4), 0);  // Zero-filled.
  EXPECT_EQ(SetClassWord(a, 4, 0xBEEF), 0);
  EXPECT_EQ(GetClassWord(b, 4), 0xBEEF);  // One class, seen from each of its windows.
  // The low word is stored first: 0x01020304 puts 0x0304 at offset 0 and 0x0102 at offset 2.
  EXPECT_EQ(SetClassLong(a, 0, 0x01020304), 0);
  EXPECT_EQ(GetClassWord(b, 0), 0x0304);
  EXPECT_EQ(GetClassWord(b, 2), 0x0102);
  EXPECT_EQ(GetClassLong(b, 3), 0);  // Would end past the sixth byte.
  // This word would need bytes 5 and 6. The check after it shows that byte 5 was not changed on
  // the way to the refusal.
  EXPECT_EQ(SetClassWord(a, 5, 1), 0);
  EXPECT_EQ(GetClassWord(b, 4), 0xBEEF);

  const HICON icon = LoadIcon(nullptr, IDI_HAND);
  // The GCW_ indexes are negative, so they name fields of the class itself and never clash with
  // offsets into the extra bytes.
  EXPECT_EQ(SetClassWord(a, GCW_HICON, icon.value()), 0);
  EXPECT_EQ(GetClassWord(b, GCW_HICON), icon.value());
  EXPECT_EQ(SetClassWord(a, GCW_HBRBACKGROUND, 9), 0);
  EXPECT_EQ(GetClassWord(b, GCW_HBRBACKGROUND), 9);
  EXPECT_EQ(GetClassLong(a, GCL_WNDPROC), MakeProcToken(&RecordingProc));
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace
}  // namespace plat::test
