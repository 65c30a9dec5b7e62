// Catalog opening among sessions and processes: what a program's notify
// window hears during an opening, a second opening that starts while the
// first one yields (refused, never run twice), and another process that
// holds the catalog's lock (the opening waits, with ticks, until it is let
// go), and the marks by which a process tells whether another has the
// catalog open.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "include/quilbase.h"
#include "platform/api/window.h"
#include "schema/schema.h"
#include "tests/engine/catalog/catalog_open_fixture.h"
#include "tests/support/test_session.h"

namespace quil::catalog {
namespace {

using test::ColumnSpec;
using test::TableSpec;

struct Heard {
  UINT message;
  std::string text;  // "-1" for the ticks' and the end's parameter.
  bool operator==(const Heard&) const = default;
};
std::vector<Heard>& Log() {
  static std::vector<Heard> log;
  return log;
}
// Run at every tick the window hears, while set.
std::function<void()>& OnTick() {
  static std::function<void()> on_tick;
  return on_tick;
}

LRESULT ListenerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message < QXWM_BEGINBUSY || message > QXWM_ENDBUSY) {
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  Log().push_back({message, lparam == -1 ? "-1" : reinterpret_cast<const char*>(lparam)});
  if (message == QXWM_BUSYTICK && OnTick()) OnTick()();
  return 0;
}

TableSpec Names(std::int16_t width) {
  TableSpec table;
  table.name = "T";
  table.file = "T.DBF";
  table.index = "TI";
  table.columns = {{"ID", QXType_Numeric, 4, 0, "", 1},
                   {"NAME", QXType_Character, width, 0, "", 2}};
  table.primary_key = "ID";
  table.indexes = {"NAME"};
  return table;
}

class CatalogOpenSharingTest : public test::CatalogOpenTest {
 protected:
  CatalogOpenSharingTest() {
    Log().clear();
    OnTick() = nullptr;
    static const bool registered = [] {
      WNDCLASS window_class;
      window_class.lpfnWndProc = &ListenerProc;
      window_class.lpszClassName = "Open Listener";
      return RegisterClass(&window_class) != 0;
    }();
    EXPECT_TRUE(registered);
    listener_ = CreateWindow("Open Listener", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
  }
  ~CatalogOpenSharingTest() override {
    OnTick() = nullptr;
    DestroyWindow(listener_);
  }

  // The catalog with two rows, opened once, changed (NAME widened) and
  // loaded again: the next opening copies two rows.
  void PrepareChange() {
    WriteCatalog({Names(10)});
    ASSERT_EQ(Open(), 1) << Entries();
    PutRows("T", {{{"ID", "1"}, {"NAME", "Anna"}}, {{"ID", "2"}, {"NAME", "Bert"}}});
    Unload();
    WriteCatalog({Names(20)});
    ASSERT_EQ(DB_LOADCATALOG(user_, "S", CatalogFile().c_str()), 1) << Entries();
  }

  HWND listener_;
};

TEST_F(CatalogOpenSharingTest, AProgramsWindowHearsEveryStepOfARestructuringOpening) {
  PrepareChange();
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, listener_), 1);
  ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
  const std::vector<Heard> expected = {
      {QXWM_BEGINBUSY, "Opening Catalog..."},
      {QXWM_BUSYTEXT, "Restructuring Database..."},
      {QXWM_BUSYTICK, "-1"},
      {QXWM_BUSYTICK, "-1"},
      {QXWM_BUSYTEXT, "Building index..."},
      {QXWM_ENDBUSY, "-1"},
  };
  EXPECT_EQ(Log(), expected);
}

TEST_F(CatalogOpenSharingTest, OpeningATableWithAMissingIndexFileShowsBuildingIndexOnce) {
  WriteCatalog({Names(10)});
  ASSERT_EQ(Open(), 1) << Entries();
  ASSERT_EQ(DB_CREATEINDEX(user_, "S", "T", "BYID", "ID + NAME"), 1) << Entries();
  ASSERT_EQ(DB_CREATEINDEX(user_, "S", "T", "BYNAME", "NAME + ID"), 1) << Entries();
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, listener_), 1);
  ASSERT_NE(DB_OPENTABLE(user_, "T"), 0) << Entries();
  const std::vector<Heard> expected = {{QXWM_BEGINBUSY, "Building index..."}, {QXWM_ENDBUSY, "-1"}};
  EXPECT_EQ(Log(), expected);
}

TEST_F(CatalogOpenSharingTest, AnUnchangedCatalogShowsOnlyOpeningCatalog) {
  WriteCatalog({Names(10)});
  ASSERT_EQ(Open(), 1) << Entries();
  Unload();
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, listener_), 1);
  ASSERT_EQ(Open(), 1) << Entries();
  const std::vector<Heard> expected = {{QXWM_BEGINBUSY, "Opening Catalog..."},
                                       {QXWM_ENDBUSY, "-1"}};
  EXPECT_EQ(Log(), expected);
}

TEST_F(CatalogOpenSharingTest, ASessionWithoutNotifyWindowOpensTheSameWithoutMessages) {
  PrepareChange();
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, nullptr), 1);
  ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(GetRows("T").size(), 2u);
}

// The fault this catches: a second opening that starts while the first
// yields at a tick restructures the same files under the same temporary
// names.
TEST_F(CatalogOpenSharingTest, ASecondOpeningWhileTheFirstYieldsIsRefused) {
  PrepareChange();
  const QXUSER other = DB_INIT("OTHER", 0);
  ASSERT_NE(other, 0);
  DB_ENABLEERRORHANDLING(other, 0);
  DB_SETNOTIFYWINDOW(other, nullptr);
  ASSERT_EQ(DB_LOADCATALOG(other, "S", "/nowhere/ELSE.SC"), 1);  // Shared by name.
  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, listener_), 1);
  int second = -1;
  int unload = -1;
  std::string second_entries;
  OnTick() = [&] {
    if (second != -1) return;
    second = DB_OPENCATALOG(other, "S");
    unload = DB_UNLOADCATALOG(other, "S");
    frame::Session* session = frame::FindSession(other);
    second_entries = session->warnings().Take();
  };
  ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
  EXPECT_EQ(second, 0);
  EXPECT_EQ(unload, 0);
  const std::string separator(frame::WarningList::kSeparator);
  EXPECT_EQ(second_entries,
            "Catalog file \"" + CatalogFile() +
                "\" is being opened or written by another user. Try again when that has "
                "finished." +
                separator + "Could not open the catalog \"S\"." + separator +
                "Catalog \"S\" is being opened and cannot be changed until the opening has "
                "finished.");
  EXPECT_EQ(GetRows("T").size(), 2u);
  DB_EXIT(other);
}

TEST_F(CatalogOpenSharingTest, WritingACatalogTakesItsLock) {
  StatusOr<std::unique_ptr<schema::CatalogLock>> held =
      schema::CatalogLock::TryAcquire(CatalogFile());
  ASSERT_TRUE(held.ok());
  ASSERT_NE(held.value(), nullptr);
  const QXCATALOG catalog = DB_CREATECATALOG(user_, "S", CatalogFile().c_str());
  const QXTABLEDEF table = DB_DEFINETABLE(user_, catalog, "T", "T.DBF", "TI", 5 + 256, "");
  ASSERT_EQ(DB_DEFINECOLUMN(user_, table, "ID", QXType_Numeric, 4, 0, "", 1), 1);
  ASSERT_EQ(DB_DEFINEPK(user_, table, "ID"), 1);
  EXPECT_EQ(DB_WRITECATALOG(user_, catalog), 0);
  EXPECT_EQ(
      TakeEntries(),
      (std::vector<std::string>{"Catalog file \"" + CatalogFile() +
                                "\" is being opened or written by another user. Try again when "
                                "that has finished."}));
  held.value().reset();
  EXPECT_EQ(DB_WRITECATALOG(user_, catalog), 1) << Entries();
}

// Another process holds the lock (as a second desk program opening the
// same catalog would): the opening waits, telling the notify window at
// every try, and goes on once the lock is let go.
TEST_F(CatalogOpenSharingTest, AnOpeningWaitsForAnotherProcessThatHoldsTheLock) {
  WriteCatalog({Names(10)});
  ASSERT_EQ(Open(), 1) << Entries();
  Unload();
  int locked[2];
  int release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StatusOr<std::unique_ptr<schema::CatalogLock>> lock =
        schema::CatalogLock::TryAcquire(CatalogFile());
    const char state = lock.ok() && lock.value() != nullptr ? 'L' : 'F';
    (void)!write(locked[1], &state, 1);
    char go;
    (void)!read(release[0], &go, 1);
    _exit(0);  // The system lets the lock go with the process.
  }
  char state = 0;
  ASSERT_EQ(read(locked[0], &state, 1), 1);
  ASSERT_EQ(state, 'L');
  EXPECT_EQ(schema::CatalogLock::TryAcquire(CatalogFile()).value(), nullptr);  // Held elsewhere.

  ASSERT_EQ(DB_SETNOTIFYWINDOW(user_, listener_), 1);
  int ticks = 0;
  OnTick() = [&] {
    if (++ticks == 1) {
      const char go = 'G';
      (void)!write(release[1], &go, 1);
      int status = 0;
      waitpid(child, &status, 0);
    }
  };
  EXPECT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(ticks, 1);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), (Heard{QXWM_BEGINBUSY, "Opening Catalog..."}));
  EXPECT_EQ(Log().back(), (Heard{QXWM_ENDBUSY, "-1"}));
  for (int fd : {locked[0], locked[1], release[0], release[1]})
    close(fd);
}

// What a child process answers about the catalog file: 'Y' when it sees a
// mark of another process on it, 'N' otherwise. `take_mark` makes the child
// mark it first, and keep its mark until `release` has a byte to read.
char ChildSees(const std::string& catalog_file, bool take_mark, int release_fd, pid_t* child) {
  int answer[2];
  if (pipe(answer) != 0) return '?';
  *child = fork();
  if (*child == 0) {
    std::unique_ptr<schema::CatalogPresence> mark;
    if (take_mark) mark = schema::CatalogPresence::Take(catalog_file);
    const char seen = take_mark ? (mark != nullptr ? 'M' : 'F')
                                : (schema::CatalogPresence::HeldByAnyone(catalog_file) ? 'Y' : 'N');
    (void)!write(answer[1], &seen, 1);
    char go;
    if (release_fd >= 0) (void)!read(release_fd, &go, 1);
    _exit(0);  // The system drops a mark with its process.
  }
  char seen = '?';
  if (read(answer[0], &seen, 1) != 1) seen = '?';
  close(answer[0]);
  close(answer[1]);
  return seen;
}

int16_t InUseByOthers(QXUSER user) {
  int16_t in_use = -1;
  EXPECT_EQ(QUIL_CATALOGINUSEBYOTHERS(user, "S", &in_use), 1);
  return in_use;
}

// A process that has a catalog open marks it until it lets it go; the
// marks of other processes are seen, this process's own sessions never
// count, and a mark goes with the process that held it.
TEST_F(CatalogOpenSharingTest, AProcessSeesWhetherAnotherHasTheCatalogOpen) {
  WriteCatalog({Names(10)});
  ASSERT_EQ(Open(), 1) << Entries();
  EXPECT_EQ(InUseByOthers(user_), 0);
  const QXUSER second = quil::test::StartSession("SECOND", quil::test::Delivery::kKeptInList);
  ASSERT_EQ(DB_LOADCATALOG(second, "S", CatalogFile().c_str()), 1);
  ASSERT_EQ(DB_OPENCATALOG(second, "S"), 1);
  EXPECT_EQ(InUseByOthers(second), 0) << "a session of this process";

  int release[2];
  ASSERT_EQ(pipe(release), 0);
  pid_t child = 0;
  ASSERT_EQ(ChildSees(CatalogFile(), true, release[0], &child), 'M');
  EXPECT_EQ(InUseByOthers(user_), 1);
  const char go = 'G';
  (void)!write(release[1], &go, 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(InUseByOthers(user_), 0) << "the other process has ended";
  close(release[0]);
  close(release[1]);

  // This process's own mark, as another process sees it, goes when the
  // last session lets the catalog go.
  EXPECT_EQ(ChildSees(CatalogFile(), false, -1, &child), 'Y');
  waitpid(child, &status, 0);
  DB_EXIT(second);
  Unload();
  EXPECT_EQ(ChildSees(CatalogFile(), false, -1, &child), 'N');
  waitpid(child, &status, 0);

  int16_t in_use = -1;
  EXPECT_EQ(QUIL_CATALOGINUSEBYOTHERS(user_, "S", &in_use), 0);
  EXPECT_EQ(in_use, 0);
  EXPECT_EQ(TakeEntries(), std::vector<std::string>{"Catalog \"S\" has not been loaded."});
}

}  // namespace
}  // namespace quil::catalog
