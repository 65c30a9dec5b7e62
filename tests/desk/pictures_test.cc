// The desk's smaller windows and its dialogs as they show on the headless
// screen, each compared with a reference picture that has been looked at:
// every label and every control's text whole in the fonts that stand in for
// the desk's.
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "tests/desk/dialog_fixture.h"
#include "tests/support/headless.h"

namespace desk::test {
namespace {

using quiltool::test::Pump;

class PicturesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    checker().Add("contact", "name=^Ann Lee^, phone=^555-1234^, fax=^555-9876^, bbs=^555-0000^");
    checker().Add("equip", "id_num=^101^, name=^PC 01^, ss_num=^SN01^, date=^19940301^");
    checker().Add("sware", "sware_name=^Word Processing^");
    ASSERT_TRUE(Start());
  }

  // The picture of the top-level window of the focus once `button` of the
  // main window opened it.
  QImage WindowOpenedBy(WORD button) {
    Press(button);
    Pump();
    const HWND window = FocusedDialog();
    const QImage shown = quil::test::Render(window);
    SendMessage(window, WM_CLOSE, 0, 0);
    Pump();
    return shown;
  }

  // The picture of the dialog `button` opens (`then` opens a dialog from it
  // first, when given), taken inside its modal loop.
  QImage DialogOpenedBy(WORD button, int then = 0) {
    QImage shown;
    std::vector<DialogScript::Step> steps;
    if (then != 0) steps.push_back([then](HWND dialog) { Click(dialog, then); });
    steps.push_back([&shown](HWND dialog) {
      shown = quil::test::Render(dialog);
      SendMessage(dialog, WM_CLOSE, 0, 0);
    });
    if (then != 0) steps.push_back([](HWND dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); });
    DialogScript script(std::move(steps));
    Press(button);
    EXPECT_TRUE(script.finished());
    return shown;
  }
};

TEST_F(PicturesTest, TheSmallerWindowsLookAsTheirReferencePictures) {
  struct Case {
    WORD button;
    const char* reference;
  };
  const Case kCases[] = {
      {kEquipmentButton, "desk_equipment_window.png"},
      {kContactsButton, "desk_contacts_window.png"},
      {kHistoryButton, "desk_history_window.png"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reference);
    const QImage shown = WindowOpenedBy(c.button);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(quil::test::MatchesReference(shown, c.reference));
  }
}

TEST_F(PicturesTest, TheDialogsLookAsTheirReferencePictures) {
  struct Case {
    WORD button;
    int then;
    const char* reference;
  };
  const Case kCases[] = {
      {kSearchButton, 0, "desk_search_dialog.png"},
      {kMaintenanceButton, 0, "desk_maintenance_dialog.png"},
      {kPrintButton, 0, "desk_print_report_dialog.png"},
      {kPrintButton, kReportExport, "desk_export_dialog.png"},
      {kAboutButton, 0, "desk_about_box.png"},
  };
  // The about box's memory figure as on a machine with 5 MB free (the free
  // share of the resources may move by a digit; the comparison allows it).
  SetFreeSpaceCap(5 * 1024 * 1024);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reference);
    const QImage shown = DialogOpenedBy(c.button, c.then);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(quil::test::MatchesReference(shown, c.reference));
  }
  SetFreeSpaceCap(0);
}

}  // namespace
}  // namespace desk::test
