// The companion library's window services as the programs call them: every
// ordinal found by QuilToolProc, fonts made and described with the values
// given, subclassing that keeps the previous procedure in the parent's extra
// bytes, a press that has run the handler when it returns, frames and
// backgrounds by their pixels, a bitmap on a button, the refused start-up's
// box, and a dialog prepared over its owner.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "companion/companion.h"
#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/companion/shared_screen.h"

namespace quiltool::test {
namespace {

// Compares addresses only and calls no service, so it needs no screen.
TEST(CompanionOrdinals, EveryServiceIsFoundByItsOrdinal) {
  struct Case {
    int ordinal;
    void* address;
  };
  const Case kCases[] = {
      {23, reinterpret_cast<void*>(&QuilToolDrawBitmap)},
      {42, reinterpret_cast<void*>(&QuilToolStartupRefused)},
      {43, reinterpret_cast<void*>(&QuilToolShowHelp)},
      {52, reinterpret_cast<void*>(&QuilToolAddListItem)},
      {103, reinterpret_cast<void*>(&QuilToolCreateFont)},
      {105, reinterpret_cast<void*>(&QuilToolSubclassControl)},
      {106, reinterpret_cast<void*>(&QuilToolDescribeFont)},
      {108, reinterpret_cast<void*>(&QuilToolDrawFrame)},
      {109, reinterpret_cast<void*>(&QuilToolPressButton)},
      {113, reinterpret_cast<void*>(&QuilToolPaintBackground)},
      {120, reinterpret_cast<void*>(&QuilToolAttachWindow)},
      {121, reinterpret_cast<void*>(&QuilToolNumberControl)},
      {122, reinterpret_cast<void*>(&QuilToolDetachWindow)},
      {131, reinterpret_cast<void*>(&QuilToolPrepareDialog)},
      {197, reinterpret_cast<void*>(&QuilToolGetText)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ordinal);
    EXPECT_EQ(QuilToolProc(c.ordinal), c.address);
  }
  // 22, 24, 44, 104 and 198 each lie next to a used ordinal, so a lookup that is off by one shows
  // here.
  for (int unknown : {0, 1, 22, 24, 44, 104, 198})
    EXPECT_EQ(QuilToolProc(unknown), nullptr);
}

// The desk's and the client's fonts: -24 bold "MS Serif", 16 bold "System",
// -24 bold italic "MS Sans Serif", all in draft quality.
TEST(CompanionFonts, CreateFontKeepsEveryValueGivenAndDraftQuality) {
  struct Case {
    int16_t height, weight;
    BYTE italic;
    BYTE pitch;
    const char* face;
  };
  const Case kCases[] = {{-24, 700, 0, 18, "MS Serif"},
                         {16, 700, 0, 34, "System"},
                         {-24, 700, 1, 34, "MS Sans Serif"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.face);
    // The 1 and 2 come back below as the output and clip precision. The quality is not among the
    // arguments, yet the font must report DRAFT_QUALITY.
    const HFONT font =
        QuilToolCreateFont(c.height, c.weight, c.italic, 0, 0, 0, 1, 2, c.pitch, c.face);
    ASSERT_TRUE(font);
    LOGFONT lf;
    // GetObject returns the number of bytes it wrote, so this makes sure the whole record was
    // filled before its fields are read.
    ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfOutPrecision, 1);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, DRAFT_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, c.pitch);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    DeleteObject(font);
  }
}

// Works on a plain record without making a font, so there is nothing to delete. The record is
// filled with garbage first, so a field the call leaves alone cannot pass by luck.
TEST(CompanionFonts, DescribeFontFillsTheRecordAndCutsALongFace) {
  LOGFONT lf;
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 'x');  // Garbage to overwrite.
  lf.lfCharSet = 0xAB;
  QuilToolDescribeFont(-13, 5, 900, 900, 400, 1, 1, 1, 0, 3, 2, 1, 34, "Arial", &lf);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWidth, 5);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 900);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(lf.lfOutPrecision, 3);
  EXPECT_EQ(lf.lfQuality, 1);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  // "Arial" and its terminator use only bytes 0 to 5. Byte 31 was an 'x' before the call, so a
  // zero there shows that the end of the field was written as well.
  EXPECT_EQ(lf.lfFaceName[31], '\0');
  // The face field holds 32 bytes, so 40 letters are cut to 31 and the terminator.
  const std::string longer(40, 'F');
  QuilToolDescribeFont(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, longer.c_str(), &lf);
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'F'));
}

// A parent window of the programs' shape: 22 extra bytes, and a log of the
// commands it hears.
std::vector<std::string>& Commands() {
  // The log outlives each test, so SetUp empties it.
  static std::vector<std::string> commands;
  return commands;
}

// Notes each command as its id, its notification code and " ctl" when a control handle came with
// it. A click on button 41 reads "41 0 ctl". The handle itself is left out because its value
// cannot be known beforehand.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    Commands().push_back(std::to_string(wparam) + " " + std::to_string(HIWORD(lparam)) +
                         (LOWORD(lparam) != 0 ? " ctl" : ""));
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

std::vector<UINT>& SubclassSaw() {
  static std::vector<UINT> saw;
  return saw;
}

// Logs the message, then passes it to the procedure kept at byte 4 of the parent's extra bytes.
// That offset must be the one given to QuilToolSubclassControl, or the call would go to whatever
// another slot holds.
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  SubclassSaw().push_back(message);
  return CallWindowProc(GetWindowLong(GetParent(hwnd), 4), hwnd, message, wparam, lparam);
}

class WindowServicesTest : public SharedScreenTest {
 protected:
  void SetUp() override {
    SharedScreenTest::SetUp();
    // The static makes the registration run in the first test only; later tests use the class it
    // left. The grey brush is also the colour the background test expects at the top of its
    // shading.
    static const bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = &ParentProc;
      wc.cbWndExtra = 22;
      wc.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
      wc.lpszClassName = "CompanionServicesParent";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    parent_ = CreateWindow("CompanionServicesParent", "Parent", WS_POPUP | WS_VISIBLE, 50, 50, 300,
                           200, nullptr, nullptr, nullptr, nullptr);
    // Cleared after the parent is created, so a test sees only what it caused itself.
    Commands().clear();
    SubclassSaw().clear();
  }
  void TearDown() override {
    // Destroying the parent destroys its child controls too, so the tests do not destroy theirs.
    DestroyWindow(parent_);
    SharedScreenTest::TearDown();
  }
  HWND parent_;
};

TEST_F(WindowServicesTest, SubclassingKeepsThePreviousProcedureInTheParentsSlot) {
  const HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent_,
                                 HMENU(24), nullptr, nullptr);
  // Read before subclassing, since afterwards the control reports the new procedure.
  const LONG previous = GetWindowLong(edit, GWL_WNDPROC);
  QuilToolSubclassControl(parent_, edit, &Subclass, 4);
  EXPECT_EQ(GetWindowLong(parent_, 4), previous);
  // A window procedure is held as a LONG token and not as a plain pointer, so the function is
  // turned into its token for the comparison.
  EXPECT_EQ(GetWindowLong(edit, GWL_WNDPROC), MakeProcToken(&Subclass));
  EXPECT_EQ(GetWindowLong(parent_, 8), 0);  // The other slots stay.
  // SendMessage calls the procedure directly, so the log can be checked without Pump. It must hold
  // this one message and nothing else.
  SendMessage(edit, WM_CHAR, 'x', 1);
  EXPECT_EQ(SubclassSaw(), std::vector<UINT>{WM_CHAR});
  EXPECT_EQ(WindowTextOf(edit), "x");  // Passed on: the edit did its work.
}

TEST_F(WindowServicesTest, APressHasRunTheHandlerWhenItReturnsAndADisabledButtonDoesNothing) {
  const HWND button = CreateWindow("BUTTON", "Clea&r", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, parent_,
                                   HMENU(41), nullptr, nullptr);
  // There is no Pump between the press and the check, so the parent must have heard the command
  // before the call returned.
  QuilToolPressButton(button, 0, 0);
  EXPECT_EQ(Commands(), std::vector<std::string>{"41 0 ctl"});
  EnableWindow(button, FALSE);
  QuilToolPressButton(button, 0, 0);
  // The count is still the 1 left by the first press; the disabled button added nothing.
  EXPECT_EQ(Commands().size(), 1u);
}

// The list's sorting ignores case, so "access" comes first. By plain character codes it would come
// last, since 'a' (97) is above 'E' (69) and 'W' (87).
TEST_F(WindowServicesTest, AddListItemAddsInTheListsOwnOrder) {
  const HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 80, 80,
                                 parent_, HMENU(35), nullptr, nullptr);
  for (const char* item : {"Word", "Excel", "access"})
    QuilToolAddListItem(list, item);
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
  char text[16];
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "access");
}

// Keeps the low 24 bits, which hold the three colour parts, so the result compares equal to an RGB
// value.
COLORREF PixelOf(HDC dc, int x, int y) {
  return GetPixel(dc, x, y) & 0xFFFFFF;
}

// Black top and left edges, white bottom and right ones, `width` deep, and
// nothing inside.
TEST_F(WindowServicesTest, TheFrameIsTwoColouredAndWidthDeep) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  // Made to match the screen and not `dc`: a new memory context holds a one-bit bitmap, and a
  // bitmap matched to that would have no colours.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 20);
  ReleaseDC(nullptr, screen);
  const HBITMAP old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 20, 20};
  const HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(dc, &all, grey);
  // The right and bottom sides are exclusive. From 2 to 18 with a width of 2, the left edge covers
  // columns 2 and 3 and the right one 16 and 17; from 3 to 17 the bottom edge covers rows 15 and
  // 16. The probes at column 18 and row 17 must therefore still be grey.
  QuilToolDrawFrame(dc, 2, 3, 18, 17, 2, RGB(0, 0, 0), RGB(255, 255, 255));
  struct Probe {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  const Probe kProbes[] = {
      {"outside", 1, 8, RGB(128, 128, 128)},
      {"left edge", 2, 8, RGB(0, 0, 0)},
      {"left, inner line", 3, 8, RGB(0, 0, 0)},
      {"inside", 4, 8, RGB(128, 128, 128)},
      {"top edge", 9, 3, RGB(0, 0, 0)},
      {"top, inner line", 9, 4, RGB(0, 0, 0)},
      {"right edge", 17, 8, RGB(255, 255, 255)},
      {"right, inner", 16, 8, RGB(255, 255, 255)},
      {"past the right", 18, 8, RGB(128, 128, 128)},
      {"bottom edge", 9, 16, RGB(255, 255, 255)},
      {"past the bottom", 9, 17, RGB(128, 128, 128)},
      {"top-left corner", 2, 3, RGB(0, 0, 0)},
      {"bottom-right corner", 17, 16, RGB(255, 255, 255)},
  };
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(PixelOf(dc, p.x, p.y), p.colour);
  }
  // A bitmap cannot be deleted while it is selected, so the old one goes back in first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(grey);
  DeleteDC(dc);
}

// Style 2 shades from the class background down to `shade` percent darker.
TEST_F(WindowServicesTest, TheBackgroundShadesFromTheClassColourDown) {
  const HDC dc = GetDC(parent_);
  QuilToolPaintBackground(parent_, dc, 2, 40);
  RECT client;
  GetClientRect(parent_, &client);
  const COLORREF top = PixelOf(dc, 10, 0);
  // The client's bottom is exclusive, so its last row is one less.
  const COLORREF bottom = PixelOf(dc, 10, client.bottom - 1);
  EXPECT_EQ(top, RGB(128, 128, 128));
  // Whole-number division drops the fraction: 7680 / 100 gives 76, not 77.
  EXPECT_EQ(bottom, RGB(76, 76, 76));                      // 128 * 60 / 100.
  EXPECT_EQ(PixelOf(dc, 200, client.bottom - 1), bottom);  // Bands run across.
  // Style 1 paints over the shading with the plain class colour, although the same 40 percent is
  // passed.
  QuilToolPaintBackground(parent_, dc, 1, 40);
  EXPECT_EQ(PixelOf(dc, 10, client.bottom - 1), RGB(128, 128, 128));
  ReleaseDC(parent_, dc);
}

TEST_F(WindowServicesTest, ABitmapIsDrawnOnTheButtonWhereThePlacementSays) {
  const HWND button = CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 32,
                                   32, parent_, HMENU(23), nullptr, nullptr);
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  const HBITMAP old = SelectObject(memory, bitmap);
  const RECT all{0, 0, 8, 8};
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(memory, &all, red);
  // A bitmap can be selected into only one context at a time, so it is released here for the
  // drawing call to use.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(red);
  struct Case {
    int16_t placement;
    POINT inside, outside;
  };
  // With placement 0 the 8 by 8 bitmap starts at the corner, so (1, 1) is red and (9, 9) is not.
  // For placement 3 the red point is (12, 12), where a centred bitmap begins: (32 - 8) / 2 = 12.
  const Case kCases[] = {{0, {1, 1}, {9, 9}}, {3, {12, 12}, {1, 1}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.placement);
    const HDC dc = GetDC(button);
    const RECT whole{0, 0, 32, 32};
    // The button is whitened for each case; otherwise the red left at (1, 1) by the first would
    // spoil the second, which expects white there.
    FillRect(dc, &whole, HBRUSH(GetStockObject(WHITE_BRUSH)));
    QuilToolDrawBitmap(button, bitmap, 0, c.placement, SRCCOPY);
    EXPECT_EQ(PixelOf(dc, c.inside.x, c.inside.y), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(dc, c.outside.x, c.outside.y), RGB(255, 255, 255));
    ReleaseDC(button, dc);
  }
  DeleteObject(bitmap);  // The caller's to delete, and still selectable.
}

TEST_F(WindowServicesTest, ARefusedStartUpSaysSoInATaskModalErrorBox) {
  std::vector<MessageBoxCall> boxes;
  // Answers OK at once and keeps a copy of the call for the checks below.
  SetMessageBoxHook([&](const MessageBoxCall& call) {
    boxes.push_back(call);
    return IDOK;
  });
  QuilToolStartupRefused(nullptr);
  // Cleared before the checks, because an ASSERT that fails leaves the test, and the hook refers
  // to the local vector.
  SetMessageBoxHook({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Start-up Refused");
  EXPECT_EQ(boxes[0].text,
            "The program cannot start: the database engine refused its session.\n"
            "Another program may be using the same user number; try again.");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

TEST_F(WindowServicesTest, APreparedDialogIsCentredOverItsOwner) {
  // Made at the screen's corner and without WS_VISIBLE, so the position checked below can only
  // come from the preparation.
  const HWND dialog = CreateWindow("CompanionServicesParent", "Dialog", WS_POPUP, 0, 0, 100, 60,
                                   parent_, nullptr, nullptr, nullptr);
  QuilToolPrepareDialog(dialog, 0);
  RECT owner, r;
  GetWindowRect(parent_, &owner);
  GetWindowRect(dialog, &r);
  // With the owner at 50, 50 the dialog lands at 50 + 100 = 150 across and 50 + 70 = 120 down.
  EXPECT_EQ(r.left, owner.left + (300 - 100) / 2);
  EXPECT_EQ(r.top, owner.top + (200 - 60) / 2);
  EXPECT_EQ(r.right - r.left, 100);
  // A dialog bigger than the screen keeps its top left corner on it.
  MoveWindow(dialog, 0, 0, 5000, 4000, FALSE);
  // Plain centring would now put the left side at 50 + (300 - 5000) / 2 = -2300 and the top at 50
  // + (200 - 4000) / 2 = -1850, so both are held at 0.
  QuilToolPrepareDialog(dialog, 0);
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace quiltool::test
