// The edit control: its text model (limits, CR LF line breaks, selection,
// the EM_ messages), the styles that change what typing enters, its
// notifications, and typing on the screen through Qt.
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/qt/screen_fixture.h"

namespace plat::test {
namespace {

using Lines = std::vector<std::string>;

constexpr DWORD kMultiLine = WS_VISIBLE | WS_BORDER | ES_MULTILINE | WS_VSCROLL | WS_HSCROLL;

LPARAM Text(const char* text) {
  return reinterpret_cast<LPARAM>(text);
}

DWORD Selection(HWND edit) {
  return static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
}

class EditTest : public ParentTest<NoScreenTest> {
 protected:
  HWND Make(DWORD style, const char* text = "") {
    return parent().Child("EDIT", text, style, 10, 10, 200, 100, 7);
  }
};

// Typing stops at the limit; a program's WM_SETTEXT does not, and GetWindowText
// gives back what fits its buffer, terminated.
TEST_F(EditTest, LimitStopsTypingButNotSetText) {
  const HWND edit = Make(kMultiLine);
  SendMessage(edit, EM_LIMITTEXT, 249, 0);
  SendChars(edit, std::string(260, 'x'));
  EXPECT_EQ(GetWindowTextLength(edit), 249);

  const std::string long_text(300, 'y');
  SetWindowText(edit, long_text.c_str());
  EXPECT_EQ(GetWindowTextLength(edit), 300);
  char buffer[11];
  EXPECT_EQ(GetWindowText(edit, buffer, 11), 10);
  EXPECT_EQ(std::string(buffer), std::string(10, 'y'));
  // Full: one more typed character is refused and reported.
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(300, 300));
  parent().Take();
  SendChars(edit, "z");
  EXPECT_EQ(GetWindowTextLength(edit), 300);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 7 EN_MAXTEXT"}));
}

// A line break typed or set is CR LF; "\r\r\n" is one break as well; both
// read back byte for byte.
TEST_F(EditTest, LineBreaksAreCrLfAndReadBackUnchanged) {
  struct Case {
    const char* what;
    const char* text;
    int lines;
  };
  const Case kCases[] = {
      {"hard break", "a\r\nb", 2},
      {"soft break", "a\r\r\nb", 2},
      {"lone carriage return is a character", "a\rb", 1},
      {"lone line feed is a character", "a\nb", 1},
      {"break at the end", "a\r\n", 2},
  };
  const HWND edit = Make(kMultiLine);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SetWindowText(edit, c.text);
    EXPECT_EQ(TextOf(edit), c.text);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), c.lines);
  }
  SetWindowText(edit, "ab");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 1));
  SendChars(edit, "\r");
  EXPECT_EQ(TextOf(edit), "a\r\nb");
  EXPECT_EQ(Selection(edit), MAKELONG(3, 3));  // The caret is past the whole break.
  // Backspace takes the whole break, soft ones too.
  SendChars(edit, "\b");
  EXPECT_EQ(TextOf(edit), "ab");
  SetWindowText(edit, "a\r\r\nb");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(4, 4));
  SendChars(edit, "\b");
  EXPECT_EQ(TextOf(edit), "ab");
}

TEST_F(EditTest, SingleLineIgnoresEnterAndTab) {
  const HWND edit = Make(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, "ab");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, 2));
  SendChars(edit, "\r\tc");
  EXPECT_EQ(TextOf(edit), "abc");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1);
}

// What the style does to a typed character. The OEM round trip keeps what
// code page 437 has (é) and turns what it lacks into its best fit.
TEST_F(EditTest, StylesChangeWhatIsTyped) {
  struct Case {
    const char* what;
    DWORD style;
    const char* typed;
    const char* result;
  };
  const Case kCases[] = {
      {"plain", 0, "aB\xE9", "aB\xE9"},
      {"upper case", ES_UPPERCASE, "aB\xE9", "AB\xC9"},
      {"lower case", ES_LOWERCASE, "aB\xC9", "ab\xE9"},
      {"OEM keeps e acute", ES_OEMCONVERT, "\xE9", "\xE9"},
      {"OEM turns A tilde into A", ES_OEMCONVERT, "\xC3x", "Ax"},
      {"read-only refuses typing", ES_READONLY, "abc", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HWND edit = Make(WS_VISIBLE | ES_AUTOHSCROLL | c.style);
    SendChars(edit, c.typed);
    EXPECT_EQ(TextOf(edit), c.result);
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, ReadOnlyTakesProgramTextAndCanBeSwitched) {
  const HWND edit = Make(WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL);
  SetWindowText(edit, "Enter Date");
  EXPECT_EQ(TextOf(edit), "Enter Date");
  SendMessage(edit, EM_REPLACESEL, 0, Text("!"));  // A program may still change it.
  EXPECT_EQ(TextOf(edit), "!Enter Date");
  SendMessage(edit, EM_SETREADONLY, FALSE, 0);
  EXPECT_EQ(GetWindowLong(edit, GWL_STYLE) & static_cast<LONG>(ES_READONLY), 0);
  SendChars(edit, "x");
  EXPECT_EQ(TextOf(edit), "!xEnter Date");
}

TEST_F(EditTest, SelectionMessages) {
  struct Case {
    const char* what;
    int start;
    int end;
    DWORD selection;
  };
  const Case kCases[] = {
      {"a range", 1, 3, MAKELONG(1, 3)},
      {"backwards", 3, 1, MAKELONG(1, 3)},
      {"to the end with -1", 3, -1, MAKELONG(3, 5)},
      {"past the end", 0, 99, MAKELONG(0, 5)},
      {"inside a break snaps to its start", 2, 2, MAKELONG(1, 1)},
  };
  const HWND edit = Make(kMultiLine, "a\r\nbc");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    SendMessage(edit, EM_SETSEL, 0,
                MAKELPARAM(static_cast<WORD>(c.start), static_cast<WORD>(c.end)));
    EXPECT_EQ(Selection(edit), c.selection);
  }
  // -1 as the start drops the selection and keeps the caret.
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(4, 0));
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));
  EXPECT_EQ(Selection(edit), MAKELONG(0, 0));
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 3));
  SendMessage(edit, EM_REPLACESEL, 0, Text("X"));
  EXPECT_EQ(TextOf(edit), "Xbc");
  EXPECT_EQ(Selection(edit), MAKELONG(1, 1));
}

TEST_F(EditTest, LineMessagesCountHardLines) {
  const HWND edit = Make(kMultiLine, "one\r\ntwo words\r\n\r\nend");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 4);
  struct Case {
    int line;
    LRESULT index;
    LRESULT length;
    std::string text;
  };
  const Case kCases[] = {
      {0, 0, 3, "one"}, {1, 5, 9, "two words"}, {2, 16, 0, ""}, {3, 18, 3, "end"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(c.line), 0), c.index);
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(c.index), 0), c.length);
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(c.index), 0), c.line);
    char buffer[32] = {};
    buffer[0] = static_cast<char>(sizeof buffer);
    const LRESULT copied = SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(c.line), Text(buffer));
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(copied)), c.text);
  }
  EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 4, 0), -1);
  // The buffer's size word limits what EM_GETLINE copies.
  char small[4] = {2, 0, 'z', 'z'};
  EXPECT_EQ(SendMessage(edit, EM_GETLINE, 1, Text(small)), 2);
  EXPECT_EQ(std::string(small, 4), "twzz");
}

// The parent hears EN_UPDATE then EN_CHANGE for each change made by typing
// or EM_REPLACESEL; a program's WM_SETTEXT is announced by a single-line
// edit only, and clears the modified flag.
TEST_F(EditTest, ChangesAreAnnouncedAndMarkTheTextModified) {
  const HWND single = Make(WS_VISIBLE | ES_AUTOHSCROLL);
  const HWND multi = parent().Child("EDIT", "", kMultiLine, 10, 120, 100, 50, 8);
  parent().Take();
  SendChars(single, "a");
  SendMessage(multi, EM_REPLACESEL, 0, Text("b"));
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 7 EN_UPDATE", "WM_COMMAND 7 EN_CHANGE",
                                    "WM_COMMAND 8 EN_UPDATE", "WM_COMMAND 8 EN_CHANGE"}));
  EXPECT_TRUE(SendMessage(single, EM_GETMODIFY, 0, 0));
  SetWindowText(single, "c");
  SetWindowText(multi, "d");
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 7 EN_UPDATE", "WM_COMMAND 7 EN_CHANGE"}));
  EXPECT_FALSE(SendMessage(single, EM_GETMODIFY, 0, 0));
  SendMessage(single, EM_SETMODIFY, TRUE, 0);
  EXPECT_TRUE(SendMessage(single, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, ClipboardAndUndo) {
  const HWND edit = Make(WS_VISIBLE | ES_AUTOHSCROLL, "hello world");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 5));
  SendMessage(edit, WM_CUT, 0, 0);
  EXPECT_EQ(TextOf(edit), " world");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(6, 6));
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), " worldhello");
  EXPECT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
  SendMessage(edit, EM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(edit), " world");
  SendMessage(edit, EM_UNDO, 0, 0);  // Undoing the undo.
  EXPECT_EQ(TextOf(edit), " worldhello");
  // Ctrl+C and Ctrl+V as typed characters.
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 1));
  SendChars(edit, "\x03");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(11, 11));
  SendChars(edit, "\x16");
  EXPECT_EQ(TextOf(edit), " worldhello ");
  // A single-line edit pastes the first line only.
  SetWindowText(edit, "");
  const HWND multi = parent().Child("EDIT", "x\r\ny", kMultiLine, 10, 120, 100, 50, 8);
  SendMessage(multi, EM_SETSEL, 0, MAKELPARAM(0, 4));
  SendMessage(multi, WM_COPY, 0, 0);
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(edit), "x");
}

// Keys without a screen move the caret by characters and hard lines.
TEST_F(EditTest, CaretKeysWithoutAScreen) {
  const HWND edit = Make(kMultiLine, "abc\r\nde");
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, 2));
  SendMessage(edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Selection(edit), MAKELONG(7, 7));  // Column 2 of "de" is its end.
  SendMessage(edit, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Selection(edit), MAKELONG(5, 5));
  SendMessage(edit, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(Selection(edit), MAKELONG(3, 3));  // Over the whole break.
  SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(TextOf(edit), "abcde");
}

using EditScreenTest = ParentTest<ScreenTest>;

TEST_F(EditScreenTest, TypingThroughTheScreenKeepsTheLimit) {
  const HWND edit = parent().Child("EDIT", "", kMultiLine, 10, 10, 200, 100, 32);
  SendMessage(edit, EM_LIMITTEXT, 5, 0);
  SetFocus(edit);
  Type("abcdefgh");
  EXPECT_EQ(TextOf(edit), "abcde");
  auto* widget = qobject_cast<QPlainTextEdit*>(KeyWidgetOf(edit));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->toPlainText(), "abcde");
}

TEST_F(EditScreenTest, EnterOnTheScreenInsertsCrLfAndShowsOneBreak) {
  const HWND edit = parent().Child("EDIT", "", kMultiLine, 10, 10, 200, 100, 32);
  SetFocus(edit);
  Type("ab");
  Key(Qt::Key_Return);
  Type("c");
  EXPECT_EQ(TextOf(edit), "ab\r\nc");
  SetWindowText(edit, "x\r\r\ny");
  Pump();
  auto* widget = qobject_cast<QPlainTextEdit*>(KeyWidgetOf(edit));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->toPlainText(), "x\ny");
  EXPECT_EQ(TextOf(edit), "x\r\r\ny");
}

// The screen moves the caret for the caret keys; the edit's selection
// follows it, and typing replaces the selection.
TEST_F(EditScreenTest, ShiftArrowsSelectThroughTheScreen) {
  const HWND edit =
      parent().Child("EDIT", "hello", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 5);
  SetFocus(edit);
  Key(Qt::Key_End);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Selection(edit), MAKELONG(3, 5));
  Type("P");
  EXPECT_EQ(TextOf(edit), "helP");
  auto* widget = qobject_cast<QLineEdit*>(KeyWidgetOf(edit));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->text(), "helP");
  EXPECT_EQ(widget->cursorPosition(), 4);
}

TEST_F(EditScreenTest, ClickFocusesAndTellsTheParent) {
  const HWND edit =
      parent().Child("EDIT", "abc", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 24);
  Pump();
  parent().Take();
  Click(edit, 150, 10);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(parent().Take(), (Lines{"WM_COMMAND 24 EN_SETFOCUS"}));
  EXPECT_EQ(QApplication::focusWidget(), KeyWidgetOf(edit));
  EXPECT_EQ(Selection(edit), MAKELONG(3, 3));  // Past the end of the text.
}

// A multi-line edit without a horizontal scroll bar wraps: its lines are
// the lines the screen shows, and EM_ line messages count those.
TEST_F(EditScreenTest, WrappingCountsTheLinesOnTheScreen) {
  const HWND edit = parent().Child("EDIT", "", WS_VISIBLE | WS_BORDER | ES_MULTILINE | WS_VSCROLL,
                                   10, 10, 80, 200, 32);
  const std::string words = "one two three four five six seven eight nine ten";
  SetWindowText(edit, words.c_str());
  Pump();
  const LRESULT lines = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  LRESULT previous = -1;
  std::string rejoined;
  for (LRESULT line = 0; line < lines; ++line) {
    const LRESULT start = SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    EXPECT_GT(start, previous);
    previous = start;
    const LRESULT length = SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    rejoined += words.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  }
  EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 0, 0), 0);
  // Every character is on exactly one line (the spaces a line ends with
  // included).
  EXPECT_EQ(rejoined, words);
  EXPECT_EQ(TextOf(edit), words);  // Wrapping adds nothing to the text.
}

// Without ES_AUTOHSCROLL a single-line edit takes only what it can show.
TEST_F(EditScreenTest, WithoutAutoScrollTypingStopsAtTheRightEdge) {
  const HWND fixed = parent().Child("EDIT", "", WS_VISIBLE | WS_BORDER, 10, 10, 60, 24, 1);
  const HWND scrolling =
      parent().Child("EDIT", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 40, 60, 24, 2);
  SetFocus(fixed);
  Type("wwwwwwwwwwwwwwwwwwww");
  SetFocus(scrolling);
  Type("wwwwwwwwwwwwwwwwwwww");
  EXPECT_GT(GetWindowTextLength(fixed), 0);
  EXPECT_LT(GetWindowTextLength(fixed), 20);
  EXPECT_EQ(GetWindowTextLength(scrolling), 20);
}

}  // namespace
}  // namespace plat::test
