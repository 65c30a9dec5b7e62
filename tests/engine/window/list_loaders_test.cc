// The list and combo box loaders through the C interface: items, tab stops,
// refusals, redrawing switched back on, the private session of the
// expression loaders, the name lists and the field readers.
#include "window/list_loaders.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "tests/engine/window/window_fixture.h"

namespace quil::window::test {
namespace {

// ITEMS (ID C 4, NAME C 12 indexed, QTY N 6.1, DUE D); NOTES with a Memo
// and BLOBS with a Binary column; EMPTY with no rows.
class ListLoadersTest : public WindowTest {
 protected:
  // Every list expectation below rests on these three rows. A002 has no DUE, which shows how a
  // blank date comes out, and "gadget" is the one name in lower case, which shows how names are
  // ordered. The checks here are EXPECT_, since Google Test's fatal ASSERT_ forms return from the
  // function and do not compile in a constructor.
  ListLoadersTest() {
    // The order of the tables matters: the name list test expects ITEMS, NOTES, BLOBS, EMPTY as
    // declared here, with derived tables after them.
    MakeCatalog({
        {.name = "ITEMS",
         .file = "ITEMS.DBF",
         .index = "IT",
         .columns = {{"ID", QXType_Character, 4},
                     {"NAME", QXType_Character, 12},
                     {"QTY", QXType_Numeric, 6, 1},
                     {"DUE", QXType_Date}},
         .primary_key = "ID",
         .indexes = {"NAME"}},
        {.name = "NOTES",
         .file = "NOTES.DBF",
         .index = "NO",
         .columns = {{"ID", QXType_Character, 4}, {"BODY", QXType_Memo}},
         .primary_key = "ID"},
        {.name = "BLOBS",
         .file = "BLOBS.DBF",
         .index = "BL",
         .columns = {{"ID", QXType_Character, 4}, {"DATA", QXType_Binary}},
         .primary_key = "ID"},
        {.name = "EMPTY",
         .file = "EMPTY.DBF",
         .index = "EM",
         .columns = {{"ID", QXType_Character, 4}},
         .primary_key = "ID"},
    });
    items_ = Open("ITEMS");
    Add(items_, "ID = ^A001^, NAME = ^Widget^, QTY = 2.5, DUE = 19930927");
    Add(items_, "ID = ^A002^, NAME = ^gadget^, QTY = -3");
    Add(items_, "ID = ^A003^, NAME = ^Bolt^, QTY = 10, DUE = 20240229");
    // With this picture 19930927 is shown as 27.09.1993, ten characters, and that length enters
    // the expected tab stops.
    EXPECT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
    // Without LBS_USETABSTOPS a list box does not expand the tab characters in its items.
    list_ = Control("LISTBOX", LBS_USETABSTOPS);
  }

  // The expression loaders take no session handle, so they are given the catalog's name and this
  // path instead.
  std::string CatalogFile() const { return dir_.file("SHOP.SC"); }

  // The list box's widest character, as the loader measures it.
  int MaxCharWidth() const {
    // The metrics are those of the font selected in the device context that GetDC returns. The
    // context has to be given back with ReleaseDC before the method returns.
    TEXTMETRIC metrics;
    HDC dc = GetDC(list_);
    GetTextMetrics(dc, &metrics);
    ReleaseDC(list_, dc);
    return metrics.tmMaxCharWidth;
  }

  QXTABLE items_ = 0;
  HWND list_;
};

// An empty tab text asks the loader to work out the stops itself. Character values lose their
// padding, QTY keeps its full width of 6 ("   2.5"), and the blank date of A002 leaves its
// separator at the end of the item.
TEST_F(ListLoadersTest, OneTabbedItemPerRowWithDatesInTheDefaultPicture) {
  Log(list_);
  ASSERT_EQ(DB_TABLETOLISTBOX(user_, items_, list_, "", 1), 1) << OneReport()[0];
  EXPECT_EQ(Items(list_), (Strings{"A001\tWidget\t   2.5\t27.09.1993", "A002\tgadget\t  -3.0\t",
                                   "A003\tBolt\t  10.0\t29.02.2024"}));
  const std::vector<Received> log = TakeReceived();
  const std::vector<Received> stops = Only(log, LB_SETTABSTOPS);
  ASSERT_EQ(stops.size(), 1u);
  // Widths 4, 12, 6 and the sample date's 10 characters in DD.MM.YYYY.
  const int m = MaxCharWidth();
  // The stops are running sums of the widths: 4, 4 + 12 = 16, 16 + 6 = 22, 22 + 10 = 32, each
  // times the widest character and halved. With m = 14 they are 28, 112, 154 and 224. There is one
  // stop per column, so the last one lies behind the final field although no tab leads to it.
  EXPECT_EQ(stops[0].tab_stops, (std::vector<int>{m * 4 / 2, m * 16 / 2, m * 22 / 2, m * 32 / 2}));
  const std::vector<Received> redraw = Only(log, WM_SETREDRAW);
  // Exactly one switch off (0) and then one switch on (1) must reach the list box.
  ASSERT_EQ(redraw.size(), 2u);
  EXPECT_EQ(redraw[0].wparam, 0);
  EXPECT_EQ(redraw[1].wparam, 1);
  EXPECT_EQ(TakeDelivered(), Strings{});
}

TEST_F(ListLoadersTest, TabSpecificationsGiveTheStopsOrNoneAtAll) {
  struct Case {
    const char* what;
    const char* tabs;
    // The outer vector has one entry per message, so {} means that no LB_SETTABSTOPS was sent at
    // all, and {{40, 80, 120}} means one message with three stops.
    std::vector<std::vector<int>> stops;  // What LB_SETTABSTOPS received.
    std::string first_item;
  };
  const Case kCases[] = {
      {"null: no stops, no separator", nullptr, {}, "A001Widget   2.527.09.1993"},
      {"given, blanks before items",
       "40, 80,  120",
       {{40, 80, 120}},
       "A001\tWidget\t   2.5\t27.09.1993"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Log(list_);
    ASSERT_EQ(DB_TABLETOLISTBOX(user_, items_, list_, c.tabs, 1), 1);
    std::vector<std::vector<int>> stops;
    for (const Received& r : Only(TakeReceived(), LB_SETTABSTOPS))
      stops.push_back(r.tab_stops);
    EXPECT_EQ(stops, c.stops);
    ASSERT_EQ(Items(list_).size(), 3u);
    EXPECT_EQ(Items(list_)[0], c.first_item);
  }
}

// Every failure once redrawing is off switches it back on, and the items
// added before the failure stay.
TEST_F(ListLoadersTest, FailuresAfterRedrawingWentOffSwitchItBackOn) {
  // Builds "0,4,8,...,400": 101 ascending numbers, one more than the loader accepts.
  std::string many;
  for (int i = 0; i < 101; ++i)
    many += (i > 0 ? "," : "") + std::to_string(4 * i);
  struct Case {
    const char* what;
    std::string tabs;
    // 0 sets no limit, which is also how the loop lifts the cap again after the call.
    DWORD free_space_cap;
    Strings report;
  };
  const Case kCases[] = {
      {"more than 100 stops", many, 0, {"\"DB_TableToListBox\" can set at most 100 tab stops."}},
      // The frame delivers what the list holds; this call adds nothing.
      {"a stop that is no number", "40,x", 0, {"Call to DB_Warning but no errors have occurred."}},
      {"a stop with a trailing blank",
       "40 ,80",
       0,
       {"Call to DB_Warning but no errors have occurred."}},
      {"too little memory for a row", "", 520, {"Out of memory."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // This item stands for earlier content. The call passes 0 as its last argument, which appends;
    // with 1 the list would be emptied first and "kept" could not survive.
    SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("kept"));
    Log(list_);
    SetFreeSpaceCap(c.free_space_cap);
    EXPECT_EQ(DB_TABLETOLISTBOX(user_, items_, list_, c.tabs.c_str(), 0), 0);
    // The cap covers the loader call alone, so the checks that follow run without it.
    SetFreeSpaceCap(0);
    const std::vector<Received> redraw = Only(TakeReceived(), WM_SETREDRAW);
    ASSERT_EQ(redraw.size(), 2u);
    EXPECT_EQ(redraw.back().wparam, 1);
    EXPECT_EQ(Items(list_), Strings{"kept"});
    EXPECT_EQ(OneReport(), c.report);
    // Empties the list for the next case, which would otherwise find two "kept" items.
    SendMessage(list_, LB_RESETCONTENT, 0, 0);
  }
}

// Memo and Binary columns are refused before the list is touched, also
// when the table handle does not show them.
TEST_F(ListLoadersTest, TablesWithMemoOrBinaryColumnsAreRefused) {
  // NOTEIDS shows just ID, yet it is derived from NOTES, whose BODY is a Memo, and so it must be
  // refused with the same message.
  ASSERT_EQ(DB_CREATEDERIVEDTABLE(user_, "SHOP", "NOTEIDS", "NOTES PROJECT ( ID )"), 1)
      << OneReport()[0];
  struct Case {
    const char* table;
    std::string message;
  };
  const Case kCases[] = {
      {"NOTES", "\"DB_TableToListBox\" does not support tables with Memo columns."},
      {"BLOBS", "\"DB_TableToListBox\" does not support tables with Binary columns."},
      {"NOTEIDS", "\"DB_TableToListBox\" does not support tables with Memo columns."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.table);
    const QXTABLE table = Open(c.table);
    Log(list_);
    EXPECT_EQ(DB_TABLETOLISTBOX(user_, table, list_, "", 1), 0);
    // A count of zero rules out even the WM_SETREDRAW that a load starts with, so a refused call
    // leaves the old items in place.
    EXPECT_EQ(TakeReceived().size(), 0u) << "refused before the list is touched";
    EXPECT_EQ(OneReport(), Strings{c.message});
  }
}

// A table with no rows is a success, not a failure: the call returns 1 and "old" is gone because
// the last argument asks for the list to be emptied.
TEST_F(ListLoadersTest, AnEmptyTableLeavesAnEmptyListAndABadHandleIsReported) {
  SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
  EXPECT_EQ(DB_TABLETOLISTBOX(user_, Open("EMPTY"), list_, "", 1), 1);
  EXPECT_EQ(Items(list_), Strings{});
  EXPECT_EQ(DB_TABLETOLISTBOX(user_, 999, list_, "", 1), 0);
  EXPECT_EQ(OneReport(),
            Strings{"Error in \"DB_TableToListBox\" - invalid table handle or table is not open."});
}

TEST_F(ListLoadersTest, ComboBoxesGetOneColumnOfEveryRow) {
  HWND combo = Control("COMBOBOX", CBS_DROPDOWNLIST);
  SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
  ASSERT_EQ(DB_COLUMNTOCOMBOBOX(user_, items_, "items.due", combo, 1), 1);
  // The blank date still gets an item, an empty one, so item positions keep matching row
  // positions.
  EXPECT_EQ(Items(combo), (Strings{"27.09.1993", "", "29.02.2024"}));
  ASSERT_EQ(DB_COLUMNTOCOMBOBOX(user_, items_, "Name", combo, 0), 1);
  // A last argument of 0 appends to the dates. The names come in the order the rows were added,
  // not in the order of the NAME index, and "Name" finds the column whatever its case.
  EXPECT_EQ(Items(combo), (Strings{"27.09.1993", "", "29.02.2024", "Widget", "gadget", "Bolt"}));
  struct Case {
    const char* table;
    const char* column;
    Strings report;
  };
  const Case kCases[] = {
      {"NOTES", "BODY", {"\"DB_ColumnToComboBox\" cannot display Memo fields."}},
      {"BLOBS", "DATA", {"\"DB_ColumnToComboBox\" cannot display Binary fields."}},
      {"ITEMS",
       "NOPE",
       {"Column \"NOPE\" does not exist in the table.", "Error in \"DB_ColumnToComboBox\"."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.column);
    const QXTABLE table = std::string(c.table) == "ITEMS" ? items_ : Open(c.table);
    EXPECT_EQ(DB_COLUMNTOCOMBOBOX(user_, table, c.column, combo, 1), 0);
    EXPECT_EQ(OneReport(), c.report);
  }
}

// The expression loaders leave no private session and no derived table
// behind, after success and failure alike, so the next call works.
TEST_F(ListLoadersTest, ExpressionLoadersCleanUpAfterThemselves) {
  const std::string file = CatalogFile();
  // The second round repeats the calls under the same names, so anything left over from the first
  // would show up here.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(
        DB_DATATOLISTBOX("SHOP", file.c_str(), "ITEMS PROJECT ( ID, NAME )", list_, nullptr, 1), 1);
    EXPECT_EQ(Items(list_), (Strings{"A001Widget", "A002gadget", "A003Bolt"}));
    EXPECT_EQ(DB_DATATOLISTBOX("SHOP", file.c_str(), "NOSUCH PROJECT ( ID )", list_, nullptr, 1),
              0);
    // The failed call names no session of the caller, so its error appears in a message box and
    // not among the reports delivered to user_.
    ASSERT_EQ(boxes_.boxes().size(), 1u) << "the private session's errors, in one box";
    EXPECT_EQ(boxes_.boxes()[0].caption, "RDBMS");
    EXPECT_EQ(boxes_.boxes()[0].text,
              "Syntax error at posn 1: Table Name \"NOSUCH\" in relational expression does not "
              "exist.");
    // The next round again expects exactly one box.
    boxes_.Clear();
    HWND combo = Control("COMBOBOX", CBS_DROPDOWNLIST);
    EXPECT_EQ(DB_DATACOLTOCOMBOBOX("SHOP", file.c_str(), "ITEMS", "ID", combo, 1), 1);
    EXPECT_EQ(Items(combo), (Strings{"A001", "A002", "A003"}));
    // Starts at a value other than the expected 0, so the first check cannot pass on an untouched
    // variable.
    int16_t kind = -1;
    // Looking up a table that is gone may raise an error in user_. Handling is off during the
    // lookups and the warnings are cleared before it goes on again, so the final check still finds
    // nothing delivered.
    DB_ENABLEERRORHANDLING(user_, 0);
    DB_TABLETYPE(user_, "QX@@QX@4", &kind);
    EXPECT_EQ(kind, 0) << "the derived table is gone";
    DB_TABLETYPE(user_, "QX@@QX@5", &kind);
    EXPECT_EQ(kind, 0);
    DB_CLEARWARNINGS(user_);
    DB_ENABLEERRORHANDLING(user_, 1);
    // Starting a session under the private name succeeds if the loaders have given that name up.
    // It must be ended again at once, or the next round's loaders would find the name taken.
    const QXUSER again = DB_INIT("qxRDBMS@", 0);
    EXPECT_NE(again, 0) << "the private session is gone";
    DB_EXIT(again);
  }
  EXPECT_EQ(TakeDelivered(), Strings{});
}

// The order clause is found in an upper-cased copy only: the literals of
// the expression keep their letters, so an indexed search by a mixed-case
// key finds its rows.
TEST_F(ListLoadersTest, AnOrderClauseSortsAndLeavesTheLiteralsAlone) {
  const std::string file = CatalogFile();
  EXPECT_EQ(DB_DATATOLISTBOX("SHOP", file.c_str(), "ITEMS PROJECT ( NAME ) set order ( Name )",
                             list_, nullptr, 1),
            1);
  // The order goes by character code, capitals before small letters, so "gadget" follows "Widget".
  EXPECT_EQ(Items(list_), (Strings{"Bolt", "Widget", "gadget"}));
  EXPECT_EQ(
      DB_DATATOLISTBOX("SHOP", file.c_str(),
                       "ITEMS RESTRICT ( NAME = ^gadget^ ) SET ORDER ( NAME )", list_, nullptr, 1),
      1);
  // An upper-cased literal would search for GADGET and find no row.
  ASSERT_EQ(Items(list_).size(), 1u);
  // Without a PROJECT the item also carries QTY and DUE. The comparison stops after ID and NAME, 4
  // + 6 = 10 characters.
  EXPECT_EQ(Items(list_)[0].substr(0, 10), "A002gadget");
  EXPECT_EQ(boxes_.boxes().size(), 0u);
}

// The split works on text alone and needs neither session nor catalog, hence no fixture.
TEST(OrderClauseSplit, FindsTheClauseAndKeepsTheRestAsWritten) {
  struct Case {
    const char* expression;
    const char* rest;
    const char* order;
  };
  // The rest is what stands before and after the clause, blanks included, so cutting it from the
  // middle leaves two blanks after T. The order is the text between the parentheses, untrimmed.
  // The SET inside ^SUNSET ^ must not be taken for the clause, and a clause without its closing
  // parenthesis is left in the expression with an empty order.
  const Case kCases[] = {
      {"T RESTRICT ( A = ^x^ ) SET ORDER ( Name )", "T RESTRICT ( A = ^x^ ) ", " Name "},
      {"T set  order(B + C) PROJECT ( B )", "T  PROJECT ( B )", "B + C"},
      {"T RESTRICT ( A = ^SUNSET ^ ) SET ORDER (A)", "T RESTRICT ( A = ^SUNSET ^ ) ", "A"},
      {"T PROJECT ( A )", "T PROJECT ( A )", ""},
      {"T SET ORDER ( A", "T SET ORDER ( A", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expression);
    const OrderSplit split = SplitOrderClause(c.expression);
    EXPECT_EQ(split.expression, c.rest);
    EXPECT_EQ(split.order, c.order);
  }
}

TEST_F(ListLoadersTest, NameListsShowTablesAndColumnsButNotPrivateTables) {
  // The marker QX@@QX@ stands in the middle of this name, so a table is left out of the list
  // wherever the marker occurs, not just at the start.
  ASSERT_EQ(DB_CREATEDERIVEDTABLE(user_, "SHOP", "MY_QX@@QX@1", "ITEMS PROJECT ( ID )"), 1);
  ASSERT_EQ(DB_CREATEDERIVEDTABLE(user_, "SHOP", "CHEAP", "ITEMS RESTRICT ( QTY < 5 )"), 1);
  SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
  DB_LOADLISTBOX_TABLES("shop", list_);
  EXPECT_EQ(Items(list_), (Strings{"ITEMS", "NOTES", "BLOBS", "EMPTY", "CHEAP"}));
  // An unknown name, of a catalog here and of a table below, empties the list without any report.
  DB_LOADLISTBOX_TABLES("NOSUCH", list_);
  EXPECT_EQ(Items(list_), Strings{});
  DB_LOADLISTBOX_COLUMNS("items", list_);
  EXPECT_EQ(Items(list_), (Strings{"ID", "NAME", "QTY", "DUE"}));
  DB_LOADLISTBOX_COLUMNS("NOSUCH", list_);
  EXPECT_EQ(Items(list_), Strings{});
  EXPECT_EQ(TakeDelivered(), Strings{});
}

TEST_F(ListLoadersTest, ItemFieldsAreReadByNumberFromAnItemOrTheSelection) {
  HWND list = Control("LISTBOX");
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("  A001 \tWidget  \t\x01"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one\ttwo"));
  struct Case {
    int16_t item, field;
    // Counts the field as stored, blanks included: "  A001 " is 2 + 4 + 1 = 7, while the text read
    // from it is trimmed to "A001". A buffer of this length plus one for the terminator therefore
    // holds the text.
    int16_t length;    // DB_GETLBITEMLENGTH.
    const char* text;  // DB_GETLBITEM; null: it fails.
  };
  // Field 2 of the first item is the single character \x01: its length is 1, but it is trimmed
  // away like a blank, so the read succeeds with an empty text. Field 3 does not exist and fails.
  // Item -1 means the selection, and it fails here because nothing is selected yet.
  const Case kCases[] = {
      {0, 0, 7, "A001"}, {0, 1, 8, "Widget"}, {0, 2, 1, ""},      {0, 3, 0, nullptr},
      {1, 1, 3, "two"},  {1, 2, 0, nullptr},  {5, 0, 0, nullptr}, {-1, 0, 0, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.item << "/" << c.field);
    EXPECT_EQ(DB_GETLBITEMLENGTH(list, c.item, c.field), c.length);
    // The "?" tells an empty text that was really written from a buffer left alone.
    char text[32] = "?";
    EXPECT_EQ(DB_GETLBITEM(list, c.item, c.field, text), c.text != nullptr ? 1 : 0);
    if (c.text != nullptr) {
      EXPECT_STREQ(text, c.text);
    }
  }
  // With the second item selected, -1 now reads "one\ttwo": field 0 has length 3 and field 1 is
  // "two".
  SendMessage(list, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(DB_GETLBITEMLENGTH(list, -1, 0), 3);
  char text[32] = "?";
  EXPECT_EQ(DB_GETLBITEM(list, -1, 1, text), 1);
  EXPECT_STREQ(text, "two");
}

}  // namespace
}  // namespace quil::window::test
