// The desk's request intake, hosted on the headless screen with the virtual
// clock: a request sent as the client sends it, the poll (timer 1) and its
// help-request dialog, Answer Now, Answer Later (pressed, or by the dialog's
// own timer), the Answer button over the "later" table, and the poll's
// ticks that come while the desk shows a box, a dialog or a print job.
//
// A person in the dialog acts through a timer of the test's own that fires
// first in the dialog's loop; a person who waits at a box is a message-box
// hook that moves the clock on and runs the queue before it answers.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "companion/companion.h"
#include "requests/requests.h"
#include "tests/desk/desk_fixture.h"
#include "tests/support/headless.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/process.h"

namespace desk::test {
namespace {

using quiltool::test::Pump;
using Lines = std::vector<std::string>;

constexpr char kHelpRequestCaption[] = "Servica: Help Request";

// What a person does in the help-request dialog the next time one is up.
std::function<void(HWND dialog)>& DialogAction() {
  static std::function<void(HWND)> action;
  return action;
}
int& DialogsSeen() {
  static int seen = 0;
  return seen;
}

// The help-request dialog, when the focus is in it.
HWND HelpRequestDialog() {
  for (HWND w = GetFocus(); w; w = GetParent(w)) {
    if (quiltool::test::WindowTextOf(w) == kHelpRequestCaption) return w;
  }
  return {};
}

// A thread-less timer of 1 ms: due before any of the desk's, so it fires in
// the first loop that waits, which is the dialog's.
void ActInDialog(HWND, UINT, UINT id, DWORD) {
  const HWND dialog = HelpRequestDialog();
  if (!dialog) return;  // Not up yet: the next millisecond.
  KillTimer(nullptr, id);
  ++DialogsSeen();
  auto action = std::exchange(DialogAction(), nullptr);
  if (action) action(dialog);
}

// Counts the poll's ticks taken from the queue while the main window is
// disabled (a modal loop of the desk is running).
HWND& WatchedMain() {
  static HWND main;
  return main;
}
int& TicksWhileDisabled() {
  static int ticks = 0;
  return ticks;
}
HHOOK& TickHook() {
  static HHOOK hook;
  return hook;
}
LRESULT NoteTick(int code, WPARAM wparam, LPARAM lparam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lparam);
  if (msg != nullptr && wparam == PM_REMOVE && msg->message == WM_TIMER &&
      msg->hwnd == WatchedMain() && msg->wParam == kPollTimer && !IsWindowEnabled(msg->hwnd)) {
    ++TicksWhileDisabled();
  }
  return CallNextHookEx(TickHook(), code, wparam, lparam);
}

// A person who waits at every box for `wait_ms` before answering it, while
// the queue runs; the boxes are written down with what the desk had done
// with the waiting request by then.
class PatientBoxes {
 public:
  PatientBoxes(DWORD wait_ms, std::vector<int> answers, std::function<std::string()> state)
      : answers_(std::move(answers)) {
    SetMessageBoxHook([this, wait_ms, state](const MessageBoxCall& call) {
      AdvanceVirtualClock(wait_ms);
      Pump();
      seen_.push_back(call.caption + ": " + call.text + " | " + state());
      if (answers_.empty()) return IDOK;
      const int answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  const Lines& seen() const { return seen_; }

 private:
  quil::test::MessageBoxRecorder outer_;  // Gives the fixture's recorder back at the end.
  std::vector<int> answers_;
  Lines seen_;
};

class IntakeTest : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    DialogAction() = nullptr;
    DialogsSeen() = 0;
    TicksWhileDisabled() = 0;
    TickHook() = SetWindowsHookEx(WH_GETMESSAGE, &NoteTick, nullptr, nullptr);
  }
  void TearDown() override {
    UnhookWindowsHookEx(TickHook());
    DeskTest::TearDown();
  }

  HWND Start() {
    WatchedMain() = DeskTest::Start();
    return main_;
  }

  // A request sent into the desk's folder as the client sends it.
  void Send(const std::string& problem, const std::string& category, const std::string& from) {
    ASSERT_EQ(requests::SendRequest({problem, category, from}).result, requests::SendResult::kSent);
  }
  static bool Waiting() { return requests::RequestPoll().waiting(); }

  // One tick of timer 1; `action` is what a person does in the dialog (none:
  // nobody reacts, and the dialog's timer answers later after 21 s).
  void Tick(std::function<void(HWND)> action = nullptr) {
    DialogAction() = std::move(action);
    const UINT timer = SetTimer(nullptr, 0, 1, &ActInDialog);
    SendMessage(main_, WM_TIMER, kPollTimer, 0);
    Pump();
    KillTimer(nullptr, timer);
    DialogAction() = nullptr;
  }
  static void Click(HWND dialog, WORD id) { QuilToolPressButton(GetDlgItem(dialog, id), 0, 0); }

  std::vector<Row> Later() { return checker().Rows("later", {"problem", "name", "catagory"}); }
  Row LaterRow(const std::string& problem, const std::string& name, const std::string& category) {
    return Row{{"problem", problem}, {"name", name}, {"catagory", category}};
  }
  std::string State() {
    return std::string(Waiting() ? "waiting" : "taken") + ", " + std::to_string(Later().size()) +
           " later";
  }
  bool AnswerEnabled() { return IsWindowEnabled(Item(kAnswerButton)) != FALSE; }
};

// A line break travels as CR CR LF and reaches the field as CR LF; the
// fields show the request after Clear (today's date, the next number), and
// Save stores it as a request. The dialog looks as its reference picture.
TEST_F(IntakeTest, AnswerNowPutsTheRequestInTheFieldsAndSaveStoresIt) {
  AddRequest("4");
  ASSERT_TRUE(Start());
  SetText(kFixEdit, "left from before");
  ASSERT_NO_FATAL_FAILURE(Send("Printer\r\njammed, again", "Printer", "Ann Lee"));
  QImage shown;
  Tick([&shown](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(WatchedMain()));  // Modal over the main window.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kAnswerNowButton);
    shown = quil::test::Render(dialog);
    Click(dialog, kAnswerNowButton);
  });
  EXPECT_EQ(DialogsSeen(), 1);
  EXPECT_TRUE(quil::test::MatchesReference(shown, "desk_help_request_dialog.png"));
  EXPECT_EQ(Text(kDescriptionEdit), "Printer\r\njammed, again");
  EXPECT_EQ(Text(kCategoryEdit), "Printer");
  EXPECT_EQ(Text(kOriginatorEdit), "Ann Lee");
  EXPECT_EQ(Text(kFixEdit), "");
  EXPECT_EQ(Text(kNumberEdit), "5");
  EXPECT_EQ(Text(kDateEdit), "01/04/27");
  EXPECT_EQ(Text(kStatusLine), "  ");
  EXPECT_FALSE(Waiting()) << "the files were not removed";
  EXPECT_EQ(Later(), std::vector<Row>{});
  EXPECT_EQ(TakeBoxes(), Lines{});

  Press(kSaveButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Servica Database."});
  const std::vector<Row> rows = checker().Rows("srvca", {"number", "orign", "type_lb", "descrip"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (Row{{"number", "5"},
                          {"orign", "Ann Lee"},
                          {"type_lb", "Printer"},
                          {"descrip", "Printer\r\njammed, again"}}));
}

// The fault: the dialog's timer came due inside Answer Later's own box and
// pressed Answer Later again, storing the request twice. A person who waits
// 30 s at the box now sees one row, and the poll that comes due meanwhile
// does not run inside the box either.
TEST_F(IntakeTest, AnswerLaterStoresTheRequestOnceThoughItsBoxIsOpenPastBothTimers) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(Send("Disk full of ^carets^", "Disk", "Bo"));
  {
    PatientBoxes person(30000, {}, [this] { return State(); });
    Tick([](HWND dialog) { Click(dialog, kAnswerLaterButton); });
    EXPECT_EQ(person.seen(),
              Lines{"Servica: Entry Added to Answer Later Database. | waiting, 1 later"});
  }
  EXPECT_EQ(DialogsSeen(), 1);
  EXPECT_EQ(Later(), std::vector<Row>{LaterRow("Disk full of carets", "Bo", "Disk")});
  EXPECT_FALSE(Waiting());
  EXPECT_TRUE(AnswerEnabled());
  EXPECT_EQ(Text(kStatusLine), "  ");
}

// Nobody reacts: after 21 s the dialog answers later by itself, without a
// box, and the Answer button comes on at the end of the poll. A dialog
// closed from its system menu stores nothing and the request is gone.
TEST_F(IntakeTest, TheDialogAnswersLaterByItselfAndACloseDropsTheRequest) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(Send("No network", "", "Cy"));
  const DWORD before = GetTickCount();
  Tick();
  EXPECT_EQ(GetTickCount() - before, 21000u);
  EXPECT_EQ(Later(), std::vector<Row>{LaterRow("No network", "Cy", "")});
  EXPECT_FALSE(Waiting());
  EXPECT_TRUE(AnswerEnabled());
  EXPECT_EQ(TakeBoxes(), Lines{});

  ASSERT_NO_FATAL_FAILURE(Send("Closed", "X", "Di"));
  Tick([](HWND dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); });
  EXPECT_EQ(DialogsSeen(), 2);
  EXPECT_EQ(Later().size(), 1u);
  EXPECT_FALSE(Waiting());

  Tick();  // Nothing waits: no dialog.
  EXPECT_EQ(DialogsSeen(), 2);
  EXPECT_EQ(TakeBoxes(), Lines{});
}

// Without the "later" table (it would not open): no poll raises an engine
// box, the Answer button stays off, and an Answer Later that cannot store
// the request keeps its files and says so, so the next poll offers it again.
TEST_F(IntakeTest, WithoutTheLaterTableARequestStaysUntilItIsAnsweredNow) {
  quil::test::WriteFile(dir().file("LATER.DBF"), "not a data file");
  ASSERT_TRUE(Start());
  const Lines boxes = TakeBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "ERROR!: Could not open Answer File!");
  ASSERT_EQ(TheDesk().later, 0);
  EXPECT_FALSE(AnswerEnabled());
  ASSERT_NO_FATAL_FAILURE(Send("Screen flickers", "Monitor", "Ed"));

  Tick();  // Nobody reacts.
  EXPECT_EQ(DialogsSeen(), 1);
  EXPECT_EQ(TakeBoxes(), Lines{});
  EXPECT_EQ(Text(kStatusLine), "Request not saved; it will be offered again.");
  EXPECT_TRUE(Waiting());

  Tick([](HWND dialog) { Click(dialog, kAnswerLaterButton); });
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Error Adding Entry to Answer Later Database."});
  EXPECT_TRUE(Waiting());

  Tick([](HWND dialog) { Click(dialog, kAnswerNowButton); });
  EXPECT_EQ(Text(kDescriptionEdit), "Screen flickers");
  EXPECT_EQ(Text(kStatusLine), "  ");
  EXPECT_FALSE(Waiting());
  Press(kAnswerButton);  // Disabled: nothing happens.
  EXPECT_EQ(Text(kDescriptionEdit), "Screen flickers");
  EXPECT_EQ(TakeBoxes(), Lines{});
  Close();
  EXPECT_EQ(TakeBoxes(), Lines{});  // Exit packs only the tables it has.
}

// The fault: Answer deleted the row as soon as it was in the fields, so
// Clear, another Answer or a failed Save lost the request. The row now
// leaves the table only when Save has stored it; Answer offers the oldest
// row the fields do not show already.
TEST_F(IntakeTest, AnswerLeavesTheRowWaitingUntilSaveHasStoredIt) {
  AddRequest("1");
  checker().Add("later", "problem=^Printer jammed^, name=^Ann^, catagory=^Printer^");
  checker().Add("later", "problem=^No mail^, name=^Bo^, catagory=^Mail^");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(AnswerEnabled());
  const auto shown = [this] {
    return Text(kOriginatorEdit) + "|" + Text(kCategoryEdit) + "|" + Text(kDescriptionEdit) + "|" +
           Text(kNumberEdit);
  };
  Press(kAnswerButton);
  EXPECT_EQ(shown(), "Ann|Printer|Printer jammed|2");
  EXPECT_TRUE(AnswerEnabled());  // "No mail" waits.
  Press(kAnswerButton);
  EXPECT_EQ(shown(), "Bo|Mail|No mail|2");
  Press(kClearButton);
  EXPECT_EQ(Later().size(), 2u);
  Press(kAnswerButton);
  EXPECT_EQ(shown(), "Ann|Printer|Printer jammed|2");

  SetText(kNumberEdit, "1");  // Taken: Save refuses, the row stays.
  Press(kSaveButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Invalid Number: Number must be Unique!"});
  EXPECT_EQ(Later().size(), 2u);
  Press(kSaveButton);  // With the next number Save put back.
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Servica Database."});
  EXPECT_EQ(Later(), std::vector<Row>{LaterRow("No mail", "Bo", "Mail")});
  EXPECT_TRUE(AnswerEnabled());

  Press(kAnswerButton);
  EXPECT_EQ(shown(), "Bo|Mail|No mail|3");
  EXPECT_FALSE(AnswerEnabled());  // Only the row the fields show waits.
  Press(kSaveButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Servica Database."});
  EXPECT_EQ(Later(), std::vector<Row>{});
  EXPECT_FALSE(AnswerEnabled());
  EXPECT_EQ(checker().Column("srvca", "orign"), (Lines{"", "Ann", "Bo"}));
}

// The fault: with the table emptied by another desk, Answer read no row and
// the delete hit whatever the cursor stood on. Now it changes nothing and
// turns the button off; a Save afterwards deletes no other row.
TEST_F(IntakeTest, AnswerOnAnEmptiedTableTurnsTheButtonOffAndChangesNothing) {
  checker().Add("later", "problem=^Printer jammed^, name=^Ann^, catagory=^Printer^");
  ASSERT_TRUE(Start());
  ASSERT_TRUE(AnswerEnabled());
  checker().DeleteAll("later");
  SetText(kOriginatorEdit, "typed");
  Press(kAnswerButton);
  EXPECT_EQ(Text(kOriginatorEdit), "typed");
  EXPECT_FALSE(AnswerEnabled());
  EXPECT_EQ(TakeBoxes(), Lines{});

  // Taken after Answer loaded it: Save stores the request and finds no row
  // to delete.
  checker().Add("later", "problem=^Slow^, name=^Cy^, catagory=^PC^");
  Tick();  // No request: the poll turns the button on again.
  ASSERT_TRUE(AnswerEnabled());
  Press(kAnswerButton);
  ASSERT_EQ(Text(kOriginatorEdit), "Cy");
  checker().DeleteAll("later");  // Another desk takes both; one comes back.
  checker().Add("later", "problem=^Kept^, name=^Di^, catagory=^PC^");
  Press(kSaveButton);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Servica Database."});
  EXPECT_EQ(Later(), std::vector<Row>{LaterRow("Kept", "Di", "PC")});
  EXPECT_TRUE(AnswerEnabled());
}

// The fault: the poll ran inside every nested loop, so Answer Now inside
// Modify's confirmation replaced the fields and Yes wrote the incoming
// request over the loaded one. A tick that comes while a box of the desk is
// up (the desk's own or the engine's) waits for the next tick.
TEST_F(IntakeTest, APollTickInsideABoxWaitsForTheNextTick) {
  AddRequest("1", "orign=^Bob^");
  AddRequest("2", "orign=^Gone^");
  ASSERT_TRUE(Start());
  Choose(0);
  ASSERT_EQ(Text(kOriginatorEdit), "Bob");
  ASSERT_NO_FATAL_FAILURE(Send("Incoming", "Mail", "Ann"));
  {
    PatientBoxes person(60000, {IDYES}, [this] { return State(); });
    Press(kModifyButton);
    EXPECT_EQ(person.seen(),
              (Lines{"Confirm Modify: Modify this database entry? | waiting, 0 later",
                     "Servica: Entry Modified in Servica Database. | waiting, 0 later"}));
  }
  EXPECT_GE(TicksWhileDisabled(), 2);
  EXPECT_EQ(checker().Column("srvca", "orign"), (Lines{"Bob", "Gone"}));

  // An engine box: the loaded request was deleted by another program.
  Choose(1);
  ASSERT_EQ(Text(kOriginatorEdit), "Gone");
  checker().DeleteAll("srvca");
  TicksWhileDisabled() = 0;
  {
    PatientBoxes person(60000, {IDYES}, [this] { return State(); });
    Press(kModifyButton);
    ASSERT_EQ(person.seen().size(), 2u) << testing::PrintToString(person.seen());
    for (const std::string& box : person.seen()) {
      EXPECT_TRUE(box.ends_with(" | waiting, 0 later")) << box;
    }
  }
  EXPECT_GE(TicksWhileDisabled(), 2);
  EXPECT_TRUE(Waiting());

  Tick([](HWND dialog) { Click(dialog, kAnswerNowButton); });  // The next tick offers it.
  EXPECT_EQ(DialogsSeen(), 1);
  EXPECT_EQ(Text(kOriginatorEdit), "Ann");
  EXPECT_FALSE(Waiting());
}

// A box of one of the smaller windows keeps the poll waiting too.
TEST_F(IntakeTest, APollTickInsideABoxOfTheContactsWindowWaitsForTheNextTick) {
  checker().Add("contact", "name=^Ann^, phone=^1^");
  ASSERT_TRUE(Start());
  Press(kContactsButton);
  const HWND contacts = TheDesk().contacts_window;
  ASSERT_TRUE(IsWindow(contacts));
  SendMessage(GetDlgItem(contacts, kContactsViewer), TBV_SELECT, 0, MAKELPARAM(0, 0));
  ASSERT_NO_FATAL_FAILURE(Send("Incoming", "Mail", "Ann"));
  {
    PatientBoxes person(60000, {IDNO}, [this] { return State(); });
    Press(kContactsDelete, contacts);
    EXPECT_EQ(person.seen(),
              Lines{"Confirm Delete: Delete this database entry? | waiting, 0 later"});
  }
  EXPECT_TRUE(Waiting());
  Tick();  // The next tick offers it; nobody reacts.
  EXPECT_EQ(Later(), std::vector<Row>{LaterRow("Incoming", "Ann", "Mail")});
}

// A user function of the report that lets 30 s pass while the job prints:
// the poll's tick comes due and the job's abort procedure dispatches it.
int16_t LetAPollComeDue(QXUSER, QXTABLE, char*) {
  AdvanceVirtualClock(30000);
  return 0;
}

// The print dialog and the print job keep the main window disabled; the
// ticks that come meanwhile wait for the next one.
TEST_F(IntakeTest, APollTickInsideThePrintDialogOrAPrintJobWaitsForTheNextTick) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(Send("Incoming", "Mail", "Ann"));
  PrintDlgAnswer answer;
  answer.printer = "PDF File";
  answer.pdf_file = dir().file("job.pdf");
  SetPrintDlgHook([&answer](const PrintDlgCall&) {
    AdvanceVirtualClock(30000);
    Pump();
    return answer;
  });
  const QXREPORT report = RPT_INIT(nullptr, main_);
  ASSERT_NE(report, 0);
  int16_t ok = 1;
  RPT_SETPAGESIZE(report, 770, 1000, 0, 0);
  RPT_SETSECTIONSIZE(report, QXRPT_ReportHeader, 770, 25);
  RPT_ADDUSERFUNC(report, QXRPT_ReportHeader, &LetAPollComeDue, 5, 2, 200, 24, 0, 0, nullptr, &ok);
  RPT_ADDTEXT(report, QXRPT_ReportHeader, "After", 300, 2, 200, 24, 0, 0, nullptr, &ok);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(RPT_PRINTREPORT(report, 1), 1);
  RPT_DESTROY(report);
  SetPrintDlgHook({});
  EXPECT_EQ(quil::test::PdfPageCount(answer.pdf_file), 1);
  EXPECT_GE(TicksWhileDisabled(), 2);
  EXPECT_TRUE(Waiting());
  EXPECT_EQ(Later(), std::vector<Row>{});
  EXPECT_EQ(TakeBoxes(), Lines{});

  Tick();  // The next tick offers it; nobody reacts.
  EXPECT_EQ(Later(), std::vector<Row>{LaterRow("Incoming", "Ann", "Mail")});
}

// A tick that arrives while a poll runs (its dialog's loop dispatches the
// timer) does nothing: one dialog, one answer.
TEST_F(IntakeTest, ATickInsideThePollsOwnDialogDoesNothing) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(Send("Once", "One", "Al"));
  Tick([this](HWND dialog) {
    SendMessage(main_, WM_TIMER, kPollTimer, 0);  // Not through the disabled check alone.
    EnableWindow(main_, TRUE);
    SendMessage(main_, WM_TIMER, kPollTimer, 0);
    EnableWindow(main_, FALSE);
    Click(dialog, kAnswerLaterButton);
  });
  EXPECT_EQ(DialogsSeen(), 1);
  EXPECT_EQ(Later().size(), 1u);
  EXPECT_EQ(TakeBoxes(), Lines{"Servica: Entry Added to Answer Later Database."});
}

}  // namespace
}  // namespace desk::test
