// Help (ordinal 43): the help file's text format read into topics, keyword
// lookup, and the help window showing the contents, a keyword's topic, a
// keyword typed into it, and a file that is not there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "companion/companion.h"
#include "companion/help_file.h"
#include "platform/api/test_hooks.h"
#include "platform/platform.h"
#include "tests/companion/shared_screen.h"

namespace quiltool::test {
namespace {

// Copies the titles in the order of the topics, so one comparison checks their number, order and
// wording together.
std::vector<std::string> Titles(const std::vector<HelpTopic>& topics) {
  std::vector<std::string> titles;
  for (const HelpTopic& t : topics)
    titles.push_back(t.title);
  return titles;
}

TEST(HelpFile, TopicsKeywordsCommentsAndTextAreReadLineByLine) {
  // The first topic's lines end in CR LF and the second's in a bare LF, and both are accepted.
  // Blank lines next to a directive are dropped, while the one between two lines of text stays.
  // Keywords are split at commas and trimmed, inner blanks stay, and the comma at the end adds no
  // empty keyword.
  const std::vector<HelpTopic> topics = ParseHelp(
      "# a comment\r\n"
      "@topic Contents\r\n"
      "@keywords index, contents\r\n"
      "\r\n"
      "First line.\r\n"
      "\r\n"
      "Third line.\r\n"
      "\r\n"
      "@topic  History \n"
      "@keywords History,  moving requests ,\n"
      "Finished requests.\n");
  // Stops the test here on a mismatch, since the lines below index two topics.
  ASSERT_EQ(Titles(topics), (std::vector<std::string>{"Contents", "History"}));
  EXPECT_EQ(topics[0].keywords, (std::vector<std::string>{"index", "contents"}));
  EXPECT_EQ(topics[0].text, "First line.\r\n\r\nThird line.");
  EXPECT_EQ(topics[1].keywords, (std::vector<std::string>{"History", "moving requests"}));
  EXPECT_EQ(topics[1].text, "Finished requests.");
}

TEST(HelpFile, EdgesOfTheFormat) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::string> titles;
    std::string first_text;
  };
  // Text ahead of the first @topic line gets a topic of its own titled "Contents", but a file with
  // nothing except comments gives no topic at all. A directive must be a whole word, so
  // "@topicality" counts as such leading text.
  const Case kCases[] = {
      {"empty", "", {}, ""},
      {"comments only", "# x\n#y", {}, ""},
      {"text before any topic", "Welcome\n@topic Two\nx", {"Contents", "Two"}, "Welcome"},
      {"no final line break", "@topic A\nlast", {"A"}, "last"},
      {"a word that only starts like a directive", "@topicality\n", {"Contents"}, "@topicality"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<HelpTopic> topics = ParseHelp(c.file);
    EXPECT_EQ(Titles(topics), c.titles);
    // The cases that expect no titles have no first topic to look at, so their first_text is not
    // compared.
    if (!topics.empty()) {
      EXPECT_EQ(topics[0].text, c.first_text);
    }
  }
}

// The file's hand-wrapped lines run together into paragraphs for the window
// to wrap; what is plainly laid out keeps its lines.
TEST(HelpFile, TextIsReflowedIntoParagraphsKeepingListsAndLayout) {
  struct Case {
    const char* what;
    const char* lines;
    const char* text;
  };
  // Expected texts join lines with CR LF whatever the input used. The number of blank lines is
  // kept: two between "Three" and "Four" give three breaks. A list marker counts when a blank
  // follows it, so "- Tab" and "12) Close" start lines while "-x" and "1.5" join the line before.
  // Indentation depends on what precedes it: under a list item the line continues the item,
  // elsewhere it keeps its layout.
  const Case kCases[] = {
      {"a paragraph's lines join", "Type into the fields, and press\nSubmit: the gallery\nwrites.",
       "Type into the fields, and press Submit: the gallery writes."},
      {"blank lines stay between paragraphs", "One\ntwo.\n\nThree\n\n\nFour",
       "One two.\r\n\r\nThree\r\n\r\n\r\nFour"},
      {"blanks at the ends of lines go", "One  \n  \ntwo\t", "One\r\n\r\ntwo"},
      {"list items start lines, and their further lines join them",
       "Keys:\n- Tab moves on\n  to the next field.\n- Esc closes.\n* Star\n+ Plus",
       "Keys:\r\n- Tab moves on to the next field.\r\n- Esc closes.\r\n* Star\r\n+ Plus"},
      {"numbered and lettered items", "Steps\n1. Open\n12) Close\na) first\nb) second",
       "Steps\r\n1. Open\r\n12) Close\r\na) first\r\nb) second"},
      {"a line after one ending in a colon starts anew", "Heading:\nText that\nruns on.",
       "Heading:\r\nText that runs on."},
      {"indented lines outside a list keep their layout",
       "Example\n    quil show srvca\n    quil pack\nafter",
       "Example\r\n    quil show srvca\r\n    quil pack\r\nafter"},
      {"a line with a tab keeps its layout", "Alt+S\tSave\nAlt+L\tClose",
       "Alt+S\tSave\r\nAlt+L\tClose"},
      {"what only looks like an item joins", "Press\n-x and\n1.5 times\nor e.g. this",
       "Press -x and 1.5 times or e.g. this"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The topic line put in front makes the case's lines the text of one topic, free of the
    // implied "Contents".
    const std::vector<HelpTopic> topics = ParseHelp(std::string("@topic T\n") + c.lines);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].text, c.text);
  }
}

TEST(HelpFile, AKeywordFindsItsTopicByKeywordFirstThenByTitle) {
  const std::vector<HelpTopic> topics =
      ParseHelp("@topic Contents\n@topic Saving\n@keywords save\n@topic Save\n@topic History\n");
  struct Case {
    const char* keyword;
    int index;
  };
  // Indexes follow the file: Contents 0, Saving 1, Save 2, History 3. "SAVE" gives 1, because the
  // keyword of topic 1 wins over the equal title of topic 2. " history " is trimmed and, with no
  // such keyword, found by title without regard to case. An empty keyword matches nothing.
  const Case kCases[] = {{"SAVE", 1}, {" history ", 3}, {"Saving", 1}, {"nothing", -1}, {"", -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keyword);
    const auto found = FindHelpTopic(topics, c.keyword);
    EXPECT_EQ(found ? static_cast<int>(*found) : -1, c.index);
  }
}

// The window, on the headless screen, with a help file in a fresh directory.
class HelpWindowTest : public SharedScreenTest {
 protected:
  void SetUp() override {
    SharedScreenTest::SetUp();
    // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qhXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    file_ = dir_ + "/demo.hlp";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it.
    std::ofstream(file_) << "@topic Contents\n"
                            "Servica help.\n"
                            "@topic History\n"
                            "@keywords History\n"
                            "Finished requests move here.\n";
  }
  // Help is quit before its file goes, and the file is removed before the directory, which can
  // only be removed when empty. The base class, set up first, is torn down last.
  void TearDown() override {
    QuilToolShowHelp(nullptr, QUILTOOL_HELP_QUIT, nullptr);
    std::remove(file_.c_str());
    std::remove(dir_.c_str());
    SharedScreenTest::TearDown();
  }
  // Control numbers in the help window, as used throughout: 1 the topic list, 2 the text, 3 the
  // keyword field, 4 Find, 6 Close, 7 the status line. The window is looked up on each call, so
  // these helpers follow a reopened one.
  std::string Text() { return WindowTextOf(GetDlgItem(QuilToolHelpWindow(), 2)); }
  std::string Status() { return WindowTextOf(GetDlgItem(QuilToolHelpWindow(), 7)); }
  int Selected() { return SendDlgItemMessage(QuilToolHelpWindow(), 1, LB_GETCURSEL, 0, 0); }

  std::string dir_, file_;
};

TEST_F(HelpWindowTest, ContentsShowsTheFirstTopicAndListsThemAll) {
  ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_CONTENTS, ""));
  const HWND window = QuilToolHelpWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(Text(), "Servica help.");
  EXPECT_EQ(SendDlgItemMessage(window, 1, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(WindowTextOf(window), "Help - Contents");
}

TEST_F(HelpWindowTest, AKeywordShowsItsTopicAndAnUnknownOneSaysSo) {
  ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_KEY, "History"));
  EXPECT_EQ(Text(), "Finished requests move here.");
  EXPECT_EQ(Selected(), 1);
  const HWND window = QuilToolHelpWindow();
  // An unknown keyword is not a failure: the call still returns true, shows the first topic and
  // names the keyword in the status line.
  ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_KEY, "Printing"));
  EXPECT_TRUE(QuilToolHelpWindow() == window);  // One window, shown again.
  EXPECT_EQ(Text(), "Servica help.");
  EXPECT_EQ(Status(), "No topic for the keyword \"Printing\".");
}

// A person types a keyword and clicks Find; picking a topic in the list
// shows it.
TEST_F(HelpWindowTest, TheWindowLooksUpATypedKeywordAndShowsAPickedTopic) {
  ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_CONTENTS, ""));
  const HWND window = QuilToolHelpWindow();
  // Typed text goes to the control with the focus, so the keyword field needs it first.
  SetFocus(GetDlgItem(window, 3));
  TypeText("history");
  const HWND find = GetDlgItem(window, 4);
  ClickAt(find, 10, 10);
  EXPECT_EQ(Text(), "Finished requests move here.");
  SendDlgItemMessage(window, 1, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL moves the selection without notifying the parent, so the test sends the
  // notification a person's pick would cause. It is packed the 16-bit way: the control's number in
  // wParam, its handle in the low word of lParam and the code in the high word.
  SendMessage(window, WM_COMMAND, 1, MAKELPARAM(GetDlgItem(window, 1).value(), LBN_SELCHANGE));
  EXPECT_EQ(Text(), "Servica help.");
  ClickAt(GetDlgItem(window, 6), 10, 10);  // Close.
  EXPECT_FALSE(QuilToolHelpWindow());
}

// Alt and a letter a caption underlines act from wherever the focus is in
// the window: a button is pressed, the keyword's label moves to the
// keyword; a letter nothing underlines only beeps.
TEST_F(HelpWindowTest, AltAndAnUnderlinedLetterPressesItsButton) {
  // Starting from the History topic makes the switch to Contents by Alt+C visible in the text.
  ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_KEY, "History"));
  const HWND window = QuilToolHelpWindow();
  int beeps = 0;
  SetBeepHook([&](UINT) { ++beeps; });
  PressKey(Qt::Key_C, Qt::AltModifier);  // Contents.
  EXPECT_EQ(Text(), "Servica help.");
  PressKey(Qt::Key_K, Qt::AltModifier);  // Keyword.
  EXPECT_TRUE(GetFocus() == GetDlgItem(window, 3));
  TypeText("history");
  PressKey(Qt::Key_F, Qt::AltModifier);  // Find.
  EXPECT_EQ(Text(), "Finished requests move here.");
  EXPECT_EQ(WindowTextOf(GetDlgItem(window, 3)), "history");  // No letter typed.
  EXPECT_EQ(beeps, 0);
  PressKey(Qt::Key_Q, Qt::AltModifier);  // Nothing underlines Q.
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(QuilToolHelpWindow() == window);
  // Moves the focus from the keyword field to the list, so Alt+L is tried from another control.
  SetFocus(GetDlgItem(window, 1));
  PressKey(Qt::Key_L, Qt::AltModifier);  // Close.
  // The hook holds a reference to the local counter, so it is removed before the test returns.
  SetBeepHook({});
  EXPECT_FALSE(QuilToolHelpWindow());
  // The old handle must be dead too: closing destroys the window rather than hiding it.
  EXPECT_FALSE(IsWindow(window));
}

// Esc closes the window from any of its controls.
TEST_F(HelpWindowTest, EscClosesTheWindow) {
  for (const int control : {1, 2, 3, 6}) {
    SCOPED_TRACE(control);
    // Esc closed the window in the previous round, so each control is tried in a newly opened one.
    ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_CONTENTS, ""));
    SetFocus(GetDlgItem(QuilToolHelpWindow(), control));
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(QuilToolHelpWindow());
  }
}

// Closed, the window gives the focus back to the window that had it when
// help was asked for (not to whatever window comes next), however it
// closes.
TEST_F(HelpWindowTest, ClosingGivesTheFocusBackToTheWindowThatHadIt) {
  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.hInstance = RegisterModule("HELPTEST");
  wc.lpszClassName = "HelpTest Window";
  RegisterClass(&wc);
  const HWND first = CreateWindow("HelpTest Window", "first", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200,
                                  100, nullptr, nullptr, wc.hInstance, nullptr);
  // The second window is owned by the first and holds the edit field. That leaves the first as
  // another window the focus could wrongly land on when help closes.
  const HWND second = CreateWindow("HelpTest Window", "second", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                   200, 100, first, nullptr, wc.hInstance, nullptr);
  const HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 24,
                                 second, HMENU(1), wc.hInstance, nullptr);
  // One round closes help with Esc; the 0 stands for a click on Close.
  for (const int key : {static_cast<int>(Qt::Key_Escape), 0}) {
    SCOPED_TRACE(key);
    SetFocus(edit);
    Pump();
    ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_KEY, "History"));
    // By now the focus is inside help itself. This second request must not replace the remembered
    // edit field with one of help's own controls.
    ASSERT_TRUE(QuilToolShowHelp(file_.c_str(), QUILTOOL_HELP_CONTENTS, ""));  // Asked again.
    EXPECT_TRUE(GetFocus() == GetDlgItem(QuilToolHelpWindow(), 1));
    if (key != 0) {
      PressKey(key);
    } else {
      ClickAt(GetDlgItem(QuilToolHelpWindow(), 6), 10, 10);  // Close.
    }
    EXPECT_FALSE(QuilToolHelpWindow());
    EXPECT_TRUE(GetFocus() == edit);
  }
  // Destroying the owner takes the second window and its edit field along, which leaves no window
  // of the class when it is unregistered.
  DestroyWindow(first);
  UnregisterClass("HelpTest Window", wc.hInstance);
}

TEST_F(HelpWindowTest, AMissingFileSaysSoAndOpensNothing) {
  std::vector<MessageBoxCall> boxes;
  // The hook answers in place of a person, so the call returns at once, and it keeps each box for
  // the checks below.
  SetMessageBoxHook([&](const MessageBoxCall& call) {
    boxes.push_back(call);
    return IDOK;
  });
  const std::string missing = dir_ + "/nothere.hlp";
  EXPECT_FALSE(QuilToolShowHelp(missing.c_str(), QUILTOOL_HELP_CONTENTS, ""));
  // Removed before the assertion that can leave the test early, since the hook refers to the local
  // list.
  SetMessageBoxHook({});
  EXPECT_FALSE(QuilToolHelpWindow());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot open the help file \"" + missing + "\".");
  EXPECT_EQ(boxes[0].caption, "Help");
}

// The file name is found without regard to case, as every name the layer
// opens.
TEST_F(HelpWindowTest, TheFileNameIsFoundWithoutRegardToCase) {
  // Only the file's name is in capitals; the directory keeps the spelling mkdtemp gave it. The
  // file on disk is demo.hlp, so an exact match would fail on a case-sensitive file system.
  const std::string upper = dir_ + "/DEMO.HLP";
  EXPECT_TRUE(QuilToolShowHelp(upper.c_str(), QUILTOOL_HELP_CONTENTS, ""));
  EXPECT_EQ(Text(), "Servica help.");
}

}  // namespace
}  // namespace quiltool::test
