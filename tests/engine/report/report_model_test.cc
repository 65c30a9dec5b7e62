// Building a report through the exports: handles, sections and groups, the
// shared success flag of the object calls, and the messages of each refusal.
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/report/report_fixture.h"

namespace quil::report::test {
namespace {

using Texts = std::vector<std::string>;
using ReportModelTest = ReportTest;

// Every call on a handle that is not a report's says so in a box and
// returns 0; RPT_DROPTABLE stays silent.
TEST_F(ReportModelTest, EveryCallRefusesAHandleThatIsNotAReport) {
  // A handle that was good once: after RPT_DESTROY it must be refused just like a number that
  // never was a report.
  const QXREPORT destroyed = RPT_INIT(nullptr, nullptr);
  ASSERT_NE(destroyed, 0);
  ASSERT_EQ(RPT_DESTROY(destroyed), 1);
  const LOGFONT font = Font();
  struct Case {
    const char* function;
    std::function<int16_t(QXREPORT)> call;
  };
  // Hands each object call a flag of 1. With 0 the call would return before it looked at the
  // handle, and no box would appear. The variable is static because its address is used after the
  // lambda has returned.
  const auto flag = [] {
    static int16_t ok;
    ok = 1;
    return &ok;
  };
  // The names are spelled as the messages spell them, not as the exports are. Some calls also
  // carry other doubtful arguments, such as a null function for RPT_AddUserFunc, yet the handle
  // must be what is complained about.
  const Case cases[] = {
      {"RPT_Destroy", [](QXREPORT r) { return RPT_DESTROY(r); }},
      {"RPT_SetPageSize", [](QXREPORT r) { return RPT_SETPAGESIZE(r, 770, 1000, 0, 0); }},
      {"RPT_SetSectionSize", [](QXREPORT r) { return RPT_SETSECTIONSIZE(r, 3, 770, 20); }},
      {"RPT_SetBreakBefore", [](QXREPORT r) { return RPT_SETBREAKBEFORE(r, 3); }},
      {"RPT_SetBreakAfter", [](QXREPORT r) { return RPT_SETBREAKAFTER(r, 3); }},
      {"RPT_CreateGroup", [](QXREPORT r) { return RPT_CREATEGROUP(r, "Name", 1); }},
      {"RPT_SetDlgText", [](QXREPORT r) { return RPT_SETDLGTEXT(r, "Report"); }},
      {"RPT_AddLine",
       [&](QXREPORT r) { return RPT_ADDLINE(r, 3, 0, 0, 10, 10, 1, 0, kBlack, flag()); }},
      {"RPT_AddRect",
       [&](QXREPORT r) { return RPT_ADDRECT(r, 3, 0, 0, 10, 10, 1, 0, kBlack, flag()); }},
      {"RPT_AddCircle",
       [&](QXREPORT r) { return RPT_ADDCIRCLE(r, 3, 0, 0, 10, 10, 1, 0, kBlack, flag()); }},
      {"RPT_AddBitmap",
       [&](QXREPORT r) { return RPT_ADDBITMAP(r, 3, 0, 0, 0, 0, "a.bmp", 0, flag()); }},
      {"RPT_AddText",
       [&](QXREPORT r) {
         return RPT_ADDTEXT(r, 3, "text", 0, 0, 10, 10, 288, kBlack, &font, flag());
       }},
      {"RPT_AddDBCol",
       [&](QXREPORT r) {
         return RPT_ADDDBCOL(r, 3, "Name", "", 0, 0, 10, 10, 288, kBlack, &font, flag());
       }},
      {"RPT_AddPageNum",
       [&](QXREPORT r) {
         return RPT_ADDPAGENUM(r, 3, "", 0, 0, 10, 10, 288, kBlack, &font, flag());
       }},
      {"RPT_AddDate",
       [&](QXREPORT r) { return RPT_ADDDATE(r, 3, "", 0, 0, 10, 10, 288, kBlack, &font, flag()); }},
      {"RPT_AddTime",
       [&](QXREPORT r) { return RPT_ADDTIME(r, 3, "", 0, 0, 10, 10, 288, kBlack, &font, flag()); }},
      {"RPT_AddSum",
       [&](QXREPORT r) {
         return RPT_ADDSUM(r, 3, "N", "", 0, 0, 10, 10, 288, kBlack, &font, 0, flag());
       }},
      {"RPT_AddCount",
       [&](QXREPORT r) {
         return RPT_ADDCOUNT(r, 3, "N", "", 0, 0, 10, 10, 288, kBlack, &font, 0, flag());
       }},
      {"RPT_AddAvg",
       [&](QXREPORT r) {
         return RPT_ADDAVG(r, 3, "N", "", 0, 0, 10, 10, 288, kBlack, &font, 0, flag());
       }},
      {"RPT_AddMin",
       [&](QXREPORT r) {
         return RPT_ADDMIN(r, 3, "N", "", 0, 0, 10, 10, 288, kBlack, &font, 0, flag());
       }},
      {"RPT_AddMax",
       [&](QXREPORT r) {
         return RPT_ADDMAX(r, 3, "N", "", 0, 0, 10, 10, 288, kBlack, &font, 0, flag());
       }},
      {"RPT_AddUserFunc",
       [&](QXREPORT r) {
         return RPT_ADDUSERFUNC(r, 3, nullptr, 0, 0, 10, 10, 288, kBlack, &font, flag());
       }},
      {"RPT_OpenCatalog", [this](QXREPORT r) { return RPT_OPENCATALOG(r, user_, "SHOP", "T"); }},
      {"RPT_CloseCatalog", [](QXREPORT r) { return RPT_CLOSECATALOG(r); }},
      {"RPT_ExitDatabase", [](QXREPORT r) { return RPT_EXITDATABASE(r); }},
      {"RPT_SetOrder", [](QXREPORT r) { return RPT_SETORDER(r, "Name"); }},
      {"RPT_ImportSnapshot",
       [this](QXREPORT r) { return RPT_IMPORTSNAPSHOT(r, user_, "SHOP", "T"); }},
      {"RPT_PrintReport", [](QXREPORT r) { return RPT_PRINTREPORT(r, 1); }},
      {"RPT_NextPage", [](QXREPORT r) { return RPT_NEXTPAGE(r); }},
  };
  // Zero, a destroyed report and a live handle of another kind, the session's. The last shows that
  // being a valid handle is not enough.
  for (const QXREPORT bad : {QXREPORT{0}, destroyed, QXREPORT{user_}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.function) + " on " + std::to_string(bad));
      // Cleared for each call, so the single box expected below can only come from this one.
      boxes_.Clear();
      EXPECT_EQ(c.call(bad), 0);
      // Must stop the test on failure, since the next lines index the first box.
      ASSERT_EQ(boxes_.boxes().size(), 1u);
      EXPECT_EQ(boxes_.boxes()[0].text, std::string(c.function) + ": Invalid report handle.");
      EXPECT_EQ(boxes_.boxes()[0].caption, "Report Warning");
      EXPECT_NE(boxes_.boxes()[0].flags & MB_TASKMODAL, 0u);
    }
    boxes_.Clear();
    EXPECT_EQ(RPT_DROPTABLE(bad), 0);
    EXPECT_TRUE(boxes_.boxes().empty());
  }
  // RPT_PrintReport was among the calls, so this shows that it refuses the handle before it asks
  // for a printer.
  EXPECT_EQ(dialogs_, 0);
  EXPECT_EQ(TakeDelivered(), Texts{});
}

// The snapshot call makes its engine call first, then checks the report.
TEST_F(ReportModelTest, CreateSnapshotTableCallsTheEngineBeforeCheckingTheReport) {
  // Both arguments are bad on purpose: the empty catalog name makes the engine deliver a report,
  // and the handle 0 brings up the box. Seeing both proves that the engine was called although the
  // report was no good.
  EXPECT_EQ(RPT_CREATESNAPSHOTTABLE(0, user_, "", "Snap", "Items", QXFormat_dBase4), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "RPT_CreateSnapshotTable: Invalid report handle.");
  EXPECT_EQ(TakeDelivered(), Texts{"\"DB_CreateSnapshotTable\" must specify a catalog name."});
}

// A caller can add many objects with one flag and check it once at the end: success leaves it at
// 1, the first failure sets it to 0, and later calls then return 0 without doing anything.
TEST_F(ReportModelTest, TheSuccessFlagSkipsEveryCallOnceACallFailed) {
  const QXREPORT report = NewReport();
  const LOGFONT font = Font();
  int16_t ok = 1;
  EXPECT_EQ(RPT_ADDTEXT(report, 3, "first", 0, 0, 10, 10, 288, kBlack, &font, &ok), 1);
  EXPECT_EQ(ok, 1);
  // The report itself is valid here, so the refusal reaches its error procedure; only a bad handle
  // is announced in a box.
  EXPECT_EQ(RPT_ADDTEXT(report, 6, "bad section", 0, 0, 10, 10, 288, kBlack, &font, &ok), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(TakeMessages(), Texts{"RPT_AddText: Invalid section code."});
  // The flag is 0 now: nothing is done and nothing is said, even for a
  // handle that is not a report's.
  EXPECT_EQ(RPT_ADDTEXT(report, 3, "skipped", 0, 0, 10, 10, 288, kBlack, &font, &ok), 0);
  EXPECT_EQ(RPT_ADDLINE(0, 3, 0, 0, 1, 1, 1, 0, kBlack, &ok), 0);
  // A null flag counts as one that is already 0: the call is skipped in silence.
  EXPECT_EQ(RPT_ADDTEXT(report, 3, "no flag", 0, 0, 10, 10, 288, kBlack, &font, nullptr), 0);
  // Both channels have to be empty, because the call on handle 0 would have shown a box and the
  // others would have left a message.
  EXPECT_EQ(TakeMessages(), Texts{});
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ReportModelTest, ObjectCallsRefuseWhatTheyCannotHold) {
  const QXREPORT report = NewReport();
  const LOGFONT font = Font();
  // One character more than the 81 that the message below allows.
  const std::string long_name(82, 'N');
  struct Case {
    const char* what;
    std::function<int16_t(int16_t*)> call;
    const char* message;
  };
  // Each case spoils one argument and leaves the handle valid. Group codes begin at 0x4001, so
  // 0x4000 is never a section, while 0x4001 is refused here only because this report has no group
  // yet.
  const Case cases[] = {
      {"a null text",
       [&](int16_t* ok) {
         return RPT_ADDTEXT(report, 3, nullptr, 0, 0, 10, 10, 288, kBlack, &font, ok);
       },
       "RPT_AddText: Text is nil."},
      {"a null column",
       [&](int16_t* ok) {
         return RPT_ADDDBCOL(report, 3, nullptr, "", 0, 0, 10, 10, 288, kBlack, &font, ok);
       },
       "RPT_AddDBCol: Column name is NIL."},
      {"a null column of a total",
       [&](int16_t* ok) {
         return RPT_ADDAVG(report, 3, nullptr, "", 0, 0, 10, 10, 288, kBlack, &font, 0, ok);
       },
       "RPT_AddAvg: Column name is NIL."},
      {"a column name longer than a qualified name can be",
       [&](int16_t* ok) {
         return RPT_ADDDBCOL(report, 3, long_name.c_str(), "", 0, 0, 10, 10, 288, kBlack, &font,
                             ok);
       },
       "RPT_AddDBCol: Column name is longer than 81 characters."},
      {"section 6",
       [&](int16_t* ok) { return RPT_ADDLINE(report, 6, 0, 0, 1, 1, 1, 0, kBlack, ok); },
       "RPT_AddLine: Invalid section code."},
      {"section 0x4000",
       [&](int16_t* ok) { return RPT_ADDRECT(report, 0x4000, 0, 0, 1, 1, 1, 0, kBlack, ok); },
       "RPT_AddRect: Invalid section code."},
      {"a group not created",
       [&](int16_t* ok) { return RPT_ADDCIRCLE(report, 0x4001, 0, 0, 1, 1, 1, 0, kBlack, ok); },
       "RPT_AddCircle: Invalid section code."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh flag for each case; one shared flag would be 0 after the first refusal, and the
    // remaining cases would leave no message.
    int16_t ok = 1;
    EXPECT_EQ(c.call(&ok), 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(TakeMessages(), Texts{c.message});
  }
}

TEST_F(ReportModelTest, SectionsGroupsAndBreaks) {
  const QXREPORT report = NewReport();
  EXPECT_EQ(RPT_SETBREAKAFTER(report, QXRPT_PageHeader), 0);
  EXPECT_EQ(RPT_SETBREAKBEFORE(report, QXRPT_PageFooter), 0);
  // Messages pile up until they are taken, so one comparison checks both refusals and their order.
  EXPECT_EQ(TakeMessages(),
            (Texts{"RPT_SetBreakAfter: Page breaks cannot be set for Page Headers or Page Footers",
                   "RPT_SetBreakBefore: Page breaks cannot be set for Page Headers or Page "
                   "Footers"}));
  EXPECT_EQ(RPT_SETBREAKAFTER(report, QXRPT_Detail), 1);
  EXPECT_EQ(RPT_SETSECTIONSIZE(report, 0x4000, 10, 10), 0);
  EXPECT_EQ(TakeMessages(), Texts{"RPT_SetSectionSize: Invalid section code."});
  // A width of 0 is one band across.
  EXPECT_EQ(RPT_SETSECTIONSIZE(report, QXRPT_Detail, 0, 20), 1);
  // Codes are handed out in sequence from 0x4001 to 0x4014, which is 0x4000 + 20. The third
  // argument alternates between 1 for a group header and 0 for a group footer, and several groups
  // may name the same column.
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RPT_CREATEGROUP(report, "Name", static_cast<int16_t>(i % 2)), 0x4000 + i);
  }
  // The twenty-first group is refused with 0, which cannot be mistaken for a group code.
  EXPECT_EQ(RPT_CREATEGROUP(report, "Name", 1), 0);
  EXPECT_EQ(RPT_SETBREAKBEFORE(report, 0x4014), 1);
  // 0x4015 would be the code of the twenty-first group, so this also shows that the refused call
  // left no group behind.
  EXPECT_EQ(RPT_SETBREAKBEFORE(report, 0x4015), 0);
  EXPECT_EQ(TakeMessages(), (Texts{"RPT_CreateGroup: Maximum number of groups already created.",
                                   "RPT_SetBreakBefore: Invalid section code."}));
}

// Texts given to the calls are copied: one buffer serves many objects, and
// the shapes keep the rectangles given.
TEST_F(ReportModelTest, ObjectsKeepTheirOwnCopiesAndRectangles) {
  const QXREPORT report = NewReport();
  // High enough for all the objects below, the lowest of which ends at 250.
  Size(report, QXRPT_ReportHeader, 600);
  char buffer[16] = "first";
  Text(report, QXRPT_ReportHeader, buffer, 0, 0);
  std::snprintf(buffer, sizeof buffer, "second");
  Text(report, QXRPT_ReportHeader, buffer, 0, 100);
  // Overwrites the buffer once more before printing: an object that had kept the pointer would now
  // draw "gone".
  std::snprintf(buffer, sizeof buffer, "gone");
  int16_t ok = 1;
  RPT_ADDRECT(report, QXRPT_ReportHeader, 0, 200, 385, 250, 1, 0, 0x00FFFFFF, &ok);
  RPT_ADDLINE(report, QXRPT_ReportHeader, 10, 20, 30, 40, 1, 0, kBlack, &ok);
  ASSERT_EQ(ok, 1);
  const PrintedDocument document = Print(report);
  ASSERT_EQ(document.page_calls.size(), 1u);
  std::vector<std::string> ops;
  // Joins operation and text, as in "DrawText first"; shapes have no text and give the bare
  // operation.
  for (const DrawCall& call : document.page_calls[0])
    ops.push_back(call.op + (call.text.empty() ? "" : " " + call.text));
  // Objects are drawn in the order they were added. This has to be an ASSERT, because the
  // rectangles are then fetched by the positions 2 and 3.
  ASSERT_EQ(ops, (Texts{"DrawText first", "DrawText second", "Rectangle", "LineTo"}));
  // The box is 385 units wide, the line 20 across and 20 down.
  const RECT box = document.page_calls[0][2].rect;
  const RECT line = document.page_calls[0][3].rect;
  // The log holds device units, so the line serves as the scale: the box should be 385 / 20 =
  // 19.25 times as wide. If rounding makes the line one unit longer or shorter, the expected width
  // moves by 19.25, hence the tolerance of 20.
  EXPECT_NEAR(box.right - box.left, (line.right - line.left) * 385.0 / 20, 20);
  EXPECT_GT(line.bottom - line.top, 0);
}

TEST_F(ReportModelTest, TheDialogTextNamesTheDocument) {
  const QXREPORT report = NewReport();
  EXPECT_EQ(RPT_SETDLGTEXT(report, "Open requests by assignee and date"), 1);
  const PrintedDocument document = Print(report);
  // The document name is cut to 31 characters: the title has 34, so "ate" is lost from its last
  // word.
  EXPECT_EQ(document.name, "Open requests by assignee and d");
  // A report that was given no dialog text falls back to a fixed name.
  const QXREPORT plain = NewReport();
  EXPECT_EQ(Print(plain).name, "Vantor - Printing Report");
}

const std::vector<ColumnSpec> kNamedItems = {{"Number", QXType_Numeric, 5, 0},
                                             {"Name", QXType_Character, 10, 0}};
// The names are out of alphabetical order when sorted by number, so a test can tell from the
// output which order the report followed.
const std::vector<std::string> kNamedRows = {
    "Number = 1, Name = CHERRY", "Number = 2, Name = APPLE", "Number = 3, Name = BANANA"};

TEST_F(ReportModelTest, TheReportWalksItsTableInTheOrderItIsGiven) {
  MakeItems(kNamedItems, "Number", kNamedRows);
  // The index on Name is built before the report is told to use that order. By number the output
  // would be cherry, apple, banana.
  ASSERT_EQ(DB_CREATEINDEX(user_, "SHOP", "Items", "BYNAM", "Name"), 1);
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20);
  Column(report, QXRPT_Detail, "Name", "Lower case", 0, 0);
  OpenItems(report);
  EXPECT_EQ(RPT_SETORDER(report, "Name"), 1);
  EXPECT_EQ(PageTexts(Print(report)), (std::vector<Texts>{{"apple", "banana", "cherry"}}));
}

// A snapshot of a derived table: made, filled and printed through the
// report, and dropped with it.
TEST_F(ReportModelTest, ASnapshotIsMadeFilledPrintedAndDroppedThroughTheReport) {
  MakeItems(kNamedItems, "Number", kNamedRows);
  // Keeps numbers 2 and 3, that is APPLE and BANANA. The same expression first shapes the snapshot
  // and later supplies its rows.
  const char* expression = "Items RESTRICT ( Number > 1 )";
  const QXREPORT report = NewReport();
  Size(report, QXRPT_Detail, 20);
  Column(report, QXRPT_Detail, "Name", "Asis", 0, 0);
  // The last argument carries two choices in one number: the table format, plus the index kind
  // multiplied by 256.
  ASSERT_EQ(RPT_CREATESNAPSHOTTABLE(report, user_, "SHOP", "Snap", expression,
                                    QXFormat_dBase4 + 256 * QXIndex_NDX),
            1)
      << testing::PrintToString(TakeDelivered());
  // The report is bound to the snapshot, not to "Items", before the import; the import call names
  // only the source of the rows.
  OpenItems(report, "Snap");
  ASSERT_EQ(RPT_IMPORTSNAPSHOT(report, user_, "SHOP", expression), 1)
      << testing::PrintToString(TakeDelivered());
  EXPECT_EQ(PageTexts(Print(report)), (std::vector<Texts>{{"APPLE", "BANANA"}}));
  // Counts the files in the first catalog's folder whose names begin with SNAP in either letter
  // case. It is called before and after the drop.
  const auto snapshot_files = [&] {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "catalog1")) {
      std::string name = entry.path().filename().string();
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which a plain char can hold.
      for (char& ch : name)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      files += name.starts_with("SNAP");
    }
    return files;
  };
  // Without this check the count of 0 after the drop would prove nothing.
  EXPECT_GT(snapshot_files(), 0);
  EXPECT_EQ(RPT_DROPTABLE(report), 1);
  // Taken before the table is opened below, so that whatever the failing open delivers is not
  // blamed on the drop.
  EXPECT_EQ(TakeDelivered(), Texts{});
  EXPECT_EQ(snapshot_files(), 0);
  EXPECT_EQ(DB_OPENTABLE(user_, "Snap"), 0);
  TakeDelivered();
}

// A snapshot that could not be made (its name is taken) is not the
// report's to drop.
TEST_F(ReportModelTest, ASnapshotThatWasNotMadeIsNotDropped) {
  MakeItems(kNamedItems, "Number", kNamedRows);
  const QXREPORT report = NewReport();
  // "Items" exists already, so the call fails and the report must not take that table for its own
  // snapshot.
  EXPECT_EQ(RPT_CREATESNAPSHOTTABLE(report, user_, "SHOP", "Items", "Items",
                                    QXFormat_dBase4 + 256 * QXIndex_NDX),
            0);
  TakeDelivered();
  // Having nothing to drop still counts as success. That "Items" can be opened afterwards shows
  // that it was left alone.
  EXPECT_EQ(RPT_DROPTABLE(report), 1);
  const QXTABLE items = DB_OPENTABLE(user_, "Items");
  EXPECT_NE(items, 0) << testing::PrintToString(TakeDelivered());
}

// Every kind of object, its texts and the output items of a run that did
// not finish are freed with the report (the sanitizer build's leak check
// watches this).
TEST_F(ReportModelTest, DestroyFreesEverythingTheReportHolds) {
  MakeItems(kNamedItems, "Number", kNamedRows);
  // Made directly rather than with NewReport, which would record the handle and have the fixture
  // destroy it a second time.
  const QXREPORT report = RPT_INIT(nullptr, nullptr);
  ASSERT_NE(report, 0);
  RPT_SETPAGESIZE(report, kPageWidth, kPageHeight, 0, 0);
  const int16_t group = RPT_CREATEGROUP(report, "Name", 0);
  const LOGFONT font = Font();
  int16_t ok = 1;
  // Puts every kind of object into a detail and into a group footer. At 600 units high, two such
  // bands cannot share a page of 1000, so the three rows, each with a name of its own, need
  // several pages.
  for (const int16_t section : {int16_t{QXRPT_Detail}, group}) {
    RPT_SETSECTIONSIZE(report, section, kPageWidth, 600);
    RPT_ADDLINE(report, section, 0, 0, 10, 10, 1, 0, kBlack, &ok);
    RPT_ADDRECT(report, section, 0, 0, 10, 10, 1, 0, kBlack, &ok);
    RPT_ADDCIRCLE(report, section, 0, 0, 10, 10, 1, 0, kBlack, &ok);
    RPT_ADDBITMAP(report, section, 0, 0, 0, 0, "none.bmp", 0, &ok);
    RPT_ADDTEXT(report, section, "text", 0, 0, 10, 10, 288, kBlack, &font, &ok);
    RPT_ADDDBCOL(report, section, "Name", "", 0, 0, 10, 10, 288, kBlack, &font, &ok);
    RPT_ADDPAGENUM(report, section, "0 (General)", 0, 0, 10, 10, 288, kBlack, &font, &ok);
    RPT_ADDDATE(report, section, "DD/MM/YY", 0, 0, 10, 10, 288, kBlack, &font, &ok);
    RPT_ADDTIME(report, section, "hh:mm", 0, 0, 10, 10, 288, kBlack, &font, &ok);
    // The five totals have the same signature, so one loop over function pointers adds them all.
    for (auto add : {&RPT_ADDSUM, &RPT_ADDCOUNT, &RPT_ADDAVG, &RPT_ADDMIN, &RPT_ADDMAX})
      add(report, section, "Number", "", 0, 0, 10, 10, 288, kBlack, &font, 0, &ok);
    RPT_ADDUSERFUNC(report, section, nullptr, 0, 0, 10, 10, 288, kBlack, &font, &ok);
  }
  // The shared flag stays 0 after any failure, so this one check covers all the objects of both
  // sections.
  ASSERT_EQ(ok, 1);
  OpenItems(report);
  // Page 1 only: the later pages' items stay in the list.
  answer_.from_page = 1;
  answer_.to_page = 1;
  RPT_PRINTREPORT(report, 1);
  EXPECT_EQ(RPT_DESTROY(report), 1);
  // The handle is dead after the first call, so a second destroy is refused with 0 instead of
  // freeing anything twice.
  EXPECT_EQ(RPT_DESTROY(report), 0);
}

}  // namespace
}  // namespace quil::report::test
