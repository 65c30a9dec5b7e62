// The table viewer control, driven by messages as a program drives it:
// pages loaded forward and back compared with a plain walk of the table,
// pages the viewer loads itself when the selection or the view passes the
// loaded rows, refresh and sync after rows were deleted, the columns of a
// PROJECT, the cell messages, keyboard, mouse, notifications, column
// resizing, title colours from the parent, and loads refused while one runs.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/file.h"
#include "platform/api/gdi_test_hooks.h"
#include "platform/api/test_hooks.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/support/headless.h"

namespace quil::window::test {
namespace {

constexpr WORD kViewerId = 77;

struct Notification {
  WORD id;
  WORD code;
  bool from_viewer;
  friend bool operator==(const Notification&, const Notification&) = default;
};

// NUMS: N N 6 (primary key), NAME C 10, DUE D -- 25 rows, N = 1 to 25.
class ViewerTest : public WindowTest {
 protected:
  ViewerTest() {
    MakeCatalog({{.name = "NUMS",
                  .file = "NUMS.DBF",
                  .index = "NU",
                  .columns = {{"N", QXType_Numeric, 6},
                              {"NAME", QXType_Character, 10},
                              {"DUE", QXType_Date}},
                  .primary_key = "N"},
                 {.name = "NONE",
                  .file = "NONE.DBF",
                  .index = "NO",
                  .columns = {{"ID", QXType_Character, 4}},
                  .primary_key = "ID"}});
    nums_ = Open("NUMS");
    for (int n = 1; n <= 25; ++n) {
      const std::string row = "N = " + std::to_string(n) + ", NAME = ^Row " + std::to_string(n) +
                              "^, DUE = 199309" + (n < 10 ? "0" : "") + std::to_string(n);
      Add(nums_, row.c_str());
    }
  }
  ~ViewerTest() override {
    if (IsWindow(viewer_)) DestroyWindow(viewer_);
  }

  // A viewer of `style`, attached to `table` and arranged; page size
  // `page` (0: as many as fit).
  HWND MakeViewer(QXTABLE table, DWORD style = QXTBS_RAISEDTITLES, int page = 4, int width = 400,
                  int height = 200) {
    viewer_ = CreateWindow(QX_TABLE_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10,
                           width, height, parent_, HMENU(kViewerId), nullptr, nullptr);
    EXPECT_TRUE(viewer_);
    EXPECT_EQ(SendMessage(viewer_, TBV_ATTACH, 0, MAKELPARAM(user_, table)), 0);
    EXPECT_EQ(SendMessage(viewer_, TBV_ARRANGE, 0, 0), 0);
    SendMessage(viewer_, TBV_SETPAGESIZE, static_cast<WPARAM>(page), 0);
    return viewer_;
  }
  HWND Data() const { return HWND(GetWindowWord(viewer_, 0)); }

  LRESULT Send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendMessage(viewer_, message, wparam, lparam);
  }

  // The text of a loaded cell, through TBV_GETCELLLENGTH and a global block
  // of that size (TBV_GETCELLTEXT); nullopt outside the loaded rows.
  std::optional<std::string> Cell(int row, int column = 1) {
    const LPARAM cell = MAKELPARAM(static_cast<WORD>(row), static_cast<WORD>(column));
    const LRESULT length = Send(TBV_GETCELLLENGTH, 0, cell);
    if (length < 0) return std::nullopt;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(length));
    EXPECT_EQ(Send(TBV_GETCELLTEXT, block.value(), cell), 0);
    std::string text(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
  }
  // The texts of a column (NAME by default) of the loaded rows.
  Strings Page(int column = 1) {
    Strings names;
    for (int row = 0; std::optional<std::string> name = Cell(row, column); ++row)
      names.push_back(*name);
    return names;
  }
  // The name of the current row, or "" without one.
  std::string Current() {
    const LRESULT selection = Send(TBV_GETSELECTION);
    if (selection == -1) return "";
    return Cell(LOWORD(selection)).value_or("?");
  }
  static Strings Names(int from, int to) {
    Strings names;
    for (int n = from; n <= to; ++n)
      names.push_back("Row " + std::to_string(n));
    return names;
  }

  // The WM_COMMANDs posted to the parent since the last call.
  std::vector<Notification> TakeNotifications() {
    std::vector<Notification> posted;
    MSG msg;
    while (PeekMessage(&msg, parent_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      posted.push_back(
          Notification{msg.wParam, HIWORD(msg.lParam), LOWORD(msg.lParam) == viewer_.value()});
    }
    return posted;
  }
  void Key(int key) { Send(WM_KEYDOWN, static_cast<WPARAM>(key), 1); }

  QXTABLE nums_ = 0;
  HWND viewer_;
};

// Pages forward and back, with a program moving the table's cursor
// between them, are always a stretch of the plain walk: nothing skipped,
// nothing repeated.
TEST_F(ViewerTest, PagesForwardAndBackAreStretchesOfThePlainWalk) {
  ASSERT_EQ(Rows(nums_, {"NAME"}), Names(1, 25)) << "the plain walk the pages are taken from";
  MakeViewer(nums_);
  EXPECT_EQ(Send(TBV_ATTOP), 1) << "before the first load";
  struct Step {
    UINT message;
    Strings page;
    int at_top, at_end;
  };
  const Step kSteps[] = {
      {TBV_LOADNEXT, Names(1, 4), 0, 0},       {TBV_LOADNEXT, Names(5, 8), 0, 0},
      {TBV_LOADPREVIOUS, Names(1, 4), 0, 0},   {TBV_LOADPREVIOUS, Names(1, 4), 1, 0},
      {TBV_LOADNEXT, Names(5, 8), 0, 0},       {TBV_LOADNEXT, Names(9, 12), 0, 0},
      {TBV_LOADNEXT, Names(13, 16), 0, 0},     {TBV_LOADNEXT, Names(17, 20), 0, 0},
      {TBV_LOADNEXT, Names(21, 24), 0, 0},     {TBV_LOADNEXT, Names(25, 25), 0, 1},
      {TBV_LOADNEXT, Names(25, 25), 0, 1},     {TBV_LOADPREVIOUS, Names(21, 24), 0, 0},
      {TBV_LOADPREVIOUS, Names(17, 20), 0, 0}, {TBV_LOADNEXT, Names(21, 24), 0, 0},
  };
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    const Step& step = kSteps[i];
    SCOPED_TRACE(i);
    uint8_t found = 0;
    ASSERT_EQ(DB_GETFIRSTROW(user_, nums_, &found), 1);  // The program moves the cursor.
    EXPECT_EQ(Send(step.message), 0);
    EXPECT_EQ(Page(), step.page);
    EXPECT_EQ(Send(TBV_ATTOP), step.at_top);
    EXPECT_EQ(Send(TBV_ATEND), step.at_end);
  }
  EXPECT_EQ(TakeDelivered(), Strings{});
}

// A page that reaches the start early is the first page.
TEST_F(ViewerTest, APreviousPageThatReachesTheStartIsTheFirstPage) {
  MakeViewer(nums_, QXTBS_RAISEDTITLES, 3);
  EXPECT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Page(), Names(1, 3));
  Key(VK_DOWN);  // Selects row 1; Down twice more, then the next page comes.
  for (int i = 0; i < 3; ++i)
    Key(VK_DOWN);
  EXPECT_EQ(Current(), "Row 4");
  EXPECT_EQ(Page(), Names(2, 4));
  EXPECT_EQ(Send(TBV_LOADPREVIOUS), 0);
  EXPECT_EQ(Page(), Names(1, 3));
  EXPECT_EQ(Send(TBV_ATTOP), 1);
}

TEST_F(ViewerTest, AnEmptyTableShowsNothingAndKeysSelectNothing) {
  MakeViewer(Open("NONE"));
  EXPECT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Send(TBV_ATEND), 1);
  EXPECT_EQ(Send(TBV_GETSELECTION), -1);
  EXPECT_EQ(Page(), Strings{});
  for (int key : {VK_DOWN, VK_SPACE, VK_NEXT, VK_RETURN})
    Key(key);
  EXPECT_EQ(Send(TBV_GETSELECTION), -1);
  EXPECT_EQ(TakeNotifications(), std::vector<Notification>{});
  EXPECT_EQ(Send(TBV_SYNCCURSOR), -1);
}

// Down from the last loaded row loads the next page itself, and so on to
// the table's end and back: every row can be reached, in the walk's order,
// while the viewer never holds more than a page.
TEST_F(ViewerTest, TheSelectionWalksTheWholeTableOnePageAtATime) {
  MakeViewer(nums_);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  Strings down, up;
  Key(VK_DOWN);  // The first key selects the first row.
  down.push_back(Current());
  for (int i = 0; i < 30; ++i) {
    Key(VK_DOWN);
    if (Current() != down.back()) down.push_back(Current());
    EXPECT_LE(Page().size(), 4u);
  }
  EXPECT_EQ(down, Names(1, 25));
  up.push_back(Current());
  for (int i = 0; i < 30; ++i) {
    Key(VK_UP);
    if (Current() != up.back()) up.push_back(Current());
    EXPECT_LE(Page().size(), 4u);
  }
  Strings backwards = Names(1, 25);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(up, backwards);
  // Every move was told, with the control's id.
  const std::vector<Notification> told = TakeNotifications();
  EXPECT_EQ(told.size(), 25u + 24u);
  for (const Notification& n : told)
    EXPECT_EQ(n, (Notification{kViewerId, QXTBN_SELCHANGE, true}));
  Key(VK_RETURN);
  EXPECT_EQ(TakeNotifications(), (std::vector<Notification>{{kViewerId, QXTBN_DBLCLK, true}}));
}

TEST_F(ViewerTest, PageKeysAndTheScrollBarGoOnPastTheLoadedRows) {
  MakeViewer(nums_, QXTBS_RAISEDTITLES, 0, 400, 200);  // As many as fit.
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  const int fit = static_cast<int>(Page().size());
  ASSERT_GT(fit, 2);
  ASSERT_LT(fit, 25);
  Key(VK_NEXT);  // Selects the first row.
  Key(VK_NEXT);
  EXPECT_EQ(Current(), "Row " + std::to_string(1 + fit));
  Key(VK_NEXT);
  EXPECT_EQ(Current(), "Row " + std::to_string(1 + 2 * fit));
  Key(VK_PRIOR);
  EXPECT_EQ(Current(), "Row " + std::to_string(1 + fit));
  EXPECT_LE(static_cast<int>(Page().size()), fit);

  // The scroll bar: a line down at the bottom of the loaded rows brings the
  // next row in, a line up at their top the one before; the view moves on
  // by one row each time.
  ASSERT_EQ(Send(TBV_REFRESH, 0, -1), 0);
  EXPECT_EQ(Page(), Names(1 + fit, 2 * fit)) << "refreshed from the first loaded row";
  SendMessage(Data(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Page(), Names(2 + fit, 2 * fit + 1));
  SendMessage(Data(), WM_VSCROLL, SB_LINEUP, 0);
  SendMessage(Data(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Page(), Names(fit, 2 * fit - 1));
}

// After the first loaded row was deleted, refresh starts at the first one
// still there. Its probe leaves the caller's switch and warnings as they
// were: no entry of a row it did not find.
TEST_F(ViewerTest, RefreshAfterADeleteStartsAtTheFirstLoadedRowStillThere) {
  MakeViewer(nums_);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Page(), Names(5, 8));
  ASSERT_EQ(Send(TBV_SELECT, 0, MAKELPARAM(0, 0)), 0);
  ASSERT_EQ(Send(TBV_SYNCCURSOR), 0);
  char name[16] = "";
  ASSERT_EQ(DB_GETTEXT(user_, nums_, "NAME", name), 1);
  EXPECT_STREQ(name, "Row 5");
  uint8_t found = 0;
  ASSERT_EQ(DB_DELETEROW(user_, nums_, &found), 1);

  DB_ENABLEERRORHANDLING(user_, 0);
  DB_ADDWARNING(user_, "pending");
  EXPECT_EQ(Send(TBV_SYNCCURSOR), -1) << "the selected row is gone";
  DB_CLEARWARNINGS(user_);
  DB_ADDWARNING(user_, "pending");
  EXPECT_EQ(Send(TBV_REFRESH, 0, 2), 0);
  EXPECT_EQ(Page(), Names(6, 9));
  EXPECT_EQ(Current(), "Row 8");
  DB_ENABLEERRORHANDLING(user_, 1);  // Still off, with only what was there before.
  DB_WARNING(user_);
  EXPECT_EQ(TakeDelivered(), Strings{"pending"});

  ASSERT_EQ(Send(TBV_LOADNEXT), 0);  // Goes on after the refreshed page.
  EXPECT_EQ(Page(), Names(10, 13));
}

// Refresh after every row was deleted shows none: the rows it held are
// gone, and nothing is selected that a sync could look for.
TEST_F(ViewerTest, RefreshOfATableEmptiedShowsNoRows) {
  MakeViewer(nums_);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  ASSERT_EQ(Send(TBV_SELECT, 0, MAKELPARAM(1, 0)), 0);
  ASSERT_EQ(DB_DELETEROWS(user_, nums_, ""), 1);
  EXPECT_EQ(Send(TBV_REFRESH, 0, -1), 0);
  EXPECT_EQ(Page(), Strings{});
  EXPECT_EQ(Send(TBV_GETSELECTION), -1);
  EXPECT_EQ(Send(TBV_SYNCCURSOR), -1);
  EXPECT_EQ(Send(TBV_ATEND), 1);
  Add(nums_, "N = 30, NAME = ^Back^");
  EXPECT_EQ(Send(TBV_REFRESH, 0, -1), 0);
  EXPECT_EQ(Page(), Strings{"Back"});
  EXPECT_EQ(TakeDelivered(), Strings{});
}

// Names and texts count the visible columns while the column type and
// width calls count the definition's list: the viewer must read each
// column's own type, or a PROJECT's columns get their neighbours' types.
TEST_F(ViewerTest, APROJECTsColumnsShowTheirOwnTypes) {
  ASSERT_EQ(DB_CREATEDERIVEDTABLE(user_, "SHOP", "LATE", "NUMS PROJECT ( NAME, DUE )"), 1);
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  MakeViewer(Open("LATE"), QXTBS_RAISEDTITLES | QXTBS_GRIDLINES, 2);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Cell(0, 0), "Row 1");
  EXPECT_EQ(Cell(0, 1), "01.09.1993") << "a date, in the default picture";

  StartDrawLog(Data());
  quil::test::Render(viewer_);
  StopDrawLog(Data());
  std::vector<DrawCall> texts;
  for (const DrawCall& call : TakeDrawLog(Data())) {
    if (call.op == "DrawText") texts.push_back(call);
  }
  ASSERT_GE(texts.size(), 2u);
  // NAME is a left-aligned column of 10 characters (N, at its position in
  // the definition, would be a right-aligned one of 6), inset 2 pixels.
  TEXTMETRIC metrics;
  HDC dc = GetDC(Data());
  GetTextMetrics(dc, &metrics);
  ReleaseDC(Data(), dc);
  const int name_width = metrics.tmAveCharWidth * 10 * 5 / 3;
  EXPECT_EQ(texts[0].text, "Row 1");
  EXPECT_EQ(texts[0].rect.left, 2);
  EXPECT_EQ(texts[1].text, "01.09.1993");
  EXPECT_EQ(texts[1].rect.left, name_width + 2);
}

TEST_F(ViewerTest, CellMessagesCopyNoMoreThanTheBlockHolds) {
  MakeViewer(nums_);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Send(TBV_GETCELLLENGTH, 0, MAKELPARAM(1, 1)), 6);  // "Row 2" + 1.
  HGLOBAL block = GlobalAlloc(GHND, 4);
  char* bytes = static_cast<char*>(GlobalLock(block));
  EXPECT_EQ(Send(TBV_GETCELLTEXT, block.value(), MAKELPARAM(1, 1)), 0);
  EXPECT_EQ(std::string(bytes, 4), std::string("Row\0", 4));
  GlobalUnlock(block);
  GlobalFree(block);
  struct Case {
    const char* what;
    LPARAM cell;
  };
  const Case kBad[] = {{"row past the page", MAKELPARAM(4, 0)},
                       {"column past the columns", MAKELPARAM(0, 3)},
                       {"negative row", MAKELPARAM(0xFFFF, 0)}};
  for (const Case& c : kBad) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Send(TBV_GETCELLLENGTH, 0, c.cell), -1);
    EXPECT_EQ(Send(TBV_SELECT, 0, c.cell), -1);
  }
}

TEST_F(ViewerTest, ColumnMessagesChangeWhatIsShownOrNothing) {
  MakeViewer(nums_);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Send(TBV_SETCOLUMNS, 0, reinterpret_cast<LPARAM>("NAME, NOPE")), -1);
  EXPECT_EQ(Cell(0, 0), "1") << "unchanged";
  EXPECT_EQ(Send(TBV_SETCOLUMNS, 0, reinterpret_cast<LPARAM>("  name extra,N")), 0);
  EXPECT_EQ(Cell(0, 0), "Row 1");
  EXPECT_EQ(Cell(0, 1), "1");
  EXPECT_EQ(Send(TBV_HIDECOLUMN, 0, reinterpret_cast<LPARAM>("NOPE")), -1);
  EXPECT_EQ(Send(TBV_SHOWCOLUMN, 0, reinterpret_cast<LPARAM>("DUE")), 0);
  EXPECT_EQ(Send(TBV_SETTITLE, 2, reinterpret_cast<LPARAM>("When")), 0);
  EXPECT_EQ(Send(TBV_SHOWCOLUMN, 0, reinterpret_cast<LPARAM>("when")), 0);
  EXPECT_EQ(Send(TBV_SETTITLE, 3, reinterpret_cast<LPARAM>("x")), -1);
  EXPECT_EQ(Send(TBV_SETWIDTH, 0, 20), 0);
  EXPECT_EQ(Send(TBV_SETWIDTH, 9, 20), -1);
  EXPECT_EQ(Send(TBV_SETDATAALIGN, 0xFFFF, 1), 0);
  EXPECT_EQ(Send(TBV_SETTITLEALIGN, 1, 2), 0) << "passed on like the data alignment";
  EXPECT_EQ(Send(TBV_SETTITLEALIGN, 1, 3), -1);
  EXPECT_EQ(Send(TBV_ARRANGE), 0) << "a second arrangement does nothing";
}

TEST_F(ViewerTest, TheMouseSelectsAndDoubleClicksAndGivesTheFocusToTheControl) {
  MakeViewer(nums_, QXTBS_RAISEDTITLES | QXTBS_CELLSELECTION);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  TEXTMETRIC metrics;
  HDC dc = GetDC(Data());
  GetTextMetrics(dc, &metrics);
  ReleaseDC(Data(), dc);
  const int row_height = metrics.tmHeight + metrics.tmExternalLeading;
  const int n_width = std::max(6, metrics.tmAveCharWidth * 6 * 5 / 3);
  const LPARAM second_row_name =
      MAKELPARAM(static_cast<WORD>(n_width + 3), static_cast<WORD>(row_height + 2));
  SendMessage(Data(), WM_LBUTTONDOWN, MK_LBUTTON, second_row_name);
  SendMessage(Data(), WM_LBUTTONUP, 0, second_row_name);
  EXPECT_EQ(Send(TBV_GETSELECTION), MAKELONG(1, 1));
  EXPECT_EQ(GetFocus(), viewer_);
  SendMessage(Data(), WM_LBUTTONDBLCLK, MK_LBUTTON, second_row_name);
  SendMessage(Data(), WM_LBUTTONUP, 0, second_row_name);
  EXPECT_EQ(TakeNotifications(), (std::vector<Notification>{{kViewerId, QXTBN_SELCHANGE, true},
                                                            {kViewerId, QXTBN_DBLCLK, true}}));
  // Below the loaded rows nothing is selected.
  SendMessage(Data(), WM_LBUTTONDOWN, MK_LBUTTON,
              MAKELPARAM(5, static_cast<WORD>(4 * row_height + 2)));
  EXPECT_EQ(Send(TBV_GETSELECTION), MAKELONG(1, 1));
  Key(VK_RIGHT);
  EXPECT_EQ(Send(TBV_GETSELECTION), MAKELONG(1, 2));
  Key(VK_HOME);
  EXPECT_EQ(Send(TBV_GETSELECTION), MAKELONG(1, 0));
  EXPECT_EQ(Send(WM_GETDLGCODE), 256);
}

TEST_F(ViewerTest, TitlesResizeTheirColumnsToNoLessThanSixPixels) {
  MakeViewer(nums_, QXTBS_BUTTONTITLES);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  HWND title = ChildWindowFromPoint(viewer_, POINT{3, 3});
  ASSERT_TRUE(title);
  char kind[32] = "";
  GetClassName(title, kind, sizeof kind);
  ASSERT_STREQ(kind, QX_TABLE_TITLE_CLASS);
  SendMessage(title, WM_SETCURSOR, title.value(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));

  RECT before;
  GetWindowRect(title, &before);
  StartDrawLog(Data());
  SendMessage(title, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  SendMessage(title, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 5));
  SendMessage(title, WM_LBUTTONUP, 0, MAKELPARAM(30, 5));
  StopDrawLog(Data());
  RECT after;
  GetWindowRect(title, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left + 20);
  // The line follows the pointer, drawn by inverting: each one drawn twice.
  std::vector<int> lines;
  for (const DrawCall& call : TakeDrawLog(Data())) {
    if (call.op == "LineTo" && call.rop == R2_NOT) lines.push_back(call.rect.left);
  }
  EXPECT_EQ(lines, (std::vector<int>{10, 10, 30, 30}));

  SendMessage(title, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
  SendMessage(title, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-500), 5));
  GetWindowRect(title, &after);
  EXPECT_EQ(after.right - after.left, 6);

  // Without resizing the title keeps the arrow.
  DestroyWindow(viewer_);
  MakeViewer(nums_, QXTBS_BUTTONTITLES | QXTBS_NORESIZE);
  title = ChildWindowFromPoint(viewer_, POINT{3, 3});
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  SendMessage(title, WM_SETCURSOR, title.value(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
}

// ---- Title colours, pictures ------------------------------------------------------

HBRUSH g_title_brush;
std::vector<LPARAM> g_color_requests;
LONG g_parent_proc = 0;

LRESULT ColouringParent(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CTLCOLOR) {
    g_color_requests.push_back(lparam);
    SetTextColor(HDC(wparam), RGB(255, 255, 255));
    return g_title_brush.value();
  }
  return CallWindowProc(g_parent_proc, hwnd, message, wparam, lparam);
}

// Flat titles take their brush and text colour from the program's window.
TEST_F(ViewerTest, FlatTitlesAskTheParentForTheirColours) {
  g_title_brush = CreateSolidBrush(RGB(0, 128, 128));
  g_color_requests.clear();
  g_parent_proc = SetWindowLong(parent_, GWL_WNDPROC, MakeProcToken(&ColouringParent));
  MakeViewer(nums_, QXTBS_FLATTITLES);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  const QImage image = quil::test::Render(viewer_);
  ASSERT_FALSE(g_color_requests.empty());
  HWND first_title = ChildWindowFromPoint(viewer_, POINT{3, 3});
  for (const LPARAM request : g_color_requests)
    EXPECT_EQ(HIWORD(request), 0x65);
  EXPECT_NE(std::find(g_color_requests.begin(), g_color_requests.end(),
                      MAKELPARAM(first_title.value(), 0x65)),
            g_color_requests.end())
      << "each title asks for itself";
  // The title's background (clear of its text and underline) is the brush.
  EXPECT_EQ(image.pixel(1 + 2, 1 + 2), qRgb(0, 128, 128));  // Inside the frame's border.
  DestroyWindow(viewer_);
  SetWindowLong(parent_, GWL_WNDPROC, g_parent_proc);
  DeleteObject(g_title_brush);
}

// A picture of the grid the desk shows: raised titles, grid lines, a
// selected row with the focus. Compared with tests/data/table_viewer.png.
TEST_F(ViewerTest, TheGridLooksAsItsPicture) {
  MakeViewer(nums_, QXTBS_RAISEDTITLES | QXTBS_NORESIZE | QXTBS_GRIDLINES, 0, 360, 150);
  ASSERT_EQ(Send(TBV_SETDATAALIGN, 1, 1), 0);  // NAME centred.
  ASSERT_EQ(Send(TBV_SETTITLEALIGN, 0xFFFF, 1), 0);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  SetFocus(viewer_);
  ASSERT_EQ(Send(TBV_SELECT, 0, MAKELPARAM(1, 0)), 0);
  EXPECT_TRUE(quil::test::MatchesReference(quil::test::Render(viewer_), "table_viewer.png"));
}

// ---- Loads and nested message loops ----------------------------------------------

std::function<void()> g_during_report;
std::string g_report_text;
void ActDuringReport(const char* text) {
  g_report_text = text;
  if (g_during_report) g_during_report();
}

TEST_F(ViewerTest, LoadsAskedForWhileALoadRunsAreRefusedAndTheRowsStayWhole) {
  MakeCatalogNamed("MEMO", {{.name = "MEMOS",
                             .file = "MEMOS.DBF",
                             .index = "ME",
                             .columns = {{"ID", QXType_Character, 4}, {"BODY", QXType_Memo}},
                             .primary_key = "ID"}});
  const QXTABLE memos = Open("MEMOS");
  // Memos long enough that each lies in blocks of its own (a read of the
  // next page's memo reaches the file), short enough for the row memory's
  // blocks of 20000 bytes.
  for (int i = 1; i <= 8; ++i) {
    const std::string row =
        "ID = ^M" + std::to_string(i) + "^, BODY = ^" + std::string(15000, 'm') + "^";
    Add(memos, row.c_str());
  }
  ASSERT_EQ(DB_CLOSETABLE(user_, memos), 1);

  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "the window destroyed meanwhile" : "loads asked for meanwhile");
    const QXTABLE fresh = Open("MEMOS");  // Nothing of its files read yet.
    MakeViewer(fresh);
    ASSERT_EQ(Send(TBV_LOADNEXT), 0);
    std::vector<LRESULT> nested;
    Strings page_meanwhile;
    g_during_report = [&] {
      DisarmFileFaults();
      for (UINT message : {TBV_LOADNEXT, TBV_LOADPREVIOUS, TBV_ATTACH, TBV_SYNCCURSOR})
        nested.push_back(Send(message, 0, message == TBV_ATTACH ? MAKELPARAM(user_, fresh) : 0));
      nested.push_back(Send(TBV_REFRESH, 0, -1));
      page_meanwhile = Page(0);
      // Columns reordered meanwhile: the load reads what it set out to.
      EXPECT_EQ(Send(TBV_SETCOLUMNS, 0, reinterpret_cast<LPARAM>("BODY, ID")), 0);
      if (destroy) DestroyWindow(viewer_);
    };
    DB_SETWARNINGPROC(user_, &ActDuringReport);
    ArmFileFault(FileOp::kRead, 1, kDosDiskReadError);
    EXPECT_EQ(Send(TBV_LOADNEXT), -1);
    DisarmFileFaults();
    g_during_report = nullptr;
    EXPECT_EQ(nested, (std::vector<LRESULT>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(page_meanwhile, (Strings{"M1", "M2", "M3", "M4"}));
    // The load's first read of the files fails: the check of the
    // directory's commit log that its first call makes, or the read of a
    // row's memo.
    EXPECT_NE(g_report_text.find("Disk read error"), std::string::npos)
        << "the box came while the load read the files: " << g_report_text;
    if (destroy) {
      EXPECT_FALSE(IsWindow(viewer_));
    } else {
      EXPECT_EQ(Page(1), (Strings{"M1", "M2", "M3", "M4"})) << "the old page, whole";
      EXPECT_EQ(Send(TBV_LOADNEXT), 0);
      EXPECT_EQ(Page(1), (Strings{"M5", "M6", "M7", "M8"})) << "ID is now the second column";
      DestroyWindow(viewer_);
    }
    ASSERT_EQ(DB_CLOSETABLE(user_, fresh), 1);
  }
}

// BLOBS (ID, PIC Binary, NOTE Memo): a picture in the first row only, and
// a memo too long for a block of the row memory in the third.
class BinaryAndMemoTest : public ViewerTest {
 protected:
  BinaryAndMemoTest() {
    MakeCatalogNamed(
        "BLOB",
        {{.name = "BLOBS",
          .file = "BLOBS.DBF",
          .index = "BL",
          .columns = {{"ID", QXType_Character, 4}, {"PIC", QXType_Binary}, {"NOTE", QXType_Memo}},
          .primary_key = "ID"}});
    blobs_ = Open("BLOBS");
    const char bytes[] = {1, 2, 3};
    EXPECT_EQ(DB_BUFFERCLEAR(user_, blobs_), 1);
    EXPECT_EQ(DB_PUTTEXT(user_, blobs_, "ID", "B1"), 1);
    EXPECT_EQ(DB_PUTBINARY(user_, blobs_, "PIC", bytes, 3), 1);
    EXPECT_EQ(DB_BUFFERADD(user_, blobs_), 1);
    Add(blobs_, "ID = ^B2^, NOTE = ^short^");
    Add(blobs_, ("ID = ^B3^, NOTE = ^" + std::string(25000, 'n') + "^").c_str());
    Add(blobs_, "ID = ^B4^");
  }
  QXTABLE blobs_ = 0;
};

TEST_F(BinaryAndMemoTest, ABinaryCellSaysWhetherItHoldsData) {
  MakeViewer(blobs_, QXTBS_RAISEDTITLES, 2);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Page(1), (Strings{"** data **", ""}));
  EXPECT_EQ(Page(2), (Strings{"", "short"}));
}

// The row memory's limits stay the bound: a cell larger than a block
// (20000 bytes after the first load) cannot be had, and the load stops
// before its row.
TEST_F(BinaryAndMemoTest, ARowLargerThanABlockOfRowMemoryEndsTheLoadBeforeIt) {
  MakeViewer(blobs_, QXTBS_RAISEDTITLES, 4);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0) << "the first blocks hold 64000 bytes";
  EXPECT_EQ(Page(0), (Strings{"B1", "B2", "B3", "B4"}));
  EXPECT_EQ(Send(TBV_REFRESH, 0, -1), -1);
  EXPECT_EQ(Page(0), (Strings{"B1", "B2"}));
  EXPECT_EQ(TakeDelivered(), Strings{});
}

TEST_F(ViewerTest, AViewerWithoutSelectionRefusesOneAndScrollsByKeys) {
  MakeViewer(nums_, QXTBS_NOSELECTION, 0, 400, 100);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  EXPECT_EQ(Send(TBV_SELECT, 0, MAKELPARAM(0, 0)), -1);
  EXPECT_EQ(Send(TBV_GETSELECTION), -1);
  const std::string top = Page().front();
  Key(VK_NEXT);
  EXPECT_NE(Page().front(), top) << "the next rows came in";
  EXPECT_EQ(Send(TBV_GETSELECTION), -1);
  EXPECT_EQ(TakeNotifications(), std::vector<Notification>{});
}

TEST_F(ViewerTest, ANewFontChangesTheRowHeightAndTheRowsThatFit) {
  MakeViewer(nums_, QXTBS_RAISEDTITLES, 0, 400, 200);
  ASSERT_EQ(Send(TBV_LOADNEXT), 0);
  const std::size_t fit = Page().size();
  HFONT big = CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  Send(WM_SETFONT, big.value(), 1);
  EXPECT_EQ(Send(WM_GETFONT), big.value());
  ASSERT_EQ(Send(TBV_REFRESH, 0, -1), 0);
  EXPECT_LT(Page().size(), fit);
  DestroyWindow(viewer_);
  DeleteObject(big);
}

}  // namespace
}  // namespace quil::window::test
