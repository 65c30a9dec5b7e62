// The gallery hosted in the test process on the headless screen, driven by
// keys and clicks as a person drives it, through the shared libraries as the
// program runs: the WM_ traffic it writes down (notifications with their
// ids and codes, subclassed keys before the control, owner drawing), the
// Tab order of the companion library, edit limits and line breaks, list
// sorting and double clicks, the modal dialog's keyboard interface and
// EndDialog value, message-box answers, printing through the print dialog's
// hook, and pictures of the window and the
// dialog compared with their references.
#include "tools/gallery/gallery.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "companion/companion.h"
#include "platform/api/test_hooks.h"
#include "tests/companion/shared_screen.h"
#include "tests/support/headless.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace gallery {
namespace {

using Lines = std::vector<std::string>;
using quiltool::test::ClickAt;
using quiltool::test::InjectKey;
using quiltool::test::InjectText;
using quiltool::test::PressKey;
using quiltool::test::Pump;
using quiltool::test::TypeText;
using quiltool::test::WindowTextOf;

class GalleryTest : public quiltool::test::SharedScreenTest {
 protected:
  void SetUp() override {
    SharedScreenTest::SetUp();
    SetOutput([this](const std::string& line) { output_.push_back(line); });
    CurrentOptions() = Options{};
    // As the program does: its dialogs get the three-dimensional look.
    Ctl3dRegister(RegisterModule(kModuleName));
    Ctl3dAutoSubclass(RegisterModule(kModuleName));
    main_ = Start(RegisterModule(kModuleName));
    ASSERT_TRUE(main_);
    Pump();
  }
  void TearDown() override {
    SetDialogIdleHook({});
    if (IsWindow(main_)) DestroyWindow(main_);
    Pump();
    SetOutput({});
    Ctl3dUnregister(RegisterModule(kModuleName));
    SharedScreenTest::TearDown();
  }
  HWND Item(WORD id) { return GetDlgItem(main_, id); }
  int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }
  // The lines written since the last call, only those starting with one of
  // `prefixes` when given.
  Lines Take(const std::vector<std::string>& prefixes = {}) {
    Lines taken;
    for (const std::string& line : output_) {
      const bool keep = prefixes.empty() ||
                        std::any_of(prefixes.begin(), prefixes.end(),
                                    [&](const std::string& p) { return line.rfind(p, 0) == 0; });
      if (keep) taken.push_back(line);
    }
    output_.clear();
    return taken;
  }
  void Click(WORD id) {
    RECT r;
    GetClientRect(Item(id), &r);
    ClickAt(Item(id), r.right / 2, r.bottom / 2);
  }

  HWND main_;
  Lines output_;
};

TEST_F(GalleryTest, TheWindowShowsEveryControlKindAsItsReferencePicture) {
  EXPECT_EQ(Take({"READY"}), Lines{"READY"});
  const QImage shown = quil::test::Render(main_);
  ASSERT_FALSE(shown.isNull());
  EXPECT_TRUE(quil::test::MatchesReference(shown, "gallery.png"));
}

// The order is the numbers given to ordinal 121: the disabled picture and
// the status line are passed over.
TEST_F(GalleryTest, TabAndShiftTabFollowTheCompanionsNumbers) {
  ASSERT_EQ(FocusId(), kNameEdit);
  std::vector<int> order;
  for (int i = 0; i < 18; ++i) {
    PressKey(Qt::Key_Tab);
    order.push_back(FocusId());
  }
  EXPECT_EQ(order,
            (std::vector<int>{kOemEdit, kDescriptionEdit, kCategoryList, kKindCombo, kValueScroll,
                              kSoftwareRadio, kHardwareRadio, kBoldCheck, kAsciiRadio,
                              kDelimitedRadio, kSubmitButton, kDialogButton, kMessageButton,
                              kPrintButton, kHelpButton, kExitButton, kCheckPicture, kNameEdit}));
  PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusId(), kCheckPicture);
  EXPECT_EQ(WindowTextOf(Item(kDescriptionEdit)), "");  // No tab typed on the way.
}

// Alt+S in the name field: the edit's subclass hears WM_SYSCHAR first, runs
// the Alt table (pressing Submit through ordinal 109), and the edit gets no
// character.
TEST_F(GalleryTest, TheSubclassHearsWmSysCharBeforeTheControl) {
  TypeText("Ann");
  Take();
  PressKey(Qt::Key_S, Qt::AltModifier);
  const Lines lines = Take({"SUBCLASS", "SUBMIT"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SUBCLASS 101 WM_SYSCHAR s");
  EXPECT_EQ(lines[1].rfind("SUBMIT name=Ann ", 0), 0u) << lines[1];
  EXPECT_EQ(WindowTextOf(Item(kNameEdit)), "Ann");
  PressKey(Qt::Key_Y, Qt::AltModifier);  // Alt+Y: the category list.
  EXPECT_EQ(FocusId(), kCategoryList);
}

TEST_F(GalleryTest, EditsKeepTheirLimitAndLineBreaksAreCarriageReturnLineFeed) {
  TypeText("abcdefghijklmnopqrstuvwxy");  // 25 characters.
  EXPECT_EQ(WindowTextOf(Item(kNameEdit)), "abcdefghijklmnopqrst");
  EXPECT_EQ(Take({"WM_COMMAND 101 EN_MAXTEXT"}).size(), 5u);
  SetFocus(Item(kDescriptionEdit));
  TypeText("ab");
  PressKey(Qt::Key_Return);
  TypeText("c");
  EXPECT_EQ(WindowTextOf(Item(kDescriptionEdit)), "ab\r\nc");
  Click(kSubmitButton);
  const Lines submitted = Take({"SUBMIT"});
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0],
            "SUBMIT name=abcdefghijklmnopqrst oem= description=ab\\nc category= kind=Request "
            "type=Software bold=0 output=Ascii value=0");
}

TEST_F(GalleryTest, TheListIsSortedAndADoubleClickCopiesTheItem) {
  const HWND list = Item(kCategoryList);
  Lines items;
  for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
    char text[32];
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  EXPECT_EQ(items, (Lines{"Disk", "keyboard", "Monitor", "network", "Printer"}));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  const int height = SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
  Take();
  quiltool::test::ClickAt(list, 20, height + height / 2);  // The second item.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Take({"WM_COMMAND 201"}),
            (Lines{"WM_COMMAND 201 LBN_SETFOCUS", "WM_COMMAND 201 LBN_SELCHANGE"}));
  QWidget* widget = nullptr;
  QPoint at;
  widget = quiltool::test::MouseWidgetAt(list, 20, height / 2, &at);
  ASSERT_NE(widget, nullptr);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  Pump();
  EXPECT_EQ(Take({"WM_COMMAND 201 LBN_DBLCLK", "LIST"}),
            (Lines{"WM_COMMAND 201 LBN_DBLCLK", "LIST Disk"}));
  EXPECT_EQ(WindowTextOf(Item(kOemEdit)), "Disk");
}

// Plain radio buttons only tell; the gallery checks them. Automatic ones
// check themselves and clear their group.
TEST_F(GalleryTest, ButtonsTellTheirClicksWithTheirIds) {
  Take();
  struct Case {
    WORD id;
    WORD checked;
    WORD cleared;
  };
  const Case kCases[] = {{kHardwareRadio, kHardwareRadio, kSoftwareRadio},
                         {kDelimitedRadio, kDelimitedRadio, kAsciiRadio},
                         {kBoldCheck, kBoldCheck, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    Click(c.id);
    const std::string command = "WM_COMMAND " + std::to_string(c.id);
    EXPECT_EQ(Take({command}), Lines{command + " BN_CLICKED"});
    EXPECT_EQ(IsDlgButtonChecked(main_, c.checked), BST_CHECKED);
    if (c.cleared != 0) {
      EXPECT_EQ(IsDlgButtonChecked(main_, c.cleared), 0u);
    }
  }
}

// The owner-drawn buttons are drawn at once, the disabled one in its
// disabled state; a press and release come as selection actions.
TEST_F(GalleryTest, OwnerDrawnButtonsGetWmDrawItemForEachChange) {
  DestroyWindow(main_);
  Take();
  main_ = Start(RegisterModule(kModuleName));
  Pump();
  const Lines drawn = Take({"WM_DRAWITEM"});
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "WM_DRAWITEM 401 ODA_DRAWENTIRE"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "WM_DRAWITEM 402 ODA_DRAWENTIRE ODS_DISABLED"),
            drawn.end());
  Click(kCheckPicture);
  EXPECT_EQ(Take({"WM_DRAWITEM", "WM_COMMAND 401"}),
            (Lines{"WM_DRAWITEM 401 ODA_FOCUS ODS_FOCUS",
                   "WM_DRAWITEM 401 ODA_SELECT ODS_SELECTED ODS_FOCUS",
                   "WM_DRAWITEM 401 ODA_SELECT ODS_FOCUS", "WM_COMMAND 401 BN_CLICKED"}));
  // The focused picture shows: its dotted focus rectangle is black.
  const QImage shown = quil::test::Render(main_);
  EXPECT_EQ(shown.pixelColor(270 + 4, 4 + 4), QColor(Qt::black));
}

// A focused check box or radio button shows a dotted rectangle in its text
// colour (white here) around its caption, plain to see on the grey.
TEST_F(GalleryTest, TheFocusedCheckBoxAndRadioButtonShowADottedMark) {
  const auto white_pixels = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c.red() >= 230 && c.green() >= 230 && c.blue() >= 230 ? 1 : 0;
      }
    }
    return n;
  };
  for (const WORD id : {kBoldCheck, kAsciiRadio, kHardwareRadio}) {
    SCOPED_TRACE(id);
    RECT r;
    GetWindowRect(Item(id), &r);
    POINT at{r.left, r.top};
    ScreenToClient(main_, &at);
    const QRect place(at.x, at.y, r.right - r.left, r.bottom - r.top);
    SetFocus(Item(kNameEdit));
    Pump();
    const int unfocused = white_pixels(quil::test::Render(main_).copy(place));
    SetFocus(Item(id));
    Pump();
    const QImage focused = quil::test::Render(main_).copy(place);
    EXPECT_GT(white_pixels(focused) - unfocused, 40);
  }
}

TEST_F(GalleryTest, TheScrollBarTellsItsMovesAndTheGalleryMovesIt) {
  Take();
  RECT r;
  GetClientRect(Item(kValueScroll), &r);
  ClickAt(Item(kValueScroll), r.right - 4, r.bottom / 2);  // The right arrow.
  EXPECT_EQ(Take({"WM_HSCROLL"}),
            Lines{"WM_HSCROLL 1 1"});  // SB_LINERIGHT; SB_ENDSCROLL moves nothing.
  EXPECT_EQ(GetScrollPos(Item(kValueScroll), SB_CTL), 1);
  EXPECT_EQ(WindowTextOf(Item(kValueText)), "Value: 1");
}

// The modal dialog, driven from inside its loop: the owner is disabled, the
// name field has the focus with its text selected, Tab lands on the checked
// radio button, an arrow checks the next, Alt+R ticks the check box, and
// Enter presses OK: DialogBox returns 1 and the choices are kept.
TEST_F(GalleryTest, TheModalDialogRunsItsKeyboardInterfaceAndReturnsItsEndDialogValue) {
  bool owner_enabled = true;
  QImage dialog_picture;
  int step = 0;
  SetDialogIdleHook([&](HWND dialog) {
    switch (step++) {
      case 0:
        owner_enabled = IsWindowEnabled(main_) != FALSE;
        dialog_picture = quil::test::Render(dialog);
        InjectText("Ann");  // Replaces the selected "Gallery".
        InjectKey(Qt::Key_Tab);
        break;
      case 1:
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kDialogSoftware);
        InjectKey(Qt::Key_Down);
        InjectKey(Qt::Key_R, Qt::AltModifier);
        break;
      case 2: InjectKey(Qt::Key_Return); break;
    }
  });
  Take();
  Click(kDialogButton);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(Take({"DIALOG"}), Lines{"DIALOG returned 1 name=Ann kind=202 remember=1"});
  EXPECT_TRUE(quil::test::MatchesReference(dialog_picture, "gallery_dialog.png"));
  // Esc: IDCANCEL, and nothing kept.
  step = 0;
  SetDialogIdleHook([&](HWND) {
    if (step++ == 0) {
      InjectText("Zed");
      InjectKey(Qt::Key_Escape);
    }
  });
  Click(kDialogButton);
  EXPECT_EQ(Take({"DIALOG"}), Lines{"DIALOG returned 2 name=Ann kind=202 remember=1"});
}

TEST_F(GalleryTest, TheMessageBoxAnswerIsWhatTheGalleryGets) {
  std::vector<MessageBoxCall> boxes;
  std::vector<int> answers = {IDYES, IDNO};
  SetMessageBoxHook([&](const MessageBoxCall& call) {
    boxes.push_back(call);
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  Take();
  Click(kMessageButton);
  PressKey(Qt::Key_M, Qt::AltModifier);
  SetMessageBoxHook({});
  EXPECT_EQ(Take({"MESSAGEBOX"}), (Lines{"MESSAGEBOX returned 6", "MESSAGEBOX returned 7"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Keep the gallery's settings?");
  EXPECT_EQ(boxes[0].caption, "Quil Gallery: Question");
  EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_TRUE(boxes[0].owner == main_);
}

// Print... asks the print dialog with the gallery as its owner and prints
// its test page where the dialog says; Cancel prints nothing.
TEST_F(GalleryTest, PrintPutsTheTestPageWhereThePrintDialogSays) {
  const quil::test::TempDir out;
  PrintDlgAnswer answer;
  answer.pdf_file = out.file("gallery.pdf");
  HWND owner;
  SetPrintDlgHook([&](const PrintDlgCall& call) {
    owner = call.owner;
    return answer;
  });
  SetWindowText(Item(kNameEdit), "Printed name");
  Take();
  Click(kPrintButton);
  EXPECT_EQ(Take({"PRINT"}), Lines{"PRINT printed on PDF File (" + answer.pdf_file + ")"});
  EXPECT_TRUE(owner == main_);
  const quil::test::CommandRun text = quil::test::RunCommand(
      "pdftotext -layout " + quil::test::ShellQuoted(answer.pdf_file) + " -");
  EXPECT_NE(text.out.find("Quil Gallery - test page"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Name: Printed name"), std::string::npos) << text.out;

  answer.cancel = true;
  PressKey(Qt::Key_P, Qt::AltModifier);
  SetPrintDlgHook({});
  EXPECT_EQ(Take({"PRINT"}), Lines{"PRINT cancelled error=0"});
}

// The help file ships beside the program.
TEST_F(GalleryTest, HelpShowsTheGallerysHelpFile) {
  Take();
  Click(kHelpButton);
  EXPECT_EQ(Take({"HELP"}), Lines{"HELP shown=1"});
  const HWND help = QuilToolHelpWindow();
  ASSERT_TRUE(help);
  EXPECT_EQ(WindowTextOf(help), "Help - Contents");
  QuilToolShowHelp(nullptr, QUILTOOL_HELP_QUIT, nullptr);
}

// Exit ends the gallery as its own loop sees it: the window goes and
// WM_QUIT ends GetMessage.
TEST_F(GalleryTest, ExitEndsTheGalleryLoop) {
  Take();
  QPoint at;
  QWidget* exit = quiltool::test::MouseWidgetAt(Item(kExitButton), 10, 10, &at);
  ASSERT_NE(exit, nullptr);
  QTest::mouseClick(exit, Qt::LeftButton, Qt::NoModifier, at);
  testing::internal::CaptureStderr();
  MSG msg;
  int messages = 0;
  while (GetMessage(&msg, nullptr, 0, 0) && ++messages < 10000) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // A real WM_QUIT, not an empty queue.
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_EQ(Take({"EXIT"}), Lines{"EXIT"});
}

}  // namespace
}  // namespace gallery
