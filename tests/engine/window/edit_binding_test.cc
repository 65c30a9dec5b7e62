// Edit binding through the C interface: attach and detach, rows filled into
// bound controls, rows added and updated from them -- with user texts that
// must not change what the set expression says, emptied controls, AutoKey
// columns, long names, defaults and date pictures -- and the controls left
// empty after a fill that stops.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/file.h"
#include "platform/api/test_hooks.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_session.h"

namespace quil::window::test {
namespace {

constexpr char kCaretRefused[] = "Column \"CONTACT.NAME\" cannot take a value that contains \"^\".";

// CONTACT: ID AutoKey (primary key), NAME C 20 (default "none"), PHONE C 12,
// QTY N 6.1, SINCE D, NOTES M; CONTACT2 the same, for comparisons.
class EditBindingTest : public WindowTest {
 protected:
  EditBindingTest() {
    const std::vector<ColumnSpec> columns = {
        {"ID", QXType_AutoKey, 6},       {"NAME", QXType_Character, 20, 0, "none"},
        {"PHONE", QXType_Character, 12}, {"QTY", QXType_Numeric, 6, 1},
        {"SINCE", QXType_Date},          {"NOTES", QXType_Memo}};
    MakeCatalog({{.name = "CONTACT",
                  .file = "CONTACT.DBF",
                  .index = "CO",
                  .columns = columns,
                  .primary_key = "ID"},
                 {.name = "CONTACT2",
                  .file = "CONTACT2.DBF",
                  .index = "C2",
                  .columns = columns,
                  .primary_key = "ID"}});
    contact_ = Open("CONTACT");
    for (int i = 0; i < 6; ++i)  // One per column, in column order.
      edits_.push_back(Control("EDIT"));
  }

  void AttachAll(QXTABLE table) {
    const char* kColumns[] = {"ID", "NAME", "PHONE", "QTY", "SINCE", "NOTES"};
    for (std::size_t i = 0; i < edits_.size(); ++i)
      ASSERT_EQ(DB_EDITATTACH(user_, table, kColumns[i], edits_[i]), 1) << kColumns[i];
  }
  void Type(const std::vector<const char*>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      SetWindowText(edits_[i], texts[i]);
  }
  Strings Texts() const {
    Strings texts;
    for (HWND edit : edits_)
      texts.push_back(Text(edit));
    return texts;
  }
  Strings RowsOf(QXTABLE table) {
    return Rows(table, {"ID", "NAME", "PHONE", "QTY", "SINCE", "NOTES"});
  }
  void First(QXTABLE table) {
    uint8_t found = 0;
    ASSERT_EQ(DB_GETFIRSTROW(user_, table, &found), 1);
    ASSERT_EQ(found, 1);
  }

  QXTABLE contact_ = 0;
  std::vector<HWND> edits_;
};

TEST_F(EditBindingTest, FillShowsTheRowAsAPersonReadsIt) {
  Add(contact_,
      "NAME = ^Smith^, PHONE = ^555 1234^, QTY = 2.5, SINCE = 19930927, NOTES = ^a memo^");
  Add(contact_, "NAME = ^Jones^");
  AttachAll(contact_);
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  First(contact_);
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1) << OneReport()[0];
  EXPECT_EQ(Texts(), (Strings{"     1", "Smith", "555 1234", "2.5", "27.09.1993", "a memo"}));
  uint8_t found = 0;
  ASSERT_EQ(DB_GETNEXTROW(user_, contact_, &found), 1);
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1);
  EXPECT_EQ(Texts(), (Strings{"     2", "Jones", "", "", "", ""})) << "a blank date stays empty";
  ASSERT_EQ(DB_EDITSCLEAR(user_, contact_), 1);
  EXPECT_EQ(Texts(), (Strings{"", "", "", "", "", ""}));
  EXPECT_EQ(TakeDelivered(), Strings{});
}

// Texts are literals: a comma cannot start another assignment, a caret is
// refused rather than ending the literal early, and a Numeric text must be
// a plain number. What worked before works the same.
TEST_F(EditBindingTest, UserTextsCannotChangeWhatTheSetExpressionSays) {
  AttachAll(contact_);
  Type({"", "Smith, John", "555, QTY = 9", " -12.5 ", "", ""});
  ASSERT_EQ(DB_EDITSADDTOTABLE(user_, contact_), 1) << OneReport()[0];
  EXPECT_EQ(RowsOf(contact_), (Strings{"     1|Smith, John|555, QTY = 9| -12.5||"}));

  struct Case {
    const char* what;
    std::vector<const char*> texts;
    Strings report;
  };
  const Case kCases[] = {
      {"a caret",
       {"", "a^b", "", "1", "", ""},
       {kCaretRefused, "Error in \"DB_EditsAddToTable\"."}},
      {"a caret in a memo",
       {"", "x", "", "1", "", "^, NAME = ^y"},
       {"Column \"CONTACT.NOTES\" cannot take a value that contains \"^\".",
        "Error in \"DB_EditsAddToTable\"."}},
      {"arithmetic",
       {"", "x", "", "2 + 3", "", ""},
       {"Column \"CONTACT.QTY\" takes a number; \"2 + 3\" is not one.",
        "Error in \"DB_EditsAddToTable\"."}},
      {"another assignment",
       {"", "x", "", "1, NAME = ^y^", "", ""},
       {"Column \"CONTACT.QTY\" takes a number; \"1, NAME = ^y^\" is not one.",
        "Error in \"DB_EditsAddToTable\"."}},
      {"two points",
       {"", "x", "", "1.2.3", "", ""},
       {"Column \"CONTACT.QTY\" takes a number; \"1.2.3\" is not one.",
        "Error in \"DB_EditsAddToTable\"."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Type(c.texts);
    EXPECT_EQ(DB_EDITSADDTOTABLE(user_, contact_), 0);
    EXPECT_EQ(OneReport(), c.report);
  }
  EXPECT_EQ(RowsOf(contact_).size(), 1u) << "nothing was added";

  // In an update a Numeric text is an expression: a column's name or a sum
  // would compute a value instead of storing the text.
  First(contact_);
  for (const char* text : {"QTY", "QTY + 1", "QTY * 2"}) {
    SCOPED_TRACE(text);
    Type({"", "Smith, John", "555, QTY = 9", text, "", ""});
    EXPECT_EQ(DB_EDITSUPDATEROW(user_, contact_), 0);
    const Strings report = OneReport();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1], "Error in \"DB_EditsUpdateRow\".");
  }
  EXPECT_EQ(RowsOf(contact_), (Strings{"     1|Smith, John|555, QTY = 9| -12.5||"}));
}

TEST_F(EditBindingTest, AnAddOfEmptyControlsIsTheAddOfAnEmptySetExpression) {
  AttachAll(contact_);
  const int16_t bound = DB_EDITSADDTOTABLE(user_, contact_);
  const Strings bound_reports = TakeDelivered();
  const QXTABLE other = Open("CONTACT2");
  const int16_t direct = DB_ADDROW(user_, other, "");
  EXPECT_EQ(bound, direct);
  EXPECT_EQ(RowsOf(contact_), RowsOf(other));
  EXPECT_EQ(bound_reports.size(), TakeDelivered().size());
}

// An emptied control in an update puts its column's default back; a
// Numeric column without one gets 0.
TEST_F(EditBindingTest, AnUpdateFromEmptiedControlsPutsTheDefaultsBack) {
  Add(contact_, "NAME = ^Smith^, PHONE = ^555 1234^, QTY = 2.5, NOTES = ^a memo^");
  AttachAll(contact_);
  First(contact_);
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1);
  Type({"     1", "", "", "", "", ""});
  ASSERT_EQ(DB_EDITSUPDATEROW(user_, contact_), 1) << OneReport()[0];
  EXPECT_EQ(RowsOf(contact_), (Strings{"     1|none||   0.0||"}));
}

// The AutoKey column is shown but never written: naming it in a set
// expression would make every add and update fail.
TEST_F(EditBindingTest, AutoKeyColumnsAreShownButNeverWritten) {
  AttachAll(contact_);
  Type({"77", "Smith", "", "1", "", ""});
  ASSERT_EQ(DB_EDITSADDTOTABLE(user_, contact_), 1) << OneReport()[0];
  First(contact_);
  Type({"99", "Jones", "", "2", "", ""});
  ASSERT_EQ(DB_EDITSUPDATEROW(user_, contact_), 1) << OneReport()[0];
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1);
  EXPECT_EQ(Texts()[0], "     1");
  EXPECT_EQ(RowsOf(contact_), (Strings{"     1|Jones||   2.0||"}));
}

TEST_F(EditBindingTest, BindingsFollowTheirTableHandles) {
  Add(contact_, "NAME = ^Smith^");
  const QXTABLE other = Open("CONTACT2");
  Add(other, "NAME = ^Other^");
  HWND shared = edits_[1];
  HWND replaced = edits_[2];
  ASSERT_EQ(DB_EDITATTACH(user_, contact_, "NAME", replaced), 1);
  ASSERT_EQ(DB_EDITATTACH(user_, contact_, "contact.name", shared), 1);  // Replaces the first.
  ASSERT_EQ(DB_EDITATTACH(user_, other, "NAME", shared), 1);
  First(contact_);
  First(other);
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1);
  EXPECT_EQ(Text(shared), "Smith");
  EXPECT_EQ(Text(replaced), "");
  ASSERT_EQ(DB_EDITSFROMROW(user_, other), 1);
  EXPECT_EQ(Text(shared), "Other");

  ASSERT_EQ(DB_EDITDETACH(user_, other, "NAME"), 1);
  SetWindowText(shared, "");
  ASSERT_EQ(DB_EDITSFROMROW(user_, other), 1);
  EXPECT_EQ(Text(shared), "") << "detached";
  ASSERT_EQ(DB_EDITSDETACH(user_, contact_), 1);
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1);
  EXPECT_EQ(Text(shared), "");

  // Closing the handle ends its bindings; a new handle starts with none.
  ASSERT_EQ(DB_EDITATTACH(user_, contact_, "NAME", shared), 1);
  ASSERT_EQ(DB_CLOSETABLE(user_, contact_), 1);
  EXPECT_EQ(DB_EDITSFROMROW(user_, contact_), 0);
  EXPECT_EQ(OneReport(),
            Strings{"Error in \"DB_EditsFromRow\" - invalid table handle or table is not open."});
  const QXTABLE reopened = Open("CONTACT");
  First(reopened);
  ASSERT_EQ(DB_EDITSFROMROW(user_, reopened), 1);
  EXPECT_EQ(Text(shared), "");
  EXPECT_EQ(TakeDelivered(), Strings{});
}

// A session that ends with bound controls leaves nothing that a later
// binding call of another session asks about: no box for the ended
// session's handle (which every call showed before).
TEST_F(EditBindingTest, ASessionThatEndedWithBindingsLeavesNoBoxForTheNextCalls) {
  quil::test::MessageBoxRecorder boxes;
  const QXUSER other = quil::test::StartSession("OTHER", quil::test::Delivery::kReported);
  ASSERT_EQ(DB_LOADCATALOG(other, "SHOP", dir_.file("SHOP.SC").c_str()), 1);
  ASSERT_EQ(DB_OPENCATALOG(other, "SHOP"), 1);
  const QXTABLE theirs = DB_OPENTABLE(other, "CONTACT");
  ASSERT_EQ(DB_EDITATTACH(other, theirs, "NAME", edits_[1]), 1);
  DB_EXIT(other);
  ASSERT_EQ(DB_EDITATTACH(user_, contact_, "NAME", edits_[1]), 1);
  Add(contact_, "NAME = ^Smith^");
  First(contact_);
  ASSERT_EQ(DB_EDITSFROMROW(user_, contact_), 1);
  EXPECT_EQ(Text(edits_[1]), "Smith");
  EXPECT_TRUE(boxes.boxes().empty())
      << boxes.boxes().front().caption << ": " << boxes.boxes().front().text;
  EXPECT_EQ(TakeDelivered(), Strings{});
}

TEST_F(EditBindingTest, EngineFailuresComeBeforeTheBindingsOwnEntryInOneReport) {
  AttachAll(contact_);
  Type({"", "Smith", "", "1", "", ""});
  ASSERT_EQ(DB_EDITSADDTOTABLE(user_, contact_), 1);
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  Type({"", "Jones", "", "1", "31.02.2024", ""});
  EXPECT_EQ(DB_EDITSADDTOTABLE(user_, contact_), 0);
  const Strings report = OneReport();
  EXPECT_EQ(report.back(), "Error in \"DB_EditsAddToTable\".");
  EXPECT_EQ(
      report,
      (Strings{"Error formatting the date \"31.02.2024\" - must be a valid date in the format "
               "\"DD.MM.YYYY\". February has only 29 days in a leap year.",
               "Error in \"DB_EditsAddToTable\"."}));

  // The texts' lengths plus 102 per control, and 1000 bytes besides, must
  // be free before the expression is built (and its texts looked at: the
  // caret would be refused next).
  First(contact_);
  Type({"", "Jo^nes", "", "1", "", ""});
  const DWORD needed = (6 + 1) + 6 * 102 + 1000;
  SetFreeSpaceCap(needed - 1);
  EXPECT_EQ(DB_EDITSUPDATEROW(user_, contact_), 0);
  EXPECT_EQ(OneReport(), (Strings{"Out of memory.", "Error in \"DB_EditsUpdateRow\"."}));
  SetFreeSpaceCap(needed);
  EXPECT_EQ(DB_EDITSUPDATEROW(user_, contact_), 0);
  SetFreeSpaceCap(0);
  EXPECT_EQ(OneReport(), (Strings{kCaretRefused, "Error in \"DB_EditsUpdateRow\"."}));
}

// Names of 40 characters (qualified: 81), a default of 40 and a date
// picture of 255 characters: every text is whole, none cut or overrun.
TEST_F(EditBindingTest, LongNamesDefaultsAndDatePicturesAreTakenWhole) {
  const std::string table(40, 'T'), column(40, 'C'), default_text(40, 'd');
  MakeCatalogNamed("LONG", {{.name = table,
                             .file = "LONG.DBF",
                             .index = "LO",
                             .columns = {{"K", QXType_Character, 4},
                                         {column, QXType_Character, 60, 0, default_text},
                                         {"WHEN", QXType_Date}},
                             .primary_key = "K"}});
  const QXTABLE handle = Open(table.c_str());
  Add(handle,
      ("K = ^k1^, WHEN = 19930927, " + column + " = ^" + std::string(60, 'x') + "^").c_str());
  const std::string picture = std::string(245, '.') + "DD.MM.YYYY";
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, picture.c_str()), 1) << OneReport()[0];

  HWND key = edits_[0], value = edits_[1], when = edits_[2];
  ASSERT_EQ(DB_EDITATTACH(user_, handle, "K", key), 1);
  ASSERT_EQ(DB_EDITATTACH(user_, handle, column.c_str(), value), 1);
  ASSERT_EQ(DB_EDITATTACH(user_, handle, "WHEN", when), 1);
  First(handle);
  ASSERT_EQ(DB_EDITSFROMROW(user_, handle), 1) << OneReport()[0];
  EXPECT_EQ(Text(value), std::string(60, 'x'));
  EXPECT_EQ(Text(when), std::string(245, '.') + "27.09.1993");
  SetWindowText(value, "");
  SetWindowText(when, "");
  ASSERT_EQ(DB_EDITSUPDATEROW(user_, handle), 1) << OneReport()[0];
  EXPECT_EQ(Rows(handle, {"K", column.c_str(), "WHEN"}), Strings{"k1|" + default_text + "|"});
}

// Overwrites the stored date of the only row of CONTACT's data file, which
// the engine cannot then show in a picture.
void BreakStoredDate(const std::string& data_file) {
  std::string bytes = quil::test::ReadFile(data_file);
  const std::size_t at = bytes.find("19930927");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, "00000615");
  quil::test::WriteFile(data_file, bytes);
}

// A fill that stops leaves the controls it did not reach empty: with the
// previous row's texts in them, the next update would write those into this
// row.
TEST_F(EditBindingTest, AFillThatStopsEmptiesTheControlsItDidNotReach) {
  Add(contact_, "NAME = ^Smith^, QTY = 1, SINCE = 19930927, NOTES = ^a memo^");
  ASSERT_EQ(DB_CLOSETABLE(user_, contact_), 1);
  BreakStoredDate(dir_.file("CONTACT.DBF"));
  contact_ = Open("CONTACT");
  AttachAll(contact_);
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user_, "DD.MM.YYYY"), 1);
  First(contact_);

  Type({"old", "old", "old", "old", "old", "old"});
  EXPECT_EQ(DB_EDITSFROMROW(user_, contact_), 0);
  EXPECT_EQ(OneReport(), Strings{"\"00000615\" is not a valid date in the format \"DD.MM.YYYY\""});
  EXPECT_EQ(Texts(), (Strings{"     1", "Smith", "", "1.0", "", ""}));

  // A read that fails (the memo file) stops the fill the same way.
  ASSERT_EQ(DB_EDITDETACH(user_, contact_, "SINCE"), 1);
  Type({"old", "old", "old", "old", "old", "old"});
  ASSERT_EQ(DB_CLOSETABLE(user_, contact_), 1);
  contact_ = Open("CONTACT");
  AttachAll(contact_);
  ASSERT_EQ(DB_EDITDETACH(user_, contact_, "SINCE"), 1);
  First(contact_);
  ArmFileFault(FileOp::kRead, 1, kDosDiskReadError);
  EXPECT_EQ(DB_EDITSFROMROW(user_, contact_), 0);
  DisarmFileFaults();
  EXPECT_EQ(OneReport(), (Strings{"Disk read error", "Error in \"DB_EditsFromRow\"."}));
  EXPECT_EQ(Texts(), (Strings{"     1", "Smith", "", "1.0", "old", ""}));
}

// PICS (ID, NAME, PIC Binary) and OTHER (OID, NAME): their PRODUCT has two
// columns named NAME.
class AttachTest : public WindowTest {
 protected:
  AttachTest() {
    MakeCatalog({{.name = "PICS",
                  .file = "PICS.DBF",
                  .index = "PI",
                  .columns = {{"ID", QXType_Character, 4},
                              {"NAME", QXType_Character, 10},
                              {"PIC", QXType_Binary}},
                  .primary_key = "ID"},
                 {.name = "OTHER",
                  .file = "OTHER.DBF",
                  .index = "OT",
                  .columns = {{"OID", QXType_Character, 4}, {"NAME", QXType_Character, 10}},
                  .primary_key = "OID"}});
    EXPECT_EQ(DB_CREATEDERIVEDTABLE(user_, "SHOP", "BOTH", "PICS PRODUCT OTHER"), 1);
    edit_ = Control("EDIT");
  }
  HWND edit_;
};

TEST_F(AttachTest, WhatCannotBeBoundIsRefusedWithItsReason) {
  const QXTABLE pics = Open("PICS");
  const QXTABLE both = Open("BOTH");
  struct Case {
    const char* what;
    std::function<int16_t()> call;
    Strings report;
  };
  const Case kCases[] = {
      {"unknown column",
       [&] { return DB_EDITATTACH(user_, pics, "NOPE", edit_); },
       {"Error in \"DB_EditAttach\"."}},
      {"binary column",
       [&] { return DB_EDITATTACH(user_, pics, "PIC", edit_); },
       {"\"DB_EditAttach\" does not support Binary columns."}},
      {"ambiguous name",
       [&] { return DB_EDITATTACH(user_, both, "NAME", edit_); },
       {"Column name \"NAME\" is ambiguous (two or more columns in the table have the same "
        "name. Use the \"TableName . ColumnName\" format.",
        "Error in \"DB_EditAttach\"."}},
      {"detach of an unknown column",
       [&] { return DB_EDITDETACH(user_, pics, "NOPE"); },
       {"Error in \"DB_EditDetach\"."}},
      {"closed handle",
       [&] { return DB_EDITSCLEAR(user_, 999); },
       {"Error in \"DB_EditsClear\" - invalid table handle or table is not open."}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(OneReport(), c.report);
  }
  EXPECT_EQ(DB_EDITATTACH(user_, both, "other.name", edit_), 1) << "a qualified name is unique";
}

}  // namespace
}  // namespace quil::window::test
