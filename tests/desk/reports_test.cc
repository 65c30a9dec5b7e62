// The print-report dialog and the four reports, printed to PDF files and
// read back page by page: which rows each report prints and how many go on
// a page, the order of the checked reports, the temporary table "ReptTabl"
// gone after every run (printed, cancelled, failed) so that the next report
// prints, and a page picture of each report as its reference.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "tests/desk/dialog_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/test_session.h"

namespace desk::test {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class ReportsTest : public DialogTest {
 protected:
  // The print-report dialog from the main window: exactly the report boxes
  // `reports` ticked, "All" or "Current", Print, then Cancel.
  void PrintReports(std::vector<int> reports, bool all = false) {
    DialogScript script({
        [&](HWND dialog) {
          for (int id : {kReportContact, kReportDatabase, kReportHistory, kReportEquipment}) {
            CheckDlgButton(dialog, id, BST_UNCHECKED);
          }
          for (int id : reports)
            CheckDlgButton(dialog, id, BST_CHECKED);
          CheckRadioButton(dialog, kReportCurrent, kReportAll, all ? kReportAll : kReportCurrent);
          Click(dialog, IDOK);
        },
        [&](HWND dialog) { Click(dialog, IDCANCEL); },
    });
    Press(kPrintButton);
  }

  // Loads request `number` into the fields, as a person chooses it in the
  // viewer.
  void ChooseRequest(const std::string& number) {
    constexpr int kNumberColumn = 6;  // The viewer's column of request numbers.
    const Lines numbers = ViewerColumn(Item(kRequestViewer), kNumberColumn);
    for (std::size_t row = 0; row < numbers.size(); ++row) {
      if (numbers[row] == number) return Choose(static_cast<int>(row));
    }
    ADD_FAILURE() << "request " << number << " is not in the viewer";
  }

  // Each page's lines that start with `label`, the label cut off.
  static std::vector<Lines> Labelled(const PrintedPages& printed, const std::string& label) {
    std::vector<Lines> pages;
    for (const Lines& page : printed.pages) {
      Lines values;
      for (const std::string& line : page) {
        if (line.starts_with(label)) values.push_back(line.substr(label.size()));
      }
      pages.push_back(values);
    }
    return pages;
  }
};

// A contact and a piece of equipment per number, in the table's order.
void AddContacts(Checker& checker, int count) {
  for (int i = 1; i <= count; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    checker.Add("contact", "name=^Contact " + n + "^, phone=^555-01" + n + "^, fax=^555-02" + n +
                               "^, bbs=^555-03" + n + "^");
  }
}

void AddEquipment(Checker& checker, int count) {
  for (int i = 1; i <= count; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    checker.Add("equip", "id_num=^1" + n + "^, name=^PC " + n + "^, ss_num=^SN" + n +
                             "^, date=^199403" + n + "^");
  }
}

// "Current" prints the request the fields show -- exactly request 12, not
// 1, 121 or 112 -- and says so when no request is loaded.
TEST_F(ReportsTest, CurrentPrintsExactlyTheLoadedRequest) {
  for (const char* number : {"1", "12", "121", "112"})
    AddRequest(number, std::string("orign=^Person ") + number + "^");
  ASSERT_TRUE(Start());
  PrintReports({kReportDatabase});
  EXPECT_EQ(TakePrinted().size(), 0u);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: No request is loaded: choose one in the list "
                               "(double-click it or press Enter) first."});

  ChooseRequest("12");
  ASSERT_EQ(Text(kNumberEdit), "12");
  PrintReports({kReportDatabase});
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].name, "Printing: Servica");
  EXPECT_EQ(printed[0].pages,
            (std::vector<Lines>{{"Page: 1", "Number: 12 Date:", "Originator: Person 12 Urgency: 3",
                                 "Assigned: Assigned Date:", "Completed: No Completed Date:",
                                 "Catagory: Problem: Software", "Description:", "Fix:"}}));
  EXPECT_EQ(TakeBoxes(), Lines{});
}

// "All" prints every request in the table's order, two to a page (a page
// holds 976 units below its footer: the header and two blocks of 475).
TEST_F(ReportsTest, AllPrintsEveryRequestTwoToAPage) {
  for (const char* number : {"1", "2", "3", "4", "5"})
    AddRequest(number);
  ASSERT_TRUE(Start());
  PrintReports({kReportDatabase}, true);
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(Labelled(printed[0], "Number: "),
            (std::vector<Lines>{{"1 Date:", "2 Date:"}, {"3 Date:", "4 Date:"}, {"5 Date:"}}));
  EXPECT_EQ(Labelled(printed[0], "Page: "), (std::vector<Lines>{{"1"}, {"2"}, {"3"}}));
}

// The contacts and equipment reports print nine to a page under their
// titles, dates through mm/dd/yy.
TEST_F(ReportsTest, ContactsAndEquipmentPrintNineToAPage) {
  AddContacts(checker(), 10);
  AddEquipment(checker(), 10);
  ASSERT_TRUE(Start());
  PrintReports({kReportContact, kReportEquipment});
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].name, "Printing: Contacts");
  ASSERT_EQ(printed[0].pages.size(), 2u);
  EXPECT_EQ(printed[0].pages[1],
            (Lines{"Page: 2 Servica Contacts", "Name: Contact 10 Fax #: 555-0210",
                   "Phone #: 555-0110 BBS #: 555-0310"}));
  std::vector<Lines> names = Labelled(printed[0], "Name: Contact ");
  EXPECT_EQ(names[0].size(), 9u);
  EXPECT_EQ(names[0].front(), "01 Fax #: 555-0201");
  EXPECT_EQ(names[0].back(), "09 Fax #: 555-0209");

  EXPECT_EQ(printed[1].name, "Printing: Equipment");
  ASSERT_EQ(printed[1].pages.size(), 2u);
  EXPECT_EQ(printed[1].pages[1],
            (Lines{"Page: 2 Servica: Equipment", "Name: PC 10 Purchase Date: 03/10/94",
                   "Serial Number: SN10 ID Number: 110"}));
  names = Labelled(printed[1], "Name: PC ");
  EXPECT_EQ(names[0].size(), 9u);
  EXPECT_EQ(names[0].front(), "01 Purchase Date: 03/01/94");
}

// An empty table still gives a page: the page header alone.
TEST_F(ReportsTest, AnEmptyContactTablePrintsOnePageWithTheHeader) {
  ASSERT_TRUE(Start());
  PrintReports({kReportContact});
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].pages, std::vector<Lines>{{"Page: 1 Servica Contacts"}});
}

// The checked reports print in the order requests, contacts, equipment,
// history, each a job of its own owned by the print-report dialog.
TEST_F(ReportsTest, CheckedReportsPrintInTheirOrderAsJobsOfTheDialog) {
  AddRequest("1");
  AddHistory("descrip=^Done^");
  ASSERT_TRUE(Start());
  PrintReports({kReportHistory, kReportContact});
  std::vector<std::string> names;
  for (const PrintedPages& printed : TakePrinted())
    names.push_back(printed.name);
  EXPECT_EQ(names, (Lines{"Printing: Contacts", "Printing: History"}));
  EXPECT_EQ(TakePrintDialogOwners(), (Lines{"Servica - Reports", "Servica - Reports"}));

  PrintReports({kReportHistory, kReportContact, kReportEquipment, kReportDatabase}, true);
  names.clear();
  for (const PrintedPages& printed : TakePrinted())
    names.push_back(printed.name);
  EXPECT_EQ(names, (Lines{"Printing: Servica", "Printing: Contacts", "Printing: Equipment",
                          "Printing: History"}));
  const std::vector<PrintedPages> none = TakePrinted();
  EXPECT_TRUE(none.empty());
}

// "ReptTabl" lives only while its report prints: it is gone after a
// report printed, after the print dialog was cancelled and after a run
// that failed once the table was made (the history file is damaged, so the
// table cannot be opened), and the next report prints each time.
TEST_F(ReportsTest, TheReportTableIsGoneAfterEveryRunAndTheNextReportPrints) {
  AddContacts(checker(), 1);
  AddHistory("descrip=^Done^");
  checker();  // The catalog is made and its files are there.
  CloseChecker();
  std::vector<bool> table_while_printing;
  SetPrintDlgHook([&](const PrintDlgCall&) {
    table_while_printing.push_back(ReportTableExists());
    PrintDlgAnswer answer;
    answer.cancel = cancel_print_;
    answer.printer = kPdfPrinterDevice;
    answer.pdf_file = dir_.file("contacts-" + std::to_string(table_while_printing.size()) + ".pdf");
    return answer;
  });
  quil::test::WriteFile(dir_.file("HISTORY.DBF"), "not a data file");
  ASSERT_TRUE(Start());
  ASSERT_EQ(TheDesk().history, 0);
  TakeBoxes();

  PrintReports({kReportContact});
  EXPECT_EQ(TakePrinted().size(), 1u);
  EXPECT_FALSE(ReportTableExists()) << "after printing";

  cancel_print_ = true;
  PrintReports({kReportContact});
  cancel_print_ = false;
  EXPECT_EQ(TakePrinted().size(), 0u);
  EXPECT_FALSE(ReportTableExists()) << "after a cancelled print dialog";

  PrintReports({kReportHistory});
  EXPECT_EQ(TakePrinted().size(), 0u);
  EXPECT_FALSE(ReportTableExists()) << "after a failed run";
  EXPECT_EQ(TakeBoxes(), Lines{"RDBMS: Storage fault 1008 in file \"" + dir_.file("HISTORY.DBF") +
                               "\": the header does not describe the records.\r\n" +
                               std::string(47, '-') + "\r\nError in \"DB_OpenTable\"."})
      << "the engine says why";

  PrintReports({kReportContact});
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].pages,
            (std::vector<Lines>{{"Page: 1 Servica Contacts", "Name: Contact 01 Fax #: 555-0201",
                                 "Phone #: 555-0101 BBS #: 555-0301"}}));
  EXPECT_EQ(table_while_printing, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(TakeBoxes(), Lines{});
}

// The first page of each report, looked at by a person once and kept as
// its reference picture (tests/data/README): the frames, the underlined
// labels, the values beside them, the page header.
TEST_F(ReportsTest, EachReportsFirstPageLooksAsItsReferencePicture) {
  AddRequest("12",
             "descrip=^Disk full & slow^, type=^Hardware^, orign=^Ann Lee^, "
             "date=^20270104^, assigned=^Bob Hill^, assigned_date=^20270105^, urgency=^1^, "
             "completed=^Yes^, completed_date=^20270106^, type_lb=^Disk drive^, "
             "fix=^Freed space on the system disk^");
  AddRequest("13",
             "descrip=^Printer jams on every second page^, orign=^Carl Diaz^, "
             "date=^20270104^, type_lb=^Word processor^");
  AddHistory(
      "descrip=^Monitor flickers^, type=^Hardware^, orign=^Dana Fox^, date=^20261201^, "
      "assigned=^Bob Hill^, assigned_date=^20261202^, urgency=^2^, completed=^Yes^, "
      "completed_date=^20261203^, type_lb=^Monitor^, fix=^Replaced the cable^");
  AddContacts(checker(), 3);
  AddEquipment(checker(), 3);
  ASSERT_TRUE(Start());
  PrintReports({kReportDatabase, kReportContact, kReportEquipment, kReportHistory}, true);
  const std::vector<PrintedPages> printed = TakePrinted();
  const char* const kReferences[] = {"desk_report_requests.png", "desk_report_contacts.png",
                                     "desk_report_equipment.png", "desk_report_history.png"};
  ASSERT_EQ(printed.size(), std::size(kReferences));
  for (std::size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(printed[i].name);
    const QImage page = quil::test::PdfPageImage(printed[i].path, 1, 100);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(quil::test::MatchesReference(page, kReferences[i]));
  }
}

}  // namespace
}  // namespace desk::test
