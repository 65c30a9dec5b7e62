// The message box on a screen (a QMessageBox, run by the layer's own loop),
// pressed by a person through the headless screen: the buttons of each
// flag set with their answers, the default button and Esc, the icon and the
// texts, the windows it disables and gives back, the owner's colours, and
// the queue running while it is open. (Without a screen MessageBox answers
// through the test hook or on standard error: tests/platform/core.)
#include <map>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/dialogs/message_box_widget.h"
#include "platform/platform.h"
#include "tests/platform/dialogs/dialog_fixture.h"

namespace plat::test {
namespace {

QMessageBox* AsBox(QWidget* widget) {
  auto* box = qobject_cast<QMessageBox*>(widget);
  EXPECT_NE(box, nullptr);
  return box;
}

class MessageBoxTest : public ScreenTest {};

// Each flag set has its buttons; clicking each gives its id.
TEST_F(MessageBoxTest, EachButtonOfEachSetAnswersItsId) {
  struct Case {
    const char* what;
    UINT flags;
    std::vector<int> ids;
  };
  const Case kCases[] = {
      {"OK", MB_OK, {IDOK}},
      {"OK Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}},
      {"Abort Retry Ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
      {"Yes No Cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
      {"Yes No", MB_YESNO, {IDYES, IDNO}},
      {"Retry Cancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
  };
  const std::map<int, QMessageBox::StandardButton> kQt = {
      {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
      {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
      {IDNO, QMessageBox::No}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageBoxButtons(c.flags), c.ids);
    for (int id : c.ids) {
      SCOPED_TRACE(id);
      int buttons = 0;
      const int answer = RunScreenMessageBox(nullptr, "text", "caption", c.flags, [&](QWidget* w) {
        QMessageBox* box = AsBox(w);
        buttons = static_cast<int>(box->buttons().size());
        QTest::mouseClick(box->button(kQt.at(id)), Qt::LeftButton);
      });
      EXPECT_EQ(answer, id);
      EXPECT_EQ(buttons, static_cast<int>(c.ids.size()));
    }
  }
}

// Enter takes the default button (MB_DEFBUTTONn); Esc takes Cancel, or OK
// when it is alone, and does nothing in a Yes/No box.
TEST_F(MessageBoxTest, EnterTakesTheDefaultButtonAndEscOnlyWhatCanCancel) {
  struct Case {
    const char* what;
    UINT flags;
    int key;
    int answer;
  };
  const Case kCases[] = {
      {"Enter, Yes/No", MB_YESNO, Qt::Key_Return, IDYES},
      {"Enter, Yes/No, No default", MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
      {"Enter, Yes/No/Cancel, third", MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_Return, IDCANCEL},
      {"Esc, OK", MB_OK, Qt::Key_Escape, IDOK},
      {"Esc, OK/Cancel", MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
      {"Esc, Yes/No (ignored, then Enter)", MB_YESNO | MB_DEFBUTTON2, Qt::Key_Escape, IDNO},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    bool still_open = false;
    const int answer = RunScreenMessageBox(nullptr, "text", "caption", c.flags, [&](QWidget* w) {
      QTest::keyClick(w, static_cast<Qt::Key>(c.key));
      still_open = w->isVisible();
      if (still_open) QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(still_open, c.key == Qt::Key_Escape && (c.flags & MB_TYPEMASK) == MB_YESNO);
  }
}

TEST_F(MessageBoxTest, TheBoxShowsTheTextsAndTheIconAsGiven) {
  struct Case {
    UINT flags;
    QMessageBox::Icon icon;
  };
  const Case kCases[] = {{MB_ICONSTOP, QMessageBox::Critical},
                         {MB_ICONQUESTION, QMessageBox::Question},
                         {MB_ICONEXCLAMATION, QMessageBox::Warning},
                         {MB_ICONASTERISK, QMessageBox::Information},
                         {0, QMessageBox::NoIcon}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    RunScreenMessageBox(nullptr, "      Request Not Sent!\n Try again in a few minutes",
                        "Servica: Busy", c.flags | MB_OK, [&](QWidget* w) {
                          QMessageBox* box = AsBox(w);
                          EXPECT_EQ(box->icon(), c.icon);
                          EXPECT_EQ(box->text().toStdString(),
                                    "      Request Not Sent!\n Try again in a few minutes");
                          EXPECT_EQ(box->windowTitle().toStdString(), "Servica: Busy");
                          EXPECT_EQ(box->textFormat(), Qt::PlainText);
                          box->button(QMessageBox::Ok)->click();
                        });
  }
}

// The box as the programs' boxes looked: a frame with a caption and the
// close button only, wide enough for the whole caption, and buttons with
// plain captions.
TEST_F(MessageBoxTest, TheFrameHoldsTheWholeCaptionAndTheButtonsHaveNoIcons) {
  struct Case {
    const char* what;
    UINT flags;
  };
  const Case kCases[] = {
      {"Yes/No", MB_YESNO | MB_ICONQUESTION}, {"OK", MB_OK}, {"Yes/No/Cancel", MB_YESNOCANCEL}};
  const std::string caption = "Quil Gallery: A Rather Long Question";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RunScreenMessageBox(nullptr, "Keep?", caption, c.flags, [&](QWidget* w) {
      QMessageBox* box = AsBox(w);
      const Qt::WindowFlags flags = box->windowFlags();
      EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
      EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
      EXPECT_TRUE(flags & Qt::WindowTitleHint);
      EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
      QFont bold = box->font();
      bold.setBold(true);
      EXPECT_GT(box->width(),
                QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption)));
      for (QAbstractButton* button : box->buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->icon().isNull());
      }
      box->buttons().front()->click();
    });
  }
}

// The focus goes back to the control that had it, and its window is the
// active one again, so the next keys reach the control.
TEST_F(MessageBoxTest, TheFocusGoesBackToTheControlThatHadIt) {
  const HWND window = MakeLoggingWindow("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
  const HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 100, 22,
                                 window, HMENU(5), nullptr, nullptr);
  SetFocus(edit);
  Pump();
  QWidget* const shown = WidgetOf(window);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(QApplication::activeWindow(), shown);
  bool box_active = false;
  RunScreenMessageBox(window, "t", "c", MB_OK, [&](QWidget* w) {
    QCoreApplication::processEvents();
    box_active = QApplication::activeWindow() == w;
    AsBox(w)->button(QMessageBox::Ok)->click();
  });
  Pump();
  EXPECT_TRUE(box_active);
  EXPECT_TRUE(GetFocus() == edit);
  EXPECT_EQ(QApplication::activeWindow(), shown);
  EXPECT_EQ(QApplication::focusWidget(), KeyWidgetOf(edit));
  DestroyWindow(window);
}

// A task-modal box disables every top-level window while it is open and
// afterwards enables again only those that were enabled; an owned box
// disables its owner's top-level window.
TEST_F(MessageBoxTest, ModalityDisablesTheRightWindowsAndGivesBackOnlyThose) {
  IdleOwner owner;
  const HWND other = MakeLoggingWindow("Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  const HWND off = MakeLoggingWindow("Off", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50);
  const HWND child = CreateWindow("BUTTON", "child", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                  owner.hwnd(), HMENU(3), nullptr, nullptr);
  EnableWindow(off, FALSE);
  struct Case {
    const char* what;
    HWND box_owner;
    UINT flags;
    bool owner_enabled, other_enabled;
  };
  const Case kCases[] = {
      {"task-modal", nullptr, MB_TASKMODAL, false, false},
      {"owned by a child's window", child, MB_OK, false, true},
      {"no owner, application-modal", nullptr, MB_OK, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    bool owner_enabled = true, other_enabled = true;
    RunScreenMessageBox(c.box_owner, "t", "c", c.flags, [&](QWidget* w) {
      owner_enabled = IsWindowEnabled(owner.hwnd()) != FALSE;
      other_enabled = IsWindowEnabled(other) != FALSE;
      AsBox(w)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(owner_enabled, c.owner_enabled);
    EXPECT_EQ(other_enabled, c.other_enabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_FALSE(IsWindowEnabled(off));
  }
  DestroyWindow(other);
  DestroyWindow(off);
}

// The owner chooses the box's background with WM_CTLCOLOR (CTLCOLOR_MSGBOX).
HBRUSH g_box_brush;
std::vector<WORD> g_kinds;
LRESULT ColourOwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CTLCOLOR) {
    g_kinds.push_back(HIWORD(lparam));
    return g_box_brush.value();
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

TEST_F(MessageBoxTest, TheOwnerIsAskedForTheBoxsBackground) {
  WNDCLASS wc;
  wc.lpfnWndProc = &ColourOwnerProc;
  wc.lpszClassName = "QuilTestColourOwner";
  static const bool registered = RegisterClass(&wc) != 0;
  ASSERT_TRUE(registered);
  const HWND owner = CreateWindow("QuilTestColourOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
  g_box_brush = CreateSolidBrush(RGB(128, 128, 128));
  g_kinds.clear();
  QColor background;
  RunScreenMessageBox(owner, "t", "c", MB_OK, [&](QWidget* w) {
    background = w->palette().color(QPalette::Window);
    AsBox(w)->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(g_kinds, std::vector<WORD>{CTLCOLOR_MSGBOX});
  EXPECT_EQ(background, QColor(128, 128, 128));
  DeleteObject(g_box_brush);
  DestroyWindow(owner);
}

// While the box is open the program's timers and posted messages run (the
// desk's 30-second poll goes on under an open box).
TEST_F(MessageBoxTest, TheQueueKeepsRunningWhileTheBoxIsOpen) {
  const HWND window = MakeLoggingWindow("Busy", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  SetTimer(window, 1, 30000, nullptr);
  PostMessage(window, WM_USER, 0, 0);
  WindowLog().clear();
  const DWORD before = GetTickCount();
  std::vector<std::string> seen;
  RunScreenMessageBox(window, "t", "c", MB_OK, [&](QWidget*) {
    // Nothing pressed yet: the loop waits, and the virtual clock moves on to
    // the timer. Then the box is pressed from a posted message's effect.
    seen = TakeWindowLog({"WM_USER"});
    SetTimer(window, 2, 30000, [](HWND hwnd, UINT, UINT id, DWORD) {
      KillTimer(hwnd, id);
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) {
          box->button(QMessageBox::Ok)->click();
        }
      }
    });
  });
  EXPECT_EQ(seen, std::vector<std::string>{"Busy WM_USER 0000 0,0"});
  EXPECT_GE(GetTickCount() - before, 30000u);
  EXPECT_EQ(TakeWindowLog({"WM_TIMER"}), std::vector<std::string>{"Busy WM_TIMER 0001 0,0"});
  KillTimer(window, 1);
  DestroyWindow(window);
}

TEST_F(MessageBoxTest, QuitWhileTheBoxIsOpenClosesItWithTheDefaultAndIsPostedAgain) {
  const int answer = RunScreenMessageBox(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2,
                                         [](QWidget*) { PostQuitMessage(4); });
  EXPECT_EQ(answer, IDNO);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 4);
}

}  // namespace
}  // namespace plat::test
