// DialogBox: the owner disabled while its modal dialog runs and enabled
// again afterwards, EndDialog's value returned, the queue (timers, posted
// messages) running inside the loop, WM_QUIT ending it, and the default
// processing a dialog procedure leaves to the dialog.
#include <string>
#include <vector>

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

constexpr DialogItem kItems[] = {
    {"EDIT", "", 101, WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 4, 60, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 70, 4, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 70, 22, 40, 14},
};
constexpr DialogTemplate kModal = {WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                   20,
                                   20,
                                   120,
                                   40,
                                   "Modal",
                                   "Helv",
                                   8,
                                   kItems,
                                   std::size(kItems)};

class ModalDialogTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    TakeDialogEvents();
    Recording() = RecordingOptions{};
    Recording().end_on_command = true;
  }
  void TearDown() override {
    Recording() = RecordingOptions{};
    ScreenTest::TearDown();
  }
  int Run(HWND owner) {
    return DialogBoxIndirect(TestInstance(), &kModal, owner, &RecordingDialogProc);
  }
};

TEST_F(ModalDialogTest, TheOwnerIsDisabledWhileTheDialogRunsAndEnabledAfterwards) {
  IdleOwner owner;
  bool owner_enabled_inside = true;
  bool dialog_visible_inside = false;
  owner.Steps({[&](HWND dialog) {
    owner_enabled_inside = IsWindowEnabled(owner.hwnd()) != FALSE;
    dialog_visible_inside = IsWindowVisible(dialog) != FALSE;
    EndDialog(dialog, 1234);
  }});
  EXPECT_EQ(Run(owner.hwnd()), 1234);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(dialog_visible_inside);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

// An owner that was disabled before the dialog stays disabled after it.
TEST_F(ModalDialogTest, AnOwnerDisabledBeforehandIsNotEnabledAfterwards) {
  IdleOwner owner;
  EnableWindow(owner.hwnd(), FALSE);
  owner.Steps({[](HWND dialog) { EndDialog(dialog, 5); }});
  EXPECT_EQ(Run(owner.hwnd()), 5);
  EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));
}

TEST_F(ModalDialogTest, ACommandThatEndsTheDialogGivesItsValueAndTheDialogIsGone) {
  IdleOwner owner;
  HWND seen;
  owner.Steps({[&](HWND dialog) {
    seen = dialog;
    SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  }});
  EXPECT_EQ(Run(owner.hwnd()), IDCANCEL);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(TakeDialogEvents(), (Lines{"WM_INITDIALOG 101 0", "WM_COMMAND 2 BN_CLICKED ctl"}));
}

TEST_F(ModalDialogTest, EndDialogInInitDialogEndsItBeforeItShows) {
  Recording().on_init = [](HWND dialog) { EndDialog(dialog, 77); };
  IdleOwner owner;
  EXPECT_EQ(Run(owner.hwnd()), 77);
  EXPECT_EQ(owner.idle_count(), 0);  // The loop never waited.
}

// Disabled windows still get their timers, inside the modal loop too: the
// owner's timer ends the dialog 21 seconds (of the virtual clock) later.
HWND g_timer_dialog;
void EndOnTimer(HWND hwnd, UINT /*message*/, UINT id, DWORD /*time*/) {
  KillTimer(hwnd, id);
  EndDialog(g_timer_dialog, static_cast<int>(id));
}

TEST_F(ModalDialogTest, TheOwnersTimerFiresInsideTheLoop) {
  IdleOwner owner;
  owner.Steps({[&](HWND dialog) {
    g_timer_dialog = dialog;
    SetTimer(owner.hwnd(), 7, 21000, &EndOnTimer);
  }});
  const DWORD before = GetTickCount();
  EXPECT_EQ(Run(owner.hwnd()), 7);
  EXPECT_EQ(GetTickCount() - before, 21000u);
}

TEST_F(ModalDialogTest, QuitInsideTheLoopEndsItAndIsPostedAgain) {
  IdleOwner owner;
  owner.Steps({[](HWND) { PostQuitMessage(3); }});
  EXPECT_EQ(Run(owner.hwnd()), -1);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3);
}

// Nothing can end a dialog that has no owner, no timer and nobody typing:
// the loop says so and gives up instead of hanging.
TEST_F(ModalDialogTest, ALoopThatCanNeverEndReturnsMinusOne) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(nullptr), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("DialogBox: no message can arrive"), std::string::npos) << said;
}

TEST_F(ModalDialogTest, AProcedureInstanceTokenRunsTheDialog) {
  ASSERT_TRUE(RegisterDialogTemplate(TestInstance(), "modal", &kModal));
  const LONG instance = MakeProcInstance(&RecordingDialogProc, TestInstance());
  EXPECT_EQ(instance, MakeProcToken(&RecordingDialogProc));
  IdleOwner owner;
  owner.Steps({[](HWND dialog) { PostMessage(dialog, WM_COMMAND, 9, 0); }});
  EXPECT_EQ(DialogBox(TestInstance(), "modal", owner.hwnd(), instance), 9);
  FreeProcInstance(instance);
  EXPECT_EQ(CallWindowProc(instance, nullptr, WM_NULL, 0, 0), 0);  // Still a known token.
}

// The owner's window is the active one again too, so the screen's keys
// reach the control without a click.
TEST_F(ModalDialogTest, TheFocusGoesBackToTheOwnersControlAfterwards) {
  IdleOwner owner;
  const HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 80, 20, owner.hwnd(),
                                 HMENU(44), nullptr, nullptr);
  SetFocus(edit);
  Pump();
  ASSERT_EQ(QApplication::activeWindow(), WidgetOf(owner.hwnd()));
  int focus_inside = 0;
  QWidget* active_inside = nullptr;
  owner.Steps({[&](HWND dialog) {
    QCoreApplication::processEvents();
    focus_inside = FocusId();
    active_inside = QApplication::activeWindow();
    EndDialog(dialog, 0);
  }});
  Run(owner.hwnd());
  Pump();
  EXPECT_EQ(focus_inside, 101);  // The dialog's first tab stop.
  EXPECT_NE(active_inside, WidgetOf(owner.hwnd()));
  EXPECT_TRUE(GetFocus() == edit);
  EXPECT_EQ(QApplication::activeWindow(), WidgetOf(owner.hwnd()));
  EXPECT_EQ(QApplication::focusWidget(), KeyWidgetOf(edit));
}

// A procedure that does not paint (returns FALSE on WM_PAINT) must not make
// the dialog paint for ever: the default processing validates.
TEST_F(ModalDialogTest, DefaultProcessingValidatesWhatTheProcedureDidNotPaint) {
  IdleOwner owner;
  int paints = 0;
  bool region_empty = false;
  static int* paint_count;
  paint_count = &paints;
  const auto counts_paints = [](HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) -> BOOL {
    if (message == WM_PAINT) ++*paint_count;
    return RecordingDialogProc(dialog, message, wparam, lparam);
  };
  owner.Steps({[&](HWND dialog) { InvalidateRect(dialog, nullptr, TRUE); },
               [&](HWND dialog) {
                 region_empty = GetUpdateRect(dialog, nullptr, FALSE) == FALSE;
                 EndDialog(dialog, 0);
               }});
  DialogBoxIndirect(TestInstance(), &kModal, owner.hwnd(), counts_paints);
  EXPECT_TRUE(region_empty);
  EXPECT_GE(paints, 1);
  EXPECT_LE(paints, 3);  // The first show, the invalidation; never a loop.
}

// WM_CLOSE (Alt+F4, the window manager's close) becomes IDCANCEL, unless
// that button is disabled.
TEST_F(ModalDialogTest, CloseBecomesCancelUnlessCancelIsDisabled) {
  IdleOwner owner;
  owner.Steps({[](HWND dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); }});
  EXPECT_EQ(Run(owner.hwnd()), IDCANCEL);

  std::vector<UINT> beeps;
  SetBeepHook([&](UINT type) { beeps.push_back(type); });
  owner.Steps({[](HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    SendMessage(dialog, WM_CLOSE, 0, 0);
    PostMessage(dialog, WM_COMMAND, 99, 0);  // Behind whatever WM_CLOSE posted.
  }});
  EXPECT_EQ(Run(owner.hwnd()), 99);
  SetBeepHook({});
  EXPECT_EQ(beeps, std::vector<UINT>{0});
}

}  // namespace
}  // namespace plat::test
