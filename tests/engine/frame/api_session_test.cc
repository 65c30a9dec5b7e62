// Sessions through the exports: DB_INIT's rules, the user-handle check, the
// warning list's delivery, and the per-session settings.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "platform/api/test_hooks.h"
#include "platform/api/window.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scoped_upcalls.h"
#include "tests/support/temp_dir.h"

namespace quil::frame {
namespace {

using test::MessageBoxRecorder;

// The separator between two entries of a delivered warning text: CR LF, 47 hyphens, CR LF. The
// expected texts below are built with it, so it must match the engine's byte for byte.
const std::string kRule = "\r\n" + std::string(47, '-') + "\r\n";

// A record of kind kCatalog, so its handle is live in the global table without belonging to a
// session.
struct NotAUser : HandleRecord {
  static constexpr HandleKind kKind = HandleKind::kCatalog;
};
constexpr UINT kStopBox = MB_TASKMODAL | MB_ICONSTOP;

// Every test starts and ends with no sessions, so user ids can repeat.
class SessionTest : public testing::Test {
 protected:
  // Handles that a test has already ended are passed to DB_EXIT a second time here. That works
  // because DB_EXIT says nothing about a handle it does not know.
  ~SessionTest() override {
    for (QXUSER user : opened_)
      DB_EXIT(user);
  }
  // Remembers only sessions that really opened; a refused id gives 0. A test that calls DB_INIT
  // directly must end the session itself.
  QXUSER Open(const char* id) {
    const QXUSER user = DB_INIT(id, 0);
    if (user != 0) opened_.push_back(user);
    return user;
  }
  MessageBoxRecorder boxes_;
  std::vector<QXUSER> opened_;
};

TEST_F(SessionTest, InitAcceptsAndRefusesUserIdsByTheirForm) {
  struct Case {
    const char* id;
    bool accepted;
  };
  // "Abc_0189" has exactly eight characters, the longest form accepted, and "ABCDEFGHI" has nine.
  // "_" and "@" pass although the message speaks of alphanumeric characters; a byte above ASCII
  // does not, and null is refused like the empty id.
  const Case kCases[] = {
      {"Abc_0189", true}, {"@home", true},  {"x", true},    {"ABCDEFGHI", false},
      {"", false},        {"a-b", false},   {"a b", false}, {"caf\xe9", false},
      {"a.b", false},     {nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id == nullptr ? "(null)" : c.id);
    boxes_.Clear();
    const QXUSER user = Open(c.id);
    EXPECT_EQ(user != 0, c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(boxes_.boxes().empty());
      // Ended at once, so that each case starts with no open session.
      DB_EXIT(user);
    } else {
      ASSERT_EQ(boxes_.boxes().size(), 1u);
      EXPECT_EQ(boxes_.boxes()[0].text,
                "Attempt to add a User with an invalid User ID - ID must be no more than 8 "
                "alphanumeric characters.");
      EXPECT_EQ(boxes_.boxes()[0].caption, "RDBMS");
      EXPECT_EQ(boxes_.boxes()[0].flags, kStopBox);
    }
  }
}

TEST_F(SessionTest, ASecondSessionForTheSameIdInAnyCaseIsRefused) {
  ASSERT_NE(Open("Desk_01"), 0);
  // Ids are compared without regard to case, and the message quotes the id of the refused call,
  // not that of the open session.
  EXPECT_EQ(Open("DESK_01"), 0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "User \"DESK_01\" already has a session.");
  EXPECT_EQ(boxes_.boxes()[0].caption, "RDBMS");
}

// The checks run in a fixed order: session code, duplicate, form of the id.
TEST_F(SessionTest, InitReportsTheFirstFailingRuleOnly) {
  // Stays open through the whole table, so "dup" and "DUP" count as duplicates there.
  ASSERT_NE(Open("dup"), 0);
  struct Case {
    const char* what;
    const char* id;
    int16_t code;
    std::string_view text;
  };
  // The second row breaks two rules at once, a bad session code and a duplicate id; its single box
  // shows which check comes first.
  const Case kCases[] = {
      {"session code before everything", "fresh", 1, "Invalid Session Code."},
      {"session code before duplicate", "dup", 1, "Invalid Session Code."},
      {"duplicate before form", "DUP", 0, "User \"DUP\" already has a session."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    EXPECT_EQ(DB_INIT(c.id, c.code), 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, c.text);
  }
}

TEST_F(SessionTest, InvalidUserHandlesShowTheBoxWithTheFunctionName) {
  // Opened and ended before "live" is opened. If the table gave the freed handle value to the new
  // session, the stale case would find a live session and fail the test.
  const QXUSER ended = DB_INIT("gone", 0);
  ASSERT_NE(ended, 0);
  DB_EXIT(ended);
  const QXUSER live = Open("live");
  ASSERT_NE(live, 0);
  // A handle of another kind of record must fail the user check too.
  const Handle catalog = GlobalHandles().Add(std::make_unique<NotAUser>());

  struct Case {
    const char* what;
    QXUSER user;
  };
  const Case kCases[] = {{"zero", 0}, {"stale after DB_EXIT", ended}, {"wrong kind", catalog}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    EXPECT_EQ(DB_SETWORKDIRECTORY(c.user, "/tmp"), 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Invalid User handle.");
    EXPECT_EQ(boxes_.boxes()[0].caption, "QUILPREV : DB_SetWorkDirectory");
    EXPECT_EQ(boxes_.boxes()[0].flags, kStopBox);
  }
  // The fixture ends only sessions, so this record has to leave the global table by hand.
  GlobalHandles().Remove(catalog);

  // Each export names itself in the caption.
  boxes_.Clear();
  DB_WARNING(0);
  DB_CLEARWARNINGS(0);
  DB_ADDWARNING(0, "x");
  DB_ENABLEERRORHANDLING(0, 1);
  EXPECT_EQ(DB_SETDEFAULTDATEFORMAT(0, ""), 0);
  EXPECT_EQ(DB_SETNOTIFYWINDOW(0, nullptr), 0);
  EXPECT_EQ(DB_SETWARNINGPROC(0, nullptr), 0);
  // Room for the longest id, eight characters, and its terminator.
  char id[9];
  EXPECT_EQ(DB_QXGETUSERID(0, id), 0);
  std::vector<std::string> captions;
  for (const auto& box : boxes_.boxes())
    captions.push_back(box.caption);
  // Comparing the whole list checks both that each of the eight calls showed one box and that the
  // boxes came in call order.
  EXPECT_EQ(captions, (std::vector<std::string>{
                          "QUILPREV : DB_Warning", "QUILPREV : DB_ClearWarnings",
                          "QUILPREV : DB_AddWarning", "QUILPREV : DB_EnableErrorHandling",
                          "QUILPREV : DB_SetDefaultDateFormat", "QUILPREV : DB_SetNotifyWindow",
                          "QUILPREV : DB_SetWarningProc", "QUILPREV : DB_QXGetUserId"}));
}

TEST_F(SessionTest, ExitOfAnUnknownHandleIsSilent) {
  DB_EXIT(0);
  DB_EXIT(4321);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(SessionTest, WithTheSwitchOffWarningsWaitAndArriveTogether) {
  const QXUSER user = Open("acc");
  ASSERT_NE(user, 0);
  // With the switch off a failing call only adds to the session's list; nothing is shown until
  // DB_WARNING.
  DB_ENABLEERRORHANDLING(user, 0);
  EXPECT_EQ(DB_SETWORKDIRECTORY(user, "/no/such/dir"), 0);
  DB_ADDWARNING(user, "second");
  EXPECT_EQ(DB_SETDEFAULTDATEFORMAT(user, "DD^MM"), 0);
  EXPECT_TRUE(boxes_.boxes().empty());

  // Delivers the three calls' entries as one text in the order they were added. A failing export
  // adds two entries, its reason and then "Error in" with its name, while DB_ADDWARNING adds just
  // the given text.
  DB_WARNING(user);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  // A reference into the recorder's list, last read before the next DB_WARNING adds another box.
  const std::string& text = boxes_.boxes()[0].text;
  // Cuts the text just before the "second" entry, which leaves the two entries of the first call.
  // The directory was given without a final separator and is reported with one.
  EXPECT_EQ(
      text.substr(0, text.find(kRule + "second")),
      "Directory \"/no/such/dir/\" is invalid." + kRule + "Error in \"DB_SetWorkDirectory\".");
  EXPECT_NE(text.find(kRule + "second" + kRule + "INvalid date format - "), std::string::npos);
  EXPECT_TRUE(text.ends_with(kRule + "Error in \"DB_SetDefaultDateFormat\"."));
  EXPECT_EQ(boxes_.boxes()[0].caption, "RDBMS");
  EXPECT_EQ(boxes_.boxes()[0].flags, kStopBox);

  // The first delivery emptied the list, and a call with nothing waiting shows a message of its
  // own rather than staying silent.
  DB_WARNING(user);
  ASSERT_EQ(boxes_.boxes().size(), 2u);
  EXPECT_EQ(boxes_.boxes()[1].text, "Call to DB_Warning but no errors have occurred.");
}

TEST_F(SessionTest, ClearWarningsDropsTheWaitingEntries) {
  const QXUSER user = Open("clr");
  DB_ENABLEERRORHANDLING(user, 0);
  DB_ADDWARNING(user, "dropped");
  DB_CLEARWARNINGS(user);
  DB_WARNING(user);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, "Call to DB_Warning but no errors have occurred.");
}

// A warning procedure is a plain function pointer and cannot capture, so what it receives goes
// into a static list. The list outlives a test, so each test that uses it clears it first.
std::vector<std::string>& Delivered() {
  static std::vector<std::string> delivered;
  return delivered;
}
void RecordWarning(const char* text) {
  Delivered().push_back(text);
}

TEST_F(SessionTest, AWarningProcedureReceivesEachDeliveryInsteadOfABox) {
  Delivered().clear();
  const QXUSER user = Open("proc");
  EXPECT_EQ(DB_SETWARNINGPROC(user, &RecordWarning), 1);
  EXPECT_EQ(DB_SETWORKDIRECTORY(user, "/no/such/dir/"), 0);  // Switch on: delivered at once.
  EXPECT_TRUE(boxes_.boxes().empty());
  ASSERT_EQ(Delivered().size(), 1u);
  EXPECT_EQ(Delivered()[0], "Directory \"/no/such/dir/\" is invalid." + kRule +
                                "Error in \"DB_SetWorkDirectory\".");

  EXPECT_EQ(DB_SETWARNINGPROC(user, nullptr), 1);  // Back to the box.
  // Nothing is waiting, so this shows the "no errors" message. It reaches a box and not the
  // procedure: the list stays at one entry and the box count goes from 0 to 1.
  DB_WARNING(user);
  EXPECT_EQ(Delivered().size(), 1u);
  EXPECT_EQ(boxes_.boxes().size(), 1u);
}

// A warning procedure may call the engine while it is being given the text:
// the text it holds must not change under it, and what it adds must not be
// lost when the delivery ends.
QXUSER g_reentrant_user = 0;
std::string g_seen_before, g_seen_after;
// Copies the text through the same pointer before and after adding a warning. If the pointer led
// into the live list, the addition could change or move what it points to.
void AddWhileDelivering(const char* text) {
  g_seen_before = text;
  DB_ADDWARNING(g_reentrant_user, "added during delivery");
  g_seen_after = text;
}

TEST_F(SessionTest, DeliveryWorksOnItsOwnCopyOfTheText) {
  g_reentrant_user = Open("reent");
  // With the switch off entries wait for DB_WARNING, so neither the addition below nor the one
  // inside the procedure starts a delivery of its own.
  DB_ENABLEERRORHANDLING(g_reentrant_user, 0);
  DB_SETWARNINGPROC(g_reentrant_user, &AddWhileDelivering);
  DB_ADDWARNING(g_reentrant_user, "original");
  DB_WARNING(g_reentrant_user);
  EXPECT_EQ(g_seen_before, "original");
  EXPECT_EQ(g_seen_after, "original");
  // The procedure is exchanged before the second delivery; the old one would add yet another
  // warning.
  DB_SETWARNINGPROC(g_reentrant_user, &RecordWarning);
  Delivered().clear();
  DB_WARNING(g_reentrant_user);
  // One delivery with one entry: "original" left the list with the first delivery, and the entry
  // added meanwhile was kept.
  EXPECT_EQ(Delivered(), std::vector<std::string>{"added during delivery"});
}

QXUSER g_exiting_user = 0;
void ExitWhileDelivering(const char*) {
  DB_EXIT(g_exiting_user);
}

// The fault this guards against: the frame touching a session that the
// warning procedure ended (a use after free under the sanitizers).
TEST_F(SessionTest, AWarningProcedureMayEndItsOwnSession) {
  g_exiting_user = DB_INIT("exiter", 0);
  ASSERT_NE(g_exiting_user, 0);
  DB_SETWARNINGPROC(g_exiting_user, &ExitWhileDelivering);
  // The switch is on in a new session, so the failure is delivered inside this call and the
  // session is gone before it returns. The call must still answer 0.
  EXPECT_EQ(DB_SETWORKDIRECTORY(g_exiting_user, "/no/such/dir"), 0);
  EXPECT_EQ(FindSession(g_exiting_user), nullptr);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(SessionTest, WorkDirectoryProbeLeavesNothingBehind) {
  test::TempDir dir;
  const QXUSER user = Open("work");
  ASSERT_EQ(DB_SETWORKDIRECTORY(user, dir.path().c_str()), 1);
  // The directory was given without its final separator and is stored with one.
  EXPECT_EQ(FindSession(user)->work_directory(), dir.dir());
  // The check tries the directory with a file, which must be removed again.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(boxes_.boxes().empty());

  // A directory already ending in a separator is stored as it is.
  ASSERT_EQ(DB_SETWORKDIRECTORY(user, dir.dir().c_str()), 1);
  EXPECT_EQ(FindSession(user)->work_directory(), dir.dir());
}

TEST_F(SessionTest, AWorkDirectoryThatCannotTakeAFileIsInvalidButStaysStored) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "plain", "not a directory");
  const QXUSER user = Open("notdir");
  DB_ENABLEERRORHANDLING(user, 0);
  const std::string given = dir.file("plain");
  EXPECT_EQ(DB_SETWORKDIRECTORY(user, given.c_str()), 0);
  // The path is stored even though the check fails, unlike a refused date format, which leaves the
  // old one in place.
  EXPECT_EQ(FindSession(user)->work_directory(), given + "/");
  EXPECT_EQ(FindSession(user)->warnings().text(), "Directory \"" + given + "/\" is invalid." +
                                                      kRule + "Error in \"DB_SetWorkDirectory\".");
}

TEST_F(SessionTest, DefaultDateFormatStartsAsYyyymmddAndEmptyRestoresIt) {
  const QXUSER user = Open("dates");
  Session* session = FindSession(user);
  EXPECT_EQ(session->default_date_format(), "YYYYMMDD");
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user, "DD/MM/YYYY"), 1);
  EXPECT_EQ(session->default_date_format(), "DD/MM/YYYY");
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user, ""), 1);
  EXPECT_EQ(session->default_date_format(), "YYYYMMDD");
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user, nullptr), 1);
  EXPECT_EQ(session->default_date_format(), "YYYYMMDD");
}

TEST_F(SessionTest, AnInvalidDefaultDateFormatIsRefusedAndTheOldOneKept) {
  const QXUSER user = Open("badfmt");
  DB_ENABLEERRORHANDLING(user, 0);
  // A picture other than the initial YYYYMMDD, so that keeping the old one can be told from
  // falling back to the initial one.
  ASSERT_EQ(DB_SETDEFAULTDATEFORMAT(user, "MM-DD-YY"), 1);
  EXPECT_EQ(DB_SETDEFAULTDATEFORMAT(user, "DM"), 0);
  Session* session = FindSession(user);
  EXPECT_EQ(session->default_date_format(), "MM-DD-YY");
  EXPECT_EQ(session->warnings().text(),
            "INvalid date format - Date format string \"DM\" may produce ambiguous dates (e.g. "
            "does 111 = 1 11 or 11 1). Use multiple \"D\" or \"M\" symbols or some delimiting "
            "text between the symbols." +
                kRule + "Error in \"DB_SetDefaultDateFormat\".");
}

TEST_F(SessionTest, GetUserIdCopiesTheIdAsGiven) {
  const QXUSER user = Open("MixCase8");
  // Filled beforehand, so a call that answers 1 without writing would show.
  char id[9] = "xxxxxxxx";
  ASSERT_EQ(DB_QXGETUSERID(user, id), 1);
  EXPECT_STREQ(id, "MixCase8");
}

TEST_F(SessionTest, EachSessionOwnsAHiddenNotifyWindowUntilItEnds) {
  const QXUSER user = DB_INIT("notify", 0);
  Session* session = FindSession(user);
  // The session keeps two windows apart: the hidden one it owns and the one it notifies. They are
  // the same at first; DB_SETNOTIFYWINDOW changes only the second.
  const HWND own = session->own_notify_window();
  ASSERT_TRUE(IsWindow(own));
  EXPECT_EQ(session->notify_window(), own);
  EXPECT_FALSE(IsWindowVisible(own));
  char name[64];
  GetClassName(own, name, sizeof name);
  EXPECT_STREQ(name, "QX DB Notify Class");

  EXPECT_EQ(DB_SETNOTIFYWINDOW(user, nullptr), 1);  // Notifications off; the window stays.
  EXPECT_EQ(session->notify_window(), nullptr);
  EXPECT_TRUE(IsWindow(own));
  DB_EXIT(user);
  EXPECT_FALSE(IsWindow(own));
}

// Ending a session releases only the loaded catalogs no other session holds
// and every catalog it defined, and rolls back an open transaction; the
// modules above the frame do the work through the upcalls library start
// filled.
TEST_F(SessionTest, ExitReleasesOnlyCatalogsNoOtherSessionHolds) {
  const QXUSER first = Open("first");
  const QXUSER second = Open("second");
  test::ScopedUpcalls upcalls;
  std::vector<Handle> loaded, defined;
  bool rolled_back = false;
  upcalls->release_loaded_catalog = [&](Session&, Handle catalog) { loaded.push_back(catalog); };
  upcalls->release_defined_catalog = [&](Session&, Handle catalog) { defined.push_back(catalog); };
  upcalls->roll_back = [&](Session&) { rolled_back = true; };

  // 101 is held by the first session alone, 102 by both, and 103 was defined by the first. Ending
  // the first must therefore release 101 as loaded and 103 as defined, and leave 102 to the
  // second.
  FindSession(first)->loaded_catalogs().Append(101);
  FindSession(first)->loaded_catalogs().Append(102);
  FindSession(first)->created_catalogs().Append(103);
  FindSession(first)->set_in_transaction(true);
  FindSession(second)->loaded_catalogs().Append(102);

  DB_EXIT(first);
  EXPECT_EQ(loaded, (std::vector<Handle>{101}));
  EXPECT_EQ(defined, (std::vector<Handle>{103}));
  EXPECT_TRUE(rolled_back);
  EXPECT_EQ(FindSession(second)->loaded_catalogs().Find(102), 1u);

  // The local upcalls are gone by the time the fixture ends this session, so 102 must not be left
  // for that exit to release.
  FindSession(second)->loaded_catalogs().Clear();  // Not real catalogs.
}

// Library start fills every upcall before the first session, whatever the
// program links or calls first: a session that has made no call yet ends
// through the same calls as any other.
TEST(LibraryStart, FillsEveryUpcallBeforeTheFirstSession) {
  EXPECT_TRUE(Started());
  EXPECT_TRUE(TheUpcalls().complete());
  // A copy, so emptying one entry leaves the engine's own table whole. A single empty entry is
  // enough to make complete() false.
  Upcalls partial = TheUpcalls();
  partial.open_table_named = nullptr;
  EXPECT_FALSE(partial.complete());
}

}  // namespace
}  // namespace quil::frame
