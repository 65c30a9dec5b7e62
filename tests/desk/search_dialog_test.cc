// The search dialog as a person uses it: each field it can search, the
// refusals, Next and Previous in the table the search went through (also
// after the history box was ticked), the match shown in the main window's
// fields as the row Modify changes, and "Print Each Match" printing exactly
// the match, once, in a print job the dialog owns.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/desk/dialog_fixture.h"

namespace desk::test {
namespace {

using Lines = std::vector<std::string>;

class SearchTest : public DialogTest {
 protected:
  // Opens the search dialog from the main window and runs `steps` in it.
  void Search(std::vector<DialogScript::Step> steps) {
    DialogScript script(std::move(steps));
    Press(kSearchButton);
  }
};

// Sets the search text and exactly the fields `fields`.
void Ask(HWND dialog, const std::string& text, std::vector<int> fields) {
  SetDlgItemText(dialog, kSearchTextEdit, text.c_str());
  for (int id : {kSearchDescription, kSearchComplete, kSearchNumber, kSearchCategory, kSearchDate,
                 kSearchFix}) {
    CheckDlgButton(dialog, id, BST_UNCHECKED);
  }
  for (int id : fields)
    CheckDlgButton(dialog, id, BST_CHECKED);
}

// Each check box searches its own column for the text anywhere in it: six
// requests hold "42" in one field each, and each box finds only its own.
TEST_F(SearchTest, EachFieldFindsTheTextAnywhereInItsColumn) {
  AddRequest("1", "descrip=^Disk 42 full^");
  AddRequest("2", "completed=^No 42^");
  AddRequest("142");
  AddRequest("4", "type_lb=^Model 42^");
  AddRequest("5", "date=^19420101^");  // Shown as 01/01/42.
  AddRequest("6", "fix=^Swapped 42^");
  AddRequest("7", "descrip=^Nothing here^");
  ASSERT_TRUE(Start());
  struct Case {
    const char* what;
    int field;
    const char* number;
  };
  const Case kCases[] = {
      {"Description", kSearchDescription, "1"},
      {"Complete", kSearchComplete, "2"},
      {"Number", kSearchNumber, "142"},
      {"Catagory", kSearchCategory, "4"},
      {"Date", kSearchDate, "5"},
      {"Fix", kSearchFix, "6"},
  };
  std::vector<DialogScript::Step> steps;
  std::vector<std::string> found;
  for (const Case& c : kCases) {
    const bool last = &c == &kCases[std::size(kCases) - 1];
    steps.push_back([&, c](HWND dialog) {
      Ask(dialog, "42", {c.field});
      Click(dialog, kSearchOk);
    });
    steps.push_back([&, c](HWND dialog) {
      found.push_back(std::string(c.what) + ": " + Text(kNumberEdit));
      Click(dialog, kSearchNext);  // The only match: Next finds no other.
    });
    steps.push_back([&, c, last](HWND dialog) {
      found.push_back(std::string(c.what) + " then Next: " + TakeBoxes().at(0));
      if (last) Click(dialog, kSearchCancel);
    });
  }
  Search(steps);
  Lines expected;
  for (const Case& c : kCases) {
    expected.push_back(std::string(c.what) + ": " + c.number);
    expected.push_back(std::string(c.what) + " then Next: Servica: Search:     No Match Found.");
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(FocusId(), kNumberEdit);
}

// Several boxes join their columns with .OR.: Description and Fix find the
// requests with the text in either, in the table's order, and Previous goes
// back.
TEST_F(SearchTest, CheckedFieldsAreJoinedAndWalkedWithNextAndPrevious) {
  AddRequest("1", "descrip=^Disk full^");
  AddRequest("2", "descrip=^Printer^");
  AddRequest("3", "fix=^New disk^");
  AddRequest("4", "descrip=^Another DISK^");
  ASSERT_TRUE(Start());
  Lines seen;
  const auto see = [&](const char* what) { seen.push_back(what + (": " + Text(kNumberEdit))); };
  Search({
      [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSearchNext)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSearchPrevious)));
        EXPECT_EQ(IsDlgButtonChecked(dialog, kSearchDescription), BST_CHECKED);
        Ask(dialog, "disk", {kSearchDescription, kSearchFix});
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        see("OK");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSearchNext)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSearchPrevious)));
        Click(dialog, kSearchNext);
      },
      [&](HWND dialog) {
        see("Next");
        Click(dialog, kSearchNext);
      },
      [&](HWND dialog) {
        see("Next");
        Click(dialog, kSearchPrevious);
      },
      [&](HWND dialog) {
        see("Previous");
        Click(dialog, kSearchCancel);
      },
  });
  EXPECT_EQ(seen, (Lines{"OK: 1", "Next: 3", "Next: 4", "Previous: 3"}));
  EXPECT_EQ(TakeBoxes(), Lines{});
}

// What the dialog refuses, before anything is searched: no text, no field,
// and a caret, which would end the literal and let the rest of the text
// rewrite the condition ("x^ .OR. number ~ ^*" would match every row).
TEST_F(SearchTest, RefusesAnEmptyTextNoFieldAndACaret) {
  AddRequest("1", "descrip=^Disk^");
  ASSERT_TRUE(Start());
  SetText(kNumberEdit, "keep");
  Lines boxes;
  Search({
      [&](HWND dialog) {
        Ask(dialog, "", {kSearchDescription});
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        boxes = TakeBoxes();
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kSearchTextEdit);
        Ask(dialog, "disk", {});
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        for (const std::string& box : TakeBoxes())
          boxes.push_back(box);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kSearchDescription), BST_CHECKED);
        Ask(dialog, "x^ .OR. number ~ ^*", {kSearchDescription});
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        for (const std::string& box : TakeBoxes())
          boxes.push_back(box);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSearchNext)));
        Click(dialog, kSearchCancel);
      },
  });
  EXPECT_EQ(boxes, (Lines{"Servica: Search: Must Enter Search Text",
                          "Servica: Search: Must Check Search Field",
                          "Servica: Search: The search text cannot hold the character \"^\"."}));
  EXPECT_EQ(Text(kNumberEdit), "keep");  // Nothing was loaded.
}

// Next and Previous go on in the table the search went through. Ticking the
// history box leaves them disabled until OK searches the history; the match
// there fills the same fields, and is a row Modify will not touch.
TEST_F(SearchTest, TheHistoryBoxSwitchesTablesOnlyThroughOk) {
  AddRequest("1", "descrip=^Disk^");
  AddRequest("2", "descrip=^Disk again^");
  AddHistory("descrip=^Old disk^, orign=^Ann^");
  ASSERT_TRUE(Start());
  Lines seen;
  Search({
      [&](HWND dialog) {
        Ask(dialog, "disk", {kSearchDescription});
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        seen.push_back("requests: " + Text(kNumberEdit));
        Click(dialog, kSearchHistory);
      },
      [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSearchNext)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSearchPrevious)));
        // A Next that reached the dialog anyway changes nothing.
        SendMessage(dialog, WM_COMMAND, kSearchNext, MAKELPARAM(0, BN_CLICKED));
        seen.push_back("Next after the tick: " + Text(kNumberEdit));
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        seen.push_back("history: " + Text(kDescriptionEdit) + " / " + Text(kOriginatorEdit));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSearchNext)));
        Click(dialog, kSearchHistory);  // Back to the requests: not searched yet.
      },
      [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSearchNext)));
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        seen.push_back("requests again: " + Text(kNumberEdit));
        Click(dialog, kSearchNext);
      },
      [&](HWND dialog) {
        seen.push_back("Next: " + Text(kNumberEdit));
        Click(dialog, kSearchHistory);
      },
      [&](HWND dialog) { Click(dialog, kSearchOk); },
      [&](HWND dialog) { Click(dialog, kSearchCancel); },
  });
  EXPECT_EQ(seen, (Lines{"requests: 1", "Next after the tick: 1", "history: Old disk / Ann",
                         "requests again: 1", "Next: 2"}));
  EXPECT_EQ(TakeBoxes(), Lines{});
  // The fields show the history row: Modify refuses it.
  Press(kModifyButton);
  EXPECT_EQ(TakeBoxes(),
            (Lines{"Servica: The fields show a request of the history; only an open request can be "
                   "changed or moved."}));
}

// The match becomes the request the fields show, type included: Modify
// after the search changes that request, and keeps its type.
TEST_F(SearchTest, ModifyAfterASearchChangesTheMatch) {
  AddRequest("1", "descrip=^Printer^");
  AddRequest("2", "descrip=^Disk^, type=^Hardware^, orign=^Ann^");
  AddRequest("3", "descrip=^Screen^");
  ASSERT_TRUE(Start());
  Search({
      [&](HWND dialog) {
        Ask(dialog, "disk", {kSearchDescription});
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) { Click(dialog, kSearchCancel); },
  });
  EXPECT_EQ(IsDlgButtonChecked(main_, kHardwareRadio), BST_CHECKED);
  SetText(kOriginatorEdit, "Bob");
  boxes_.Answer({IDYES});
  Press(kModifyButton);
  EXPECT_EQ(TakeBoxes(), (Lines{"Confirm Modify: Modify this database entry?",
                                "Servica: Entry Modified in Servica Database."}));
  EXPECT_EQ(checker().Rows("srvca", {"number", "orign", "type"}),
            (std::vector<Row>{{{"number", "1"}, {"orign", ""}, {"type", "Software"}},
                              {{"number", "2"}, {"orign", "Bob"}, {"type", "Hardware"}},
                              {{"number", "3"}, {"orign", ""}, {"type", "Software"}}}));
}

// The request a print shows, as pdftotext reads it.
Lines PrintedRequest(const std::string& number, const std::string& description) {
  return {"Number: " + number + " Date: 01/04/27",
          "Originator: Ann Lee Urgency: 1",
          "Assigned: Bob Assigned Date: 01/05/27",
          "Completed: Yes Completed Date: 01/06/27",
          "Catagory: Disk drive Problem: Hardware",
          "Description: " + description,
          "Fix: Freed space"};
}

std::string RequestValues(const std::string& description) {
  return "descrip=^" + description +
         "^, type=^Hardware^, orign=^Ann Lee^, date=^20270104^, assigned=^Bob^, "
         "assigned_date=^20270105^, urgency=^1^, completed=^Yes^, completed_date=^20270106^, "
         "type_lb=^Disk drive^, fix=^Freed space^";
}

Lines WithPageNumber(Lines lines) {
  lines.insert(lines.begin(), "Page: 1");
  return lines;
}

// "Print Each Match" prints the match and nothing else, once in a search:
// OK and Next print, Previous does not, and a Next back onto a printed
// match does not print it again. The print jobs belong to the search
// dialog, so the main window stays disabled under it afterwards.
TEST_F(SearchTest, PrintEachMatchPrintsExactlyTheMatchOnceInAJobOfTheDialog) {
  AddRequest("1", "descrip=^Printer^");
  AddRequest("12", RequestValues("Disk full & slow"));
  AddRequest("13", "descrip=^Paper^");
  AddRequest("21", RequestValues("Second disk"));
  ASSERT_TRUE(Start());
  Search({
      [&](HWND dialog) {
        Ask(dialog, "disk", {kSearchDescription});
        CheckDlgButton(dialog, kSearchPrintEach, BST_CHECKED);
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) {
        EXPECT_FALSE(IsWindowEnabled(main_)) << "the main window is usable under the dialog";
        EXPECT_TRUE(IsWindowEnabled(dialog));
        Click(dialog, kSearchNext);
      },
      [&](HWND dialog) { Click(dialog, kSearchPrevious); },
      [&](HWND dialog) { Click(dialog, kSearchNext); },
      [&](HWND dialog) {
        EXPECT_EQ(Text(kNumberEdit), "21");
        Click(dialog, kSearchCancel);
      },
  });
  EXPECT_EQ(TakePrintDialogOwners(), (Lines{"Servica: Search", "Servica: Search"}));
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0].name, "Printing: Search Match");
  EXPECT_EQ(printed[0].pages,
            std::vector<Lines>{WithPageNumber(PrintedRequest("12", "Disk full & slow"))});
  EXPECT_EQ(printed[1].pages,
            std::vector<Lines>{WithPageNumber(PrintedRequest("21", "Second disk"))});
  EXPECT_TRUE(IsWindowEnabled(main_));
  EXPECT_EQ(TakeBoxes(), Lines{});
}

// A finished request keeps no number, so a history match is printed by its
// own key: exactly the matched row, not every row without a number.
TEST_F(SearchTest, AHistoryMatchPrintsOnlyThatFinishedRequest) {
  AddHistory(RequestValues("First disk"));
  AddHistory("descrip=^Printer^");
  AddHistory(RequestValues("Other disk"));
  ASSERT_TRUE(Start());
  Search({
      [&](HWND dialog) {
        Ask(dialog, "disk", {kSearchDescription});
        CheckDlgButton(dialog, kSearchHistory, BST_CHECKED);
        CheckDlgButton(dialog, kSearchPrintEach, BST_CHECKED);
        Click(dialog, kSearchOk);
      },
      [&](HWND dialog) { Click(dialog, kSearchNext); },
      [&](HWND dialog) { Click(dialog, kSearchCancel); },
  });
  const std::vector<PrintedPages> printed = TakePrinted();
  ASSERT_EQ(printed.size(), 2u);
  const auto history_page = [](const std::string& description) {
    return std::vector<Lines>{
        {"Page: 1 Servica: History", "Date: 01/04/27", "Originator: Ann Lee Urgency: 1",
         "Assigned: Bob Assigned Date: 01/05/27", "Completed: Yes Completed Date: 01/06/27",
         "Catagory: Disk drive Problem: Hardware", "Description: " + description,
         "Fix: Freed space"}};
  };
  EXPECT_EQ(printed[0].name, "Printing: History Search Match");
  EXPECT_EQ(printed[0].pages, history_page("First disk"));
  EXPECT_EQ(printed[1].pages, history_page("Other disk"));
  EXPECT_FALSE(ReportTableExists());
}

}  // namespace
}  // namespace desk::test
