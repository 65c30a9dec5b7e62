// The main window's request commands on the request and history tables, as
// a person uses them: Save with what people type (commas, equals signs,
// carets, two-digit years), the next request number at the edges of its
// arithmetic, and Modify, Move and Delete acting on the request the fields
// show or the viewer selects -- never on wherever the table's cursor went.
#include <string>
#include <vector>

#include <QTest>
#include <gtest/gtest.h>

#include "tests/desk/desk_fixture.h"

namespace desk::test {
namespace {

using Lines = std::vector<std::string>;

const std::vector<std::string> kRequestColumns = {
    "number",    "date",           "orign",   "assigned", "assigned_date", "urgency",
    "completed", "completed_date", "type_lb", "fix",      "type",          "descrip"};

// The viewer's column of request numbers (the table's seventh column).
constexpr int kNumberColumn = 6;

class RequestsTest : public DeskTest {
 protected:
  std::vector<Row> Requests() { return checker().Rows("srvca", kRequestColumns); }
  Lines Numbers() { return checker().Column("srvca", "number"); }

  // The viewer's row showing request `number`.
  int ViewerRowOf(const std::string& number) {
    const Lines numbers = ViewerColumn(Item(kRequestViewer), kNumberColumn);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (numbers[i] == number) return static_cast<int>(i);
    }
    ADD_FAILURE() << "request " << number << " is not in the viewer";
    return 0;
  }

  void ChooseRequest(const std::string& number) { Choose(ViewerRowOf(number)); }

  void TypeRequest(const std::string& number, const std::string& originator,
                   const std::string& category, const std::string& description) {
    SetText(kNumberEdit, number);
    SetText(kOriginatorEdit, originator);
    SetText(kCategoryEdit, category);
    SetText(kDescriptionEdit, description);
  }
};

// Every value is stored as typed: commas and equals signs are part of it,
// and a two-digit year is read within ten years ahead of today.
TEST_F(RequestsTest, SaveStoresEveryFieldAsTyped) {
  ASSERT_TRUE(Start());
  TypeRequest("1", "Smith, John", "x,number=7", "Disk full, again; fix=none");
  SetText(kAssignedEdit, "Karen Hsu");
  SetText(kAssignedDateEdit, "01/05/27");
  SetText(kUrgencyEdit, "2");
  SetText(kCompletedEdit, "No");
  SetText(kFixEdit, "Freed space,\r\nthen restarted");
  Press(kHardwareRadio);
  Press(kSaveButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Servica Database."});
  const std::vector<Row> rows = Requests();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{{"number", "1"},
                          {"date", "20270104"},
                          {"orign", "Smith, John"},
                          {"assigned", "Karen Hsu"},
                          {"assigned_date", "20270105"},
                          {"urgency", "2"},
                          {"completed", "No"},
                          {"completed_date", ""},
                          {"type_lb", "x,number=7"},
                          {"fix", "Freed space,\r\nthen restarted"},
                          {"type", "Hardware"},
                          {"descrip", "Disk full, again; fix=none"}}));
  EXPECT_EQ(ViewerColumn(Item(kRequestViewer), kNumberColumn), Lines{"1"});
  EXPECT_EQ(FocusId(), kDateEdit);
}

TEST_F(RequestsTest, SaveRefusesWhatItCannotStoreAndAddsNothing) {
  AddRequest("5");
  ASSERT_TRUE(Start());
  struct Case {
    const char* what;
    std::string number;
    std::string originator;
    std::string fix;
    std::string box;
    std::string number_after;
  };
  const Case kCases[] = {
      {"no number", "", "Ann", "", "No Number: Must enter a number", ""},
      {"a number in use", "5", "Ann", "", "Invalid Number: Number must be Unique!", "6"},
      {"not digits", "1?", "Ann", "", "Invalid Number: The request number must be 1 to 5 digits.",
       "1?"},
      {"a caret in the originator", "7", "Ann ^Boss^", "",
       "Servica: The Originator cannot hold the character \"^\".", "7"},
      {"a caret in the fix", "7", "Ann", "x^", "Servica: The Fix cannot hold the character \"^\".",
       "7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TypeRequest(c.number, c.originator, "Printer", "Jammed");
    SetText(kFixEdit, c.fix);
    Press(kSaveButton);
    EXPECT_EQ(TakeBoxes(), Lines{c.box});
    EXPECT_EQ(Text(kNumberEdit), c.number_after);
    EXPECT_EQ(Numbers(), Lines{"5"});
  }
}

// The largest number so far plus one, whatever its size: no 16-bit wrap at
// 32767, and a plain message when five digits are used up.
TEST_F(RequestsTest, TheNextNumberCountsPast32767AndStopsAfter99999) {
  ASSERT_TRUE(Start());
  struct Case {
    Lines numbers;
    std::string next;
    Lines boxes;
  };
  const std::string used_up =
      "Servica: Request number 99999 has been given: the Number field holds no larger one. "
      "Move or delete the highest-numbered requests, or type a free number.";
  const Case kCases[] = {
      {{}, "1", {}},
      {{"3", "12", "7"}, "13", {}},
      {{"32767"}, "32768", {}},
      {{"40000", "32766"}, "40001", {}},
      {{"99998"}, "99999", {}},
      {{"99999", "5"}, "", {used_up}},
      {{"12x", "abc"}, "13", {}},  // Leading digits count; none count as 0.
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.numbers));
    checker().DeleteAll("srvca");
    for (const std::string& number : c.numbers)
      AddRequest(number);
    Press(kClearButton);
    EXPECT_EQ(Text(kNumberEdit), c.next);
    EXPECT_EQ(TakeBoxes(), c.boxes);
  }
}

TEST_F(RequestsTest, ChoosingARequestLoadsItsFieldsAndItsType) {
  AddRequest("1", "orign=^Ann^, type=^Software^, date=^20261231^");
  AddRequest("2", "orign=^Bob^, type=^Hardware^, type_lb=^Mouse^, descrip=^Dead^");
  ASSERT_TRUE(Start());
  ChooseRequest("2");
  EXPECT_EQ(Text(kNumberEdit), "2");
  EXPECT_EQ(Text(kOriginatorEdit), "Bob");
  EXPECT_EQ(Text(kCategoryEdit), "Mouse");
  EXPECT_EQ(Text(kDescriptionEdit), "Dead");
  EXPECT_EQ(IsDlgButtonChecked(main_, kHardwareRadio), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(main_, kSoftwareRadio), BST_UNCHECKED);
  ChooseRequest("1");
  EXPECT_EQ(Text(kOriginatorEdit), "Ann");
  EXPECT_EQ(Text(kDateEdit), "12/31/26");
  EXPECT_EQ(IsDlgButtonChecked(main_, kSoftwareRadio), BST_CHECKED);
}

// Modify writes the fields into the request they were loaded from, even
// after the cursor went elsewhere; with nothing loaded it refuses.
TEST_F(RequestsTest, ModifyChangesTheLoadedRequestWhereverTheCursorWent) {
  AddRequest("1", "orign=^Ann^");
  AddRequest("2", "orign=^Bob^");
  AddRequest("3", "orign=^Cy^");
  ASSERT_TRUE(Start());
  Press(kModifyButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: No request is loaded: choose one in the list "
                               "(double-click it or press Enter) first."});

  ChooseRequest("2");
  SetText(kOriginatorEdit, "Bob, the builder");
  SetText(kCompletedDateEdit, "01/03/27");
  // Something moved the cursor: here, to the last request.
  int16_t found = 0;
  DB_GETLASTROW_C(TheDesk().user, TheDesk().requests, &found);
  boxes_.Answer({IDYES});
  Press(kModifyButton);
  EXPECT_EQ(TakeBoxes(), (Lines{"Confirm Modify: Modify this database entry?",
                                "Servica: Entry Modified in Servica Database."}));
  const std::vector<Row> rows = checker().Rows("srvca", {"number", "orign", "completed_date"});
  EXPECT_EQ(rows,
            (std::vector<Row>{
                {{"number", "1"}, {"orign", "Ann"}, {"completed_date", ""}},
                {{"number", "2"}, {"orign", "Bob, the builder"}, {"completed_date", "20270103"}},
                {{"number", "3"}, {"orign", "Cy"}, {"completed_date", ""}}}));

  // No leaves everything; Clear unloads.
  boxes_.Answer({IDNO});
  SetText(kOriginatorEdit, "Nobody");
  Press(kModifyButton);
  EXPECT_EQ(checker().Column("srvca", "orign"), (Lines{"Ann", "Bob, the builder", "Cy"}));
  TakeBoxes();
  Press(kClearButton);
  Press(kModifyButton);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(checker().Column("srvca", "orign"), (Lines{"Ann", "Bob, the builder", "Cy"}));
}

// Saving a request loads it: Modify then changes that one.
TEST_F(RequestsTest, ModifyAfterSaveChangesTheSavedRequest) {
  AddRequest("1", "orign=^Ann^");
  ASSERT_TRUE(Start());
  TypeRequest("2", "Bob", "Mouse", "Dead");
  Press(kSaveButton);
  SetText(kOriginatorEdit, "Bob Jones");
  boxes_.Answer({IDYES});
  Press(kModifyButton);
  EXPECT_EQ(checker().Column("srvca", "orign"), (Lines{"Ann", "Bob Jones"}));
}

TEST_F(RequestsTest, ModifyAndMoveRefuseARequestOfTheHistory) {
  AddRequest("1", "orign=^Ann^");
  checker().Add("history", "number=^9^, orign=^Old^");
  ASSERT_TRUE(Start());
  // As a search of the history loads one of its rows.
  int16_t found = 0;
  DB_GETFIRSTROW_C(TheDesk().user, TheDesk().history, &found);
  DB_EDITSFROMROW(TheDesk().user, TheDesk().history);
  RememberLoadedRow(TheDesk().history);
  const std::string refused =
      "Servica: The fields show a request of the history; only an open request can be changed "
      "or moved.";
  boxes_.Answer({IDYES});
  Press(kModifyButton);
  EXPECT_EQ(TakeBoxes().back(), refused);
  Press(kMoveButton);
  EXPECT_EQ(TakeBoxes(), Lines{refused});
  EXPECT_EQ(checker().Column("srvca", "orign"), Lines{"Ann"});
  EXPECT_EQ(checker().Column("history", "orign"), Lines{"Old"});
}

// Delete removes the request selected in the viewer after a Yes, and does
// nothing at all while none is selected (as right after start-up).
TEST_F(RequestsTest, DeleteRemovesOnlyTheSelectedRequest) {
  AddRequest("1");
  AddRequest("2");
  AddRequest("3");
  ASSERT_TRUE(Start());
  boxes_.Answer({IDYES});
  Press(kDeleteButton);
  EXPECT_EQ(TakeBoxes(), Lines{});
  EXPECT_EQ(Numbers(), (Lines{"1", "2", "3"}));

  const HWND viewer = Item(kRequestViewer);
  SendMessage(viewer, TBV_SELECT, 0, MAKELPARAM(static_cast<WORD>(ViewerRowOf("2")), 0));
  boxes_.Answer({IDNO});
  Press(kDeleteButton);
  EXPECT_EQ(Numbers(), (Lines{"1", "2", "3"}));
  boxes_.Answer({IDYES});
  Press(kDeleteButton);
  EXPECT_EQ(TakeBoxes(), (Lines{"Confirm Delete: Delete this database entry?",
                                "Confirm Delete: Delete this database entry?"}));
  EXPECT_EQ(Numbers(), (Lines{"1", "3"}));
  EXPECT_EQ(ViewerColumn(viewer, kNumberColumn), (Lines{"1", "3"}));
  EXPECT_EQ(FocusId(), kNumberEdit);
}

// Move copies each column in its own form -- dates stay the same dates --
// and the request leaves the open requests.
TEST_F(RequestsTest, MoveCarriesADatedRequestIntoTheHistory) {
  AddRequest("7",
             "date=^20270104^, assigned_date=^20261231^, completed_date=^20270105^, "
             "orign=^Ann, of accounts^, assigned=^Karen Hsu^, urgency=^2^, completed=^Yes^, "
             "type_lb=^Printer^, type=^Hardware^, descrip=^Jams, often^, fix=^New roller^");
  ASSERT_TRUE(Start());
  ChooseRequest("7");
  Press(kMoveButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to History Database."});
  EXPECT_EQ(Numbers(), Lines{});
  EXPECT_EQ(ViewerColumn(Item(kRequestViewer), kNumberColumn), Lines{});
  const std::vector<Row> history = checker().Rows("history", kRequestColumns);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0], (Row{{"number", ""},
                             {"date", "20270104"},
                             {"orign", "Ann, of accounts"},
                             {"assigned", "Karen Hsu"},
                             {"assigned_date", "20261231"},
                             {"urgency", "2"},
                             {"completed", "Yes"},
                             {"completed_date", "20270105"},
                             {"type_lb", "Printer"},
                             {"fix", "New roller"},
                             {"type", "Hardware"},
                             {"descrip", "Jams, often"}}));
  // The moved request is no longer loaded.
  Press(kMoveButton);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  EXPECT_EQ(checker().Rows("history", {"orign"}).size(), 1u);
}

// The moved row is deleted by its reference, not by a pattern: numbers
// that a pattern would also match stay.
TEST_F(RequestsTest, MovingOneRequestLeavesTheNumbersAPatternWouldMatch) {
  for (const char* number : {"1", "10", "1?", "21"})
    AddRequest(number, std::string("orign=^") + number + "^");
  ASSERT_TRUE(Start());
  ChooseRequest("1?");
  Press(kMoveButton);
  EXPECT_EQ(Numbers(), (Lines{"1", "10", "21"}));
  ChooseRequest("1");
  Press(kMoveButton);
  EXPECT_EQ(Numbers(), (Lines{"10", "21"}));
  EXPECT_EQ(checker().Column("history", "orign"), (Lines{"1?", "1"}));
}

// Without a history table the move fails before anything changed.
TEST_F(RequestsTest, AMoveThatCannotAddToTheHistoryLeavesTheRequest) {
  AddRequest("4", "orign=^Ann^");
  quil::test::WriteFile(dir().path() / "HISTORY.DBF", "not a data file");
  ASSERT_TRUE(Start());
  ChooseRequest("4");
  boxes_.Clear();
  Press(kMoveButton);
  ASSERT_FALSE(boxes_.boxes().empty());
  EXPECT_EQ(TakeBoxes().back(), "Servica: Error Adding Entry to History Database.");
  EXPECT_EQ(Numbers(), Lines{"4"});
}

}  // namespace
}  // namespace desk::test
