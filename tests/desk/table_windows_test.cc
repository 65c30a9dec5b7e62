// The equipment, contacts and history windows, opened from the main window
// and driven as a person drives them: the main window's buttons they take
// while open, Add with what people type, Modify on the entry loaded or
// added, Delete on the selected entry only, Done and closing, and their
// Alt+letter tables.
#include <string>
#include <vector>

#include <QTest>
#include <gtest/gtest.h>

#include "companion/companion.h"
#include "tests/desk/desk_fixture.h"

namespace desk::test {
namespace {

using quiltool::test::PressKey;
using quiltool::test::Pump;
using Lines = std::vector<std::string>;

class TableWindowsTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    ASSERT_TRUE(Start());
  }

  // The window the main window's button opened: the one of that class that
  // took the focus.
  HWND Open(WORD button, const char* window_class) {
    Press(button);
    for (HWND hwnd = GetFocus(); hwnd; hwnd = GetParent(hwnd)) {
      char name[64] = "";
      GetClassName(hwnd, name, sizeof name);
      if (std::string(name) == window_class) return hwnd;
    }
    ADD_FAILURE() << window_class << " did not open with the focus";
    return {};
  }

  std::string TextIn(HWND window, WORD id) {
    return quiltool::test::WindowTextOf(GetDlgItem(window, id));
  }
  void SetTextIn(HWND window, WORD id, const std::string& text) {
    SetWindowText(GetDlgItem(window, id), text.c_str());
  }

  void TypeContact(HWND window, const std::string& name, const std::string& phone,
                   const std::string& fax, const std::string& bbs) {
    SetTextIn(window, kContactNameEdit, name);
    SetTextIn(window, kPhoneEdit, phone);
    SetTextIn(window, kFaxEdit, fax);
    SetTextIn(window, kBbsEdit, bbs);
  }

  std::vector<Row> Contacts() { return checker().Rows("contact", {"name", "phone", "fax", "bbs"}); }
};

TEST_F(TableWindowsTest, EachWindowTakesTheMainWindowsButtonsWhileOpen) {
  struct Case {
    WORD button;
    const char* window_class;
    const char* caption;
    WORD done;
    std::vector<WORD> disabled;
    WORD focus;
  };
  const Case kCases[] = {
      {kEquipmentButton,
       kEquipmentClass,
       "Servica: Equipment List",
       kEquipmentDone,
       {kEquipmentButton, kContactsButton},
       kEquipmentNameEdit},
      {kContactsButton,
       kContactsClass,
       "Servica: Contacts",
       kContactsDone,
       {kContactsButton, kEquipmentButton},
       kContactNameEdit},
      {kHistoryButton,
       kHistoryClass,
       "Servica: History",
       kHistoryDone,
       {kHistoryButton},
       kHistoryViewer},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    const HWND window = Open(c.button, c.window_class);
    ASSERT_TRUE(window);
    EXPECT_EQ(quiltool::test::WindowTextOf(window), c.caption);
    EXPECT_EQ(GetWindowLong(window, GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_EQ(FocusId(), c.focus);
    for (WORD id : c.disabled)
      EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
    Press(c.done, window);
    EXPECT_FALSE(IsWindow(window));
    for (WORD id : c.disabled)
      EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
    EXPECT_EQ(FocusId(), kNumberEdit);
  }
}

// Closing a window is Done: its buttons come back in the main window, and
// its fields are no longer bound (a later window binds the same columns).
TEST_F(TableWindowsTest, ClosingAWindowIsDone) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const HWND window = Open(kContactsButton, kContactsClass);
    ASSERT_TRUE(window);
    SendMessage(window, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(IsWindowEnabled(Item(kContactsButton)));
    EXPECT_TRUE(IsWindowEnabled(Item(kEquipmentButton)));
  }
  EXPECT_EQ(TakeBoxes(), Lines{});
}

TEST_F(TableWindowsTest, AddStoresAContactAsTyped) {
  const HWND window = Open(kContactsButton, kContactsClass);
  ASSERT_TRUE(window);
  TypeContact(window, "Ann", "555-1234", "555-9876", "555-0000");
  Press(kContactsAdd, window);
  TypeContact(window, "Smith, John", "555 = 1", "", "");
  Press(kContactsAdd, window);
  // Longer than the column: what the column keeps.
  TypeContact(window, std::string(30, 'Z'), "1", "", "");
  Press(kContactsAdd, window);
  EXPECT_EQ(TakeBoxes(), (Lines{"Servica: Entry Added to Contact Database.",
                                "Servica: Entry Added to Contact Database.",
                                "Servica: Entry Added to Contact Database."}));
  EXPECT_EQ(Contacts(),
            (std::vector<Row>{
                {{"name", "Ann"}, {"phone", "555-1234"}, {"fax", "555-9876"}, {"bbs", "555-0000"}},
                {{"name", "Smith, John"}, {"phone", "555 = 1"}, {"fax", ""}, {"bbs", ""}},
                {{"name", std::string(24, 'Z')}, {"phone", "1"}, {"fax", ""}, {"bbs", ""}}}));
  EXPECT_EQ(FocusId(), kContactNameEdit);
  // A caret cannot be stored: refused by the field's name.
  TypeContact(window, "Bo", "^1^", "", "");
  Press(kContactsAdd, window);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: The Phone cannot hold the character \"^\"."});
  EXPECT_EQ(Contacts().size(), 3u);
}

TEST_F(TableWindowsTest, AddStoresEquipmentWithItsPurchaseDate) {
  const HWND window = Open(kEquipmentButton, kEquipmentClass);
  ASSERT_TRUE(window);
  SetTextIn(window, kIdNumberEdit, "PC-101");
  SetTextIn(window, kEquipmentNameEdit, "486DX2/66, tower");
  SetTextIn(window, kSerialNumberEdit, "SN 1");
  SetTextIn(window, kPurchaseDateEdit, "06/30/94");
  Press(kEquipmentAdd, window);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Equipment Database."});
  EXPECT_EQ(checker().Rows("equip", {"id_num", "name", "ss_num", "date"}),
            (std::vector<Row>{{{"id_num", "PC-101"},
                               {"name", "486DX2/66, tower"},
                               {"ss_num", "SN 1"},
                               {"date", "19940630"}}}));
  // The same ID again: the engine refuses the key, and the window says so.
  Press(kEquipmentAdd, window);
  EXPECT_EQ(TakeBoxes().back(), "Servica: Error Adding Entry to Equipment Database.");
}

// Modify writes into the entry the fields came from: the one chosen in the
// list, or the one just added -- never wherever the refresh left the cursor.
TEST_F(TableWindowsTest, ModifyChangesTheEntryLoadedOrAdded) {
  checker().Add("contact", "name=^Ann^, phone=^1^");
  checker().Add("contact", "name=^Cy^, phone=^3^");
  const HWND window = Open(kContactsButton, kContactsClass);
  ASSERT_TRUE(window);
  boxes_.Answer({IDYES});
  Press(kContactsModify, window);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: No entry is loaded: choose one in the list "
                               "(double-click it or press Enter) or add one first."});

  TypeContact(window, "Bo", "2", "", "");
  Press(kContactsAdd, window);
  SetTextIn(window, kPhoneEdit, "22");
  boxes_.Answer({IDYES});
  Press(kContactsModify, window);
  EXPECT_EQ(checker().Column("contact", "phone"), (Lines{"1", "22", "3"}));

  Choose(2, kContactsViewer, window);  // Cy.
  EXPECT_EQ(TextIn(window, kContactNameEdit), "Cy");
  SetTextIn(window, kContactNameEdit, "Cyril");
  SetTextIn(window, kFaxEdit, "33");
  boxes_.Answer({IDYES});
  Press(kContactsModify, window);
  EXPECT_EQ(TakeBoxes().back(), "Servica: Entry Modified in Contact Database.");
  EXPECT_EQ(Contacts(),
            (std::vector<Row>{{{"name", "Ann"}, {"phone", "1"}, {"fax", ""}, {"bbs", ""}},
                              {{"name", "Bo"}, {"phone", "22"}, {"fax", ""}, {"bbs", ""}},
                              {{"name", "Cyril"}, {"phone", "3"}, {"fax", "33"}, {"bbs", ""}}}));
  // The renamed entry is still the loaded one.
  SetTextIn(window, kBbsEdit, "99");
  boxes_.Answer({IDYES});
  Press(kContactsModify, window);
  EXPECT_EQ(checker().Column("contact", "bbs"), (Lines{"", "", "99"}));
}

TEST_F(TableWindowsTest, DeleteRemovesOnlyTheSelectedEntry) {
  checker().Add("equip", "id_num=^A1^, name=^One^");
  checker().Add("equip", "id_num=^A2^, name=^Two^");
  const HWND window = Open(kEquipmentButton, kEquipmentClass);
  ASSERT_TRUE(window);
  boxes_.Answer({IDYES});
  Press(kEquipmentDelete, window);
  EXPECT_EQ(TakeBoxes(), Lines{});
  EXPECT_EQ(checker().Column("equip", "id_num"), (Lines{"A1", "A2"}));
  SendMessage(GetDlgItem(window, kEquipmentViewer), TBV_SELECT, 0, MAKELPARAM(1, 0));
  boxes_.Answer({IDYES});
  Press(kEquipmentDelete, window);
  EXPECT_EQ(TakeBoxes(), Lines{"Confirm Delete: Delete this database entry?"});
  EXPECT_EQ(checker().Column("equip", "id_num"), Lines{"A1"});
  EXPECT_EQ(FocusId(), kEquipmentNameEdit);
}

TEST_F(TableWindowsTest, TheHistoryWindowListsAndPrunesTheMovedRequests) {
  checker().Add("history", "number=^1^, orign=^Ann^, descrip=^Old one^");
  checker().Add("history", "number=^2^, orign=^Bob^, descrip=^Older^");
  const HWND window = Open(kHistoryButton, kHistoryClass);
  ASSERT_TRUE(window);
  const HWND viewer = GetDlgItem(window, kHistoryViewer);
  EXPECT_EQ(ViewerColumn(viewer, 3), (Lines{"Ann", "Bob"}));
  // A moved request shows at once.
  AddRequest("3", "orign=^Cy^");
  SendMessage(Item(kRequestViewer), TBV_REFRESH, 0, -1);
  Choose(0);
  Press(kMoveButton);
  EXPECT_EQ(ViewerColumn(viewer, 3), (Lines{"Ann", "Bob", "Cy"}));
  SetFocus(viewer);
  boxes_.Clear();
  Press(kHistoryDelete, window);
  EXPECT_EQ(TakeBoxes(), Lines{});  // Nothing selected: nothing asked, nothing deleted.
  SendMessage(viewer, TBV_SELECT, 0, MAKELPARAM(0, 0));
  boxes_.Answer({IDYES});
  Press(kHistoryDelete, window);
  EXPECT_EQ(TakeBoxes(), Lines{"Confirm Delete: Delete this database entry?"});
  EXPECT_EQ(checker().Column("history", "orign"), (Lines{"Bob", "Cy"}));
  EXPECT_EQ(ViewerColumn(viewer, 3), (Lines{"Bob", "Cy"}));
}

// Help shows the help file's History topic and takes the keys; Esc gives
// them back to the history window. The main window's help shows the
// contents, and its keys come back to Number.
TEST_F(TableWindowsTest, HelpShowsItsTopicAndGivesTheKeysBack) {
  const HWND window = Open(kHistoryButton, kHistoryClass);
  ASSERT_TRUE(window);
  SetFocus(GetDlgItem(window, kHistoryHelp));
  Press(kHistoryHelp, window);
  ASSERT_TRUE(QuilToolHelpWindow()) << testing::PrintToString(TakeBoxes());
  EXPECT_EQ(quiltool::test::WindowTextOf(QuilToolHelpWindow()), "Help - History");
  EXPECT_TRUE(GetParent(GetFocus()) == QuilToolHelpWindow());
  PressKey(Qt::Key_Escape);
  EXPECT_FALSE(QuilToolHelpWindow());
  EXPECT_EQ(FocusId(), kHistoryHelp);
  Press(kHistoryDone, window);

  Press(kHelpButton);
  ASSERT_TRUE(QuilToolHelpWindow());
  EXPECT_EQ(quiltool::test::WindowTextOf(QuilToolHelpWindow()), "Help - Contents");
  EXPECT_TRUE(GetParent(GetFocus()) == QuilToolHelpWindow());
  PressKey(Qt::Key_Escape);
  EXPECT_EQ(FocusId(), kNumberEdit);
  EXPECT_EQ(TakeBoxes(), Lines{});
}

TEST_F(TableWindowsTest, AltLettersInTheEquipmentWindow) {
  const HWND window = Open(kEquipmentButton, kEquipmentClass);
  ASSERT_TRUE(window);
  struct Case {
    int key;
    WORD focus;
  };
  const Case kCases[] = {
      {Qt::Key_I, kIdNumberEdit},
      {Qt::Key_P, kPurchaseDateEdit},
      {Qt::Key_S, kSerialNumberEdit},
      {Qt::Key_Z, kEquipmentNameEdit},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    SetFocus(GetDlgItem(window, kSerialNumberEdit));
    if (c.focus == kSerialNumberEdit) SetFocus(GetDlgItem(window, kIdNumberEdit));
    PressKey(c.key, Qt::AltModifier);
    EXPECT_EQ(FocusId(), c.focus);
  }
  // Alt+A presses Add, Alt+D Done.
  SetTextIn(window, kIdNumberEdit, "X9");
  PressKey(Qt::Key_A, Qt::AltModifier);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Equipment Database."});
  PressKey(Qt::Key_D, Qt::AltModifier);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace desk::test
