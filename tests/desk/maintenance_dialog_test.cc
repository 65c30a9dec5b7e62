// The maintenance dialog as a person uses it: entries added to and deleted
// from the category table of the kind the main window shows, with the
// dialog's list and the main window's list showing what the table holds --
// also after the table refused an entry -- and the refusals before anything
// is done.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/desk/dialog_fixture.h"

namespace desk::test {
namespace {

using Lines = std::vector<std::string>;

Lines ListItems(HWND list) {
  Lines items;
  const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    items.push_back(text);
  }
  return items;
}

class MaintenanceTest : public DialogTest {
 protected:
  void Maintain(std::vector<DialogScript::Step> steps) {
    DialogScript script(std::move(steps));
    Press(kMaintenanceButton);
  }
  Lines MainList() { return ListItems(Item(kCategoryList)); }
  static Lines DialogList(HWND dialog) { return ListItems(GetDlgItem(dialog, kMaintenanceList)); }
  static void Add(HWND dialog, const char* text) {
    SetDlgItemText(dialog, kMaintenanceEdit, text);
    Click(dialog, kMaintenanceAdd);
  }
};

// Add stores the entry and shows it in both lists; an entry the table
// refuses (it has that name already), an empty one and one with a caret
// change neither the table nor the lists.
TEST_F(MaintenanceTest, AddStoresTheEntryAndBothListsShowTheTable) {
  checker().Add("sware", "sware_name=^Word^");
  checker().Add("hware", "hware_name=^Printer^");
  ASSERT_TRUE(Start());
  Lines dialog_lists;
  Lines boxes;
  const auto look = [&](HWND dialog, const char* what) {
    dialog_lists.push_back(what + (": " + testing::PrintToString(DialogList(dialog))) + " main " +
                           testing::PrintToString(MainList()));
    for (const std::string& box : TakeBoxes())
      boxes.push_back(box);
  };
  Maintain({
      [&](HWND dialog) {
        look(dialog, "opened");
        Add(dialog, "Excel");
      },
      [&](HWND dialog) {
        look(dialog, "Excel");
        Add(dialog, "Word");
      },
      [&](HWND dialog) {
        look(dialog, "Word again");
        Add(dialog, "");
      },
      [&](HWND dialog) {
        look(dialog, "nothing");
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kMaintenanceEdit);
        Add(dialog, "Ex^cel");
      },
      [&](HWND dialog) {
        look(dialog, "a caret");
        Click(dialog, kMaintenanceDone);
      },
  });
  EXPECT_EQ(dialog_lists, (Lines{
                              "opened: { \"Word\" } main { \"Word\" }",
                              "Excel: { \"Excel\", \"Word\" } main { \"Excel\", \"Word\" }",
                              "Word again: { \"Excel\", \"Word\" } main { \"Excel\", \"Word\" }",
                              "nothing: { \"Excel\", \"Word\" } main { \"Excel\", \"Word\" }",
                              "a caret: { \"Excel\", \"Word\" } main { \"Excel\", \"Word\" }",
                          }));
  ASSERT_EQ(boxes.size(), 3u);
  // The engine's refusal, its first entry.
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find('\r')),
            "RDBMS: Primary Key value \"Word\" is not unique.");
  EXPECT_EQ(boxes[1], "Servica: Add: Must Enter Text");
  EXPECT_EQ(boxes[2], "Servica: Add: The category cannot hold the character \"^\".");
  EXPECT_EQ(checker().Column("sware", "sware_name"), (Lines{"Excel", "Word"}));
  EXPECT_EQ(checker().Column("hware", "hware_name"), Lines{"Printer"});
}

// Delete removes the selected entry of the kind the main window shows (the
// hardware list here) and reloads both lists; without a selection it says
// so.
TEST_F(MaintenanceTest, DeleteRemovesTheSelectedEntryOfTheShownKind) {
  checker().Add("sware", "sware_name=^Word^");
  checker().Add("hware", "hware_name=^Printer^");
  checker().Add("hware", "hware_name=^Monitor^");
  checker().Add("hware", "hware_name=^Scanner^");
  ASSERT_TRUE(Start());
  Press(kHardwareRadio);
  Lines seen;
  Maintain({
      [&](HWND dialog) {
        seen.push_back("opened: " + testing::PrintToString(DialogList(dialog)));
        Click(dialog, kMaintenanceDelete);
      },
      [&](HWND dialog) {
        for (const std::string& box : TakeBoxes())
          seen.push_back(box);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), kMaintenanceList);
        SendDlgItemMessage(dialog, kMaintenanceList, LB_SETCURSEL, 0, 0);  // "Monitor".
        Click(dialog, kMaintenanceDelete);
      },
      [&](HWND dialog) {
        seen.push_back("deleted: " + testing::PrintToString(DialogList(dialog)) + " main " +
                       testing::PrintToString(MainList()));
        Click(dialog, kMaintenanceDone);
      },
  });
  EXPECT_EQ(seen,
            (Lines{"opened: { \"Monitor\", \"Printer\", \"Scanner\" }",
                   "Servica: Delete: Must Select Listbox Item",
                   "deleted: { \"Printer\", \"Scanner\" } main { \"Printer\", \"Scanner\" }"}));
  EXPECT_EQ(checker().Column("hware", "hware_name"), (Lines{"Printer", "Scanner"}));
  EXPECT_EQ(checker().Column("sware", "sware_name"), Lines{"Word"});
  EXPECT_EQ(TakeBoxes(), Lines{});
}

}  // namespace
}  // namespace desk::test
