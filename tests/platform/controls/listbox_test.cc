// The list box: sorted items, the LB_ messages and their errors, selection by
// program, mouse and keys, and the notifications (LBN_SELCHANGE and
// LBN_DBLCLK only with LBS_NOTIFY; the focus ones always).
#include <string>
#include <vector>

#include <QEvent>
#include <QImage>
#include <QListView>
#include <QObject>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"
#include "tests/support/headless.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

LPARAM Text(const char* text) {
  return reinterpret_cast<LPARAM>(text);
}

std::vector<std::string> Items(HWND list) {
  std::vector<std::string> items;
  const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto index = static_cast<WPARAM>(i);
    std::string item(static_cast<std::size_t>(SendMessage(list, LB_GETTEXTLEN, index, 0)), '\0');
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, index, Text(item.data())),
              static_cast<LRESULT>(item.size()));
    items.push_back(item);
  }
  return items;
}

class ListBoxTest : public ParentTest<NoScreenTest> {
 protected:
  HWND Make(DWORD style) {
    return parent().Child("LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | style, 10, 10, 120,
                          100, 35);
  }
};

// Sorting ignores case (Windows-1252 letters included) and keeps equal
// items in the order they came; LB_ADDSTRING returns the place.
TEST_F(ListBoxTest, SortedInsertIgnoresCaseAndKeepsDuplicates) {
  const HWND list = Make(LBS_SORT);
  struct Add {
    const char* text;
    LRESULT place;
  };
  const Add kAdds[] = {{"pear", 0},
                       {"Apple", 0},
                       {"banana", 1},
                       {"apple", 1},
                       {"\xC9"
                        "clair",
                        4},
                       {"PEAR", 4},
                       {"cherry", 3}};
  for (const Add& a : kAdds) {
    SCOPED_TRACE(a.text);
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, Text(a.text)), a.place);
  }
  EXPECT_EQ(Items(list), (Lines{"Apple", "apple", "banana", "cherry", "pear", "PEAR",
                                "\xC9"
                                "clair"}));
  // Without LBS_SORT items stay where they are put.
  const HWND plain = Make(0);
  SendMessage(plain, LB_ADDSTRING, 0, Text("b"));
  SendMessage(plain, LB_ADDSTRING, 0, Text("a"));
  EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, 1, Text("c")), 1);
  EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, 0xFFFF, Text("d")), 3);
  EXPECT_EQ(SendMessage(plain, LB_INSERTSTRING, 9, Text("e")), LB_ERR);
  EXPECT_EQ(Items(plain), (Lines{"b", "c", "a", "d"}));
}

TEST_F(ListBoxTest, SelectionFollowsInsertsAndDeletes) {
  const HWND list = Make(LBS_SORT);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  for (const char* s : {"b", "d", "f"})
    SendMessage(list, LB_ADDSTRING, 0, Text(s));
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
  SendMessage(list, LB_ADDSTRING, 0, Text("a"));  // Before the selected item.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  char text[8];
  SendMessage(list, LB_GETTEXT, 2, Text(text));
  EXPECT_STREQ(text, "d");
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 3);  // Returns what is left.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 5, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 7, 0), LB_ERR);
  SendMessage(list, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0xFFFF, 0), LB_ERR);  // -1: none, and says LB_ERR.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, FindingAndSelectingByText) {
  const HWND list = Make(LBS_SORT);
  for (const char* s : {"Hardware", "hard disk", "Software", "soft"}) {
    SendMessage(list, LB_ADDSTRING, 0, Text(s));
  }
  // hard disk, Hardware, soft, Software.
  struct Case {
    const char* what;
    UINT message;
    int after;
    const char* text;
    LRESULT found;
  };
  const Case kCases[] = {
      {"prefix from the start", LB_FINDSTRING, -1, "HARD", 0},
      {"prefix after an item", LB_FINDSTRING, 0, "hard", 1},
      {"prefix wraps round", LB_FINDSTRING, 3, "hard", 0},
      {"exact ignores case", LB_FINDSTRINGEXACT, -1, "SOFTWARE", 3},
      {"exact is not a prefix", LB_FINDSTRINGEXACT, -1, "Soft", 2},
      {"nothing", LB_FINDSTRING, -1, "x", LB_ERR},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessage(list, c.message, static_cast<WPARAM>(c.after), Text(c.text)), c.found);
  }
  EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, 0xFFFF, Text("so")), 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 1, 0x12345678), 0);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 0x12345678);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 9, 0), LB_ERR);
}

// Keys select and tell a notifying list's parent; a character selects the
// next item starting with it.
TEST_F(ListBoxTest, KeysSelectAndNotify) {
  const HWND list = Make(LBS_NOTIFY);
  for (const char* s : {"alpha", "beta", "gamma", "bravo"})
    SendMessage(list, LB_ADDSTRING, 0, Text(s));
  parent().Take();
  struct Step {
    UINT message;
    WPARAM key;
    LRESULT selected;
    bool notified;
  };
  const Step kSteps[] = {
      {WM_KEYDOWN, VK_DOWN, 0, true},  // From nothing to the first item.
      {WM_KEYDOWN, VK_DOWN, 1, true},  {WM_KEYDOWN, VK_END, 3, true},
      {WM_KEYDOWN, VK_DOWN, 3, false},  // Already at the end: no change, no word.
      {WM_KEYDOWN, VK_HOME, 0, true},  {WM_CHAR, 'b', 1, true},
      {WM_CHAR, 'b', 3, true},  // The next one starting with b.
      {WM_CHAR, 'z', 3, false},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(testing::Message() << s.message << " " << s.key);
    SendMessage(list, s.message, s.key, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), s.selected);
    EXPECT_EQ(parent().Take(), s.notified ? Lines{"WM_COMMAND 35 LBN_SELCHANGE"} : Lines{});
  }
  const HWND quiet = Make(0);
  SendMessage(quiet, LB_ADDSTRING, 0, Text("x"));
  parent().Take();
  SendMessage(quiet, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(parent().Take(), Lines{});
}

TEST_F(ListBoxTest, FocusIsAnnouncedWithOrWithoutNotify) {
  const HWND list = Make(0);
  parent().Take();
  SetFocus(list);
  SetFocus(nullptr);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 35 LBN_SETFOCUS", "WM_COMMAND 35 LBN_KILLFOCUS"}));
}

class ListBoxScreenTest : public ParentTest<ScreenTest> {
 protected:
  HWND Make(DWORD style) {
    const HWND list = parent().Child("LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | style, 10,
                                     10, 120, 100, 35);
    for (const char* s : {"one", "two", "three"})
      SendMessage(list, LB_ADDSTRING, 0, Text(s));
    Pump();
    parent().Take();
    return list;
  }

  // The client y of the middle of item `index`.
  static int RowY(HWND list, int index) {
    RECT item;
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return (item.top + item.bottom) / 2;
  }
};

TEST_F(ListBoxScreenTest, ClickSelectsAndDoubleClickNeedsNotify) {
  const HWND notifying = Make(LBS_NOTIFY);
  Click(notifying, 20, RowY(notifying, 1));
  EXPECT_EQ(SendMessage(notifying, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), notifying);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 35 LBN_SETFOCUS", "WM_COMMAND 35 LBN_SELCHANGE"}));
  DoubleClick(notifying, 20, RowY(notifying, 2));
  EXPECT_EQ(SendMessage(notifying, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 35 LBN_SELCHANGE", "WM_COMMAND 35 LBN_DBLCLK",
                                    "WM_COMMAND 35 LBN_SELCHANGE"}));
  DestroyWindow(notifying);
  parent().Take();

  const HWND quiet = Make(0);
  DoubleClick(quiet, 20, RowY(quiet, 0));
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 35 LBN_SETFOCUS"}));
}

// Dragging over the items moves the selection; the release tells the parent.
TEST_F(ListBoxScreenTest, DragSelectsWhileTheButtonIsDown) {
  const HWND list = Make(LBS_NOTIFY);
  Press(list, 20, RowY(list, 0));
  EXPECT_EQ(GetCapture(), list);
  MoveTo(list, 20, RowY(list, 2));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  Release(list, 20, RowY(list, 2));
  EXPECT_EQ(GetCapture(), HWND());
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 35 LBN_SETFOCUS", "WM_COMMAND 35 LBN_SELCHANGE"}));
}

// The leftmost column of a rendered row with a dark pixel, or -1.
int FirstInkColumn(const QImage& image, int top, int bottom) {
  for (int x = 0; x < image.width(); ++x) {
    for (int y = top; y < bottom; ++y) {
      if (qGray(image.pixel(x, y)) < 128) return x;
    }
  }
  return -1;
}

int AverageCharWidth() {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmAveCharWidth;
}

// With LBS_USETABSTOPS a tab moves the text on to the stop, in dialog units
// (a quarter of the average character width); without it, tabs are not
// expanded.
TEST_F(ListBoxScreenTest, TabStopsPlaceColumnsInDialogUnits) {
  struct Case {
    const char* what;
    DWORD style;
    std::vector<int> stops;
    int units;  // Where the text after the tab starts.
  };
  const Case kCases[] = {
      {"one stop repeats", LBS_USETABSTOPS, {40}, 40},
      {"a list of stops", LBS_USETABSTOPS, {24, 60}, 24},
      {"default stops", LBS_USETABSTOPS, {}, 32},
      {"tabs not used", 0, {40}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND list = parent().Child("LISTBOX", "", WS_VISIBLE | c.style, 0, 0, 200, 40, 35);
    SendMessage(list, LB_SETTABSTOPS, static_cast<WPARAM>(c.stops.size()),
                reinterpret_cast<LPARAM>(c.stops.data()));
    SendMessage(list, LB_ADDSTRING, 0, Text("\tI"));
    Pump();
    const QImage image = quil::test::Render(list);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const int expected = 2 + c.units * AverageCharWidth() / 4;
    const int ink = FirstInkColumn(image, item.top, item.bottom);
    EXPECT_GE(ink, expected);
    EXPECT_LE(ink, expected + 3);  // The glyph's own side bearing.
    DestroyWindow(list);
  }
}

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* /*object*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// While drawing is off the list does not paint however many items come; on
// again, it paints what it holds.
TEST_F(ListBoxScreenTest, RedrawOffKeepsTheListFromPainting) {
  const HWND list = Make(0);
  auto* view = qobject_cast<QListView*>(WidgetOf(list));
  ASSERT_NE(view, nullptr);
  PaintCounter counter;
  view->viewport()->installEventFilter(&counter);
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 20; ++i)
    SendMessage(list, LB_ADDSTRING, 0, Text("item"));
  Pump();
  EXPECT_EQ(counter.paints, 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  view->viewport()->repaint();  // What the headless screen would do on its next frame.
  Pump();
  EXPECT_GE(counter.paints, 1);
  EXPECT_EQ(view->model()->rowCount(), 23);
  view->viewport()->removeEventFilter(&counter);
}

}  // namespace
}  // namespace plat::test
