// The desk's start and its main window, driven by keys, clicks and button
// presses as a person drives them: what start-up does when the catalog or a
// table cannot be opened, the first request number, the fields' limits, the
// type buttons and their category lists, the Alt+letter table, Exit, and the
// window's picture.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "companion/companion.h"
#include "tests/desk/desk_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/process.h"
#include "tests/support/test_session.h"

namespace desk::test {
namespace {

using quiltool::test::PressKey;
using quiltool::test::Pump;
using Lines = std::vector<std::string>;

namespace fs = std::filesystem;

TEST_F(DeskTest, StartsOnAnEmptyRequestTableWithNumberOneAndTodaysDate) {
  checker().Add("sware", "sware_name=^Word^");
  checker().Add("sware", "sware_name=^Excel^");
  checker().Add("hware", "hware_name=^Printer^");
  ASSERT_TRUE(Start());
  EXPECT_EQ(Text(kNumberEdit), "1");
  EXPECT_EQ(Text(kDateEdit), "01/04/27");
  EXPECT_EQ(FocusId(), kNumberEdit);
  EXPECT_EQ(Text(kStatusLine), "Enter Request ID number");
  EXPECT_EQ(IsDlgButtonChecked(main_, kSoftwareRadio), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(main_, kHardwareRadio), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(Item(kCategoryList), LB_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(IsWindowEnabled(Item(kAnswerButton)));  // Nothing waits to be answered.
  EXPECT_EQ(TakeBoxes(), Lines{});

  // Clear gives the same after typing.
  SetText(kNumberEdit, "77");
  SetText(kOriginatorEdit, "Ann");
  SetText(kDateEdit, "12/31/26");
  Press(kClearButton);
  EXPECT_EQ(Text(kNumberEdit), "1");
  EXPECT_EQ(Text(kOriginatorEdit), "");
  EXPECT_EQ(Text(kDateEdit), "01/04/27");
  EXPECT_EQ(FocusId(), kNumberEdit);
}

TEST_F(DeskTest, AWaitingRequestEnablesTheAnswerButton) {
  checker().Add("later", "problem=^Printer jammed^, name=^Ann^, catagory=^Printer^");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(IsWindowEnabled(Item(kAnswerButton)));
}

// Each file the desk cannot run without ends the start with its message (and
// no main window); the history and later tables only say so.
TEST_F(DeskTest, StartUpEndsAtTheCatalogOrATableItCannotRunWithout) {
  struct Case {
    const char* file;
    enum { kRemoved, kDirectory, kGarbage } damage;
    const char* message;
    bool runs;
  };
  const Case kCases[] = {
      {"srvca11.SC", Case::kRemoved, "Could not Load Catalog!", false},
      {"SWARE.DBF", Case::kDirectory, "Could not open Catalog!", false},
      {"SRVCA.DBF", Case::kGarbage, "Could not open Servica File!", false},
      {"SWARE.DBF", Case::kGarbage, "Could not open Software File!", false},
      {"HWARE.DBF", Case::kGarbage, "Could not open Hardware File!", false},
      {"CONTACT.DBF", Case::kGarbage, "Could not open Contact File!", false},
      {"EQUIP.DBF", Case::kGarbage, "Could not open Equipment File!", false},
      {"HISTORY.DBF", Case::kGarbage, "Could not open History File!", true},
      {"LATER.DBF", Case::kGarbage, "Could not open Answer File!", true},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    const fs::path here = dir().path() / ("case" + std::to_string(++n));
    fs::create_directory(here);
    for (const auto& entry : fs::directory_iterator(dir().path())) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), here / entry.path().filename());
    }
    const fs::path damaged = here / c.file;
    fs::remove(damaged);
    if (c.damage == Case::kDirectory) fs::create_directory(damaged);
    if (c.damage == Case::kGarbage) quil::test::WriteFile(damaged, "not a data file");
    ASSERT_EQ(SetCurrentDir(here.string()), kDosOk);
    boxes_.Clear();
    const HWND main = Start();
    EXPECT_EQ(main != nullptr, c.runs);
    ASSERT_FALSE(boxes_.boxes().empty());
    std::vector<std::string> errors;
    for (const MessageBoxCall& box : boxes_.boxes()) {
      if (box.caption == "ERROR!") errors.push_back(box.text);
    }
    EXPECT_EQ(errors, Lines{c.message});
    if (c.runs) {
      EXPECT_EQ(c.file == std::string("HISTORY.DBF") ? TheDesk().history : TheDesk().later, 0);
      Close();
    } else {
      EXPECT_EQ(TheDesk().user, 0) << "the session did not end";
      EXPECT_TRUE(TakeQuit());
    }
    EXPECT_FALSE(IsWindow(main_));
    TakeQuit();
  }
}

// Two desks that draw the same user id: the second session is refused, and
// that desk ends.
TEST_F(DeskTest, ASecondDeskWithTheSameUserIdEndsAtTheRefusedSession) {
  ASSERT_TRUE(Start());
  char id[9] = "";
  ASSERT_EQ(DB_QXGETUSERID(TheDesk().user, id), 1);
  Close();
  TakeQuit();
  // The same clock draws the same id.
  const QXUSER other = quil::test::StartSession(id, quil::test::Delivery::kReported);
  boxes_.Clear();
  EXPECT_FALSE(Start());
  DB_EXIT(other);
  bool refused = false;
  for (const MessageBoxCall& box : boxes_.boxes()) {
    if (box.text == "User \"" + std::string(id) + "\" already has a session.") refused = true;
  }
  EXPECT_TRUE(refused) << testing::PrintToString(TakeBoxes());
}

// What each field keeps is what its column stores: typing on stops there.
TEST_F(DeskTest, FieldsTakeNoMoreThanTheirColumnsKeep) {
  ASSERT_TRUE(Start());
  struct Case {
    WORD id;
    std::size_t limit;
    char letter;
  };
  const Case kCases[] = {
      {kNumberEdit, 5, '7'},        {kUrgencyEdit, 1, '2'}, {kCategoryEdit, 23, 'i'},
      {kDescriptionEdit, 248, 'x'}, {kFixEdit, 248, 'y'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    SetText(c.id, "");
    SetFocus(Item(c.id));
    quiltool::test::InjectText(std::string(c.limit + 3, c.letter));
    Pump();
    EXPECT_EQ(Text(c.id), std::string(c.limit, c.letter));
  }
}

TEST_F(DeskTest, TheTypeButtonsLoadTheirCategoryList) {
  checker().Add("sware", "sware_name=^Word^");
  checker().Add("sware", "sware_name=^Excel^");
  checker().Add("hware", "hware_name=^Printer^");
  checker().Add("hware", "hware_name=^Mouse^");
  ASSERT_TRUE(Start());
  const HWND list = Item(kCategoryList);
  auto items = [list] {
    Lines texts;
    const LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (WPARAM i = 0; i < count; ++i) {
      char text[64] = "";
      SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  };
  EXPECT_EQ(items(), (Lines{"Excel", "Word"}));
  Press(kHardwareRadio);
  EXPECT_EQ(IsDlgButtonChecked(main_, kHardwareRadio), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(main_, kSoftwareRadio), BST_UNCHECKED);
  EXPECT_EQ(items(), (Lines{"Mouse", "Printer"}));
  // A double click copies the entry into the Category field.
  SendMessage(list, LB_SETCURSEL, 1, 0);
  SendMessage(main_, WM_COMMAND, kCategoryList, MAKELPARAM(list.value(), LBN_DBLCLK));
  EXPECT_EQ(Text(kCategoryEdit), "Printer");
  Press(kSoftwareRadio);
  EXPECT_EQ(IsDlgButtonChecked(main_, kSoftwareRadio), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(main_, kHardwareRadio), BST_UNCHECKED);
  EXPECT_EQ(items(), (Lines{"Excel", "Word"}));
}

// Alt and a letter, in a subclassed field or on the window itself: a
// field gets the focus or a button is pressed; any other key goes to Number.
TEST_F(DeskTest, AltLettersFocusTheirFieldOrPressTheirButton) {
  ASSERT_TRUE(Start());
  struct Case {
    int key;
    WORD focus;
  };
  const Case kCases[] = {
      {Qt::Key_A, kAssignedEdit},        {Qt::Key_B, kSoftwareRadio},
      {Qt::Key_D, kDescriptionEdit},     {Qt::Key_F, kFixEdit},
      {Qt::Key_L, kCompletedEdit},       {Qt::Key_O, kOriginatorEdit},
      {Qt::Key_S, kAssignedDateEdit},    {Qt::Key_T, kCompletedDateEdit},
      {Qt::Key_U, kUrgencyEdit},         {Qt::Key_Y, kCategoryList},
      {Qt::Key_NumberSign, kNumberEdit}, {Qt::Key_Z, kNumberEdit},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    SetFocus(Item(kUrgencyEdit));
    PressKey(c.key, Qt::AltModifier);
    EXPECT_EQ(FocusId(), c.focus);
  }
  // A button's letter presses it: Alt+R clears, Alt+Q opens the equipment
  // window.
  SetFocus(Item(kOriginatorEdit));
  SetText(kOriginatorEdit, "Ann");
  PressKey(Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(Text(kOriginatorEdit), "");
  PressKey(Qt::Key_Q, Qt::AltModifier);
  EXPECT_FALSE(IsWindowEnabled(Item(kEquipmentButton)));
}

// Exit packs: the deleted request's record leaves the data file, the
// session ends and the program is told to quit.
TEST_F(DeskTest, ExitPacksTheTablesAndEndsTheSession) {
  AddRequest("1");
  AddRequest("2");
  ASSERT_TRUE(Start());
  SendMessage(Item(kRequestViewer), TBV_SELECT, 0, MAKELPARAM(0, 0));
  boxes_.Answer({IDYES});
  Press(kDeleteButton);
  EXPECT_EQ(checker().Column("srvca", "number"), Lines{"2"});
  EXPECT_EQ(checker().Records("srvca"), 2);
  Press(kExitButton);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_EQ(TheDesk().user, 0);
  EXPECT_TRUE(TakeQuit());
  EXPECT_EQ(checker().Records("srvca"), 1);
}

// While another program has the catalog open (here the quil shell), Exit
// leaves the files alone: packing would rewrite them under that program.
TEST_F(DeskTest, ExitLeavesThePackToALaterExitWhileAnotherProgramHasTheCatalogOpen) {
  AddRequest("1");
  AddRequest("2");
  ASSERT_TRUE(Start());
  const std::string shell = quil::test::ShellQuoted(QUIL_PROGRAM) + " shell " +
                            quil::test::ShellQuoted(catalog_file()) + " > /dev/null 2>&1";
  FILE* other = popen(shell.c_str(), "w");  // Waits for commands until its input ends.
  ASSERT_NE(other, nullptr);
  int16_t in_use = 0;
  for (int tries = 0; tries < 500 && in_use == 0; ++tries) {
    ASSERT_EQ(QUIL_CATALOGINUSEBYOTHERS(TheDesk().user, "srvca11", &in_use), 1);
    if (in_use == 0) usleep(20000);
  }
  ASSERT_EQ(in_use, 1) << "the shell never opened the catalog";
  SendMessage(Item(kRequestViewer), TBV_SELECT, 0, MAKELPARAM(0, 0));
  boxes_.Answer({IDYES});
  Press(kDeleteButton);
  Press(kExitButton);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_EQ(TakeBoxes(), Lines{"Confirm Delete: Delete this database entry?"});
  EXPECT_EQ(checker().Records("srvca"), 2) << "packed under another program";
  EXPECT_EQ(pclose(other), 0);
  // Alone again: the next exit packs.
  ASSERT_TRUE(Start());
  Press(kExitButton);
  EXPECT_EQ(checker().Records("srvca"), 1);
}

TEST_F(DeskTest, TheMainWindowWithRequestsLooksAsItsReferencePicture) {
  checker().Add("sware", "sware_name=^Word Processing^");
  checker().Add("sware", "sware_name=^Spreadsheet^");
  checker().Add("sware", "sware_name=^Electronic Mail^");
  AddRequest("181",
             "type=^Software^, type_lb=^Spreadsheet^, descrip=^Totals do not add up after the "
             "upgrade.^, orign=^Alice Brennan^, date=^20261228^");
  AddRequest("182",
             "type=^Hardware^, type_lb=^Printer^, descrip=^The printer in room 2 jams on every "
             "page.^, orign=^Tom Okafor^, date=^20261230^, assigned=^Karen Hsu^, "
             "assigned_date=^20261231^");
  AddRequest("183",
             "type=^Software^, type_lb=^Electronic Mail^, descrip=^Mail stays in the outbox.^, "
             "orign=^Ruth Delaney^, date=^20270104^");
  ASSERT_TRUE(Start());
  Choose(1);
  EXPECT_EQ(Text(kOriginatorEdit), "Tom Okafor");
  SetFocus(Item(kNumberEdit));
  Pump();
  const QImage shown = quil::test::Render(main_);
  ASSERT_FALSE(shown.isNull());
  EXPECT_TRUE(quil::test::MatchesReference(shown, "desk_main_window.png"));
}

}  // namespace
}  // namespace desk::test
