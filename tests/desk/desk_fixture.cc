/*
 * Makes a catalog in the test's directory, runs the desk on it inside the test process and drives
 * it with window messages, key presses and a second database session. SetUp makes the catalog,
 * then changes the current directory and installs a queue hook; Start then supplies the window
 * that Press, Choose and Close act on by default. The checker's session opens on first use and
 * lasts until CloseChecker or TearDown ends it. The hook and TakeQuit share one static flag,
 * because a hook procedure gets no pointer to the fixture.
 */
#include "tests/desk/desk_fixture.h"

#include <QTest>

#include "companion/companion.h"
#include "platform/api/test_hooks.h"
#include "tests/support/process.h"
#include "tests/support/test_session.h"

namespace desk::test {
namespace {

std::string WithoutTrailingBlanks(std::string text) {
  // The cast matters where char is signed: a byte above 127 would be negative there, compare below
  // the blank and be cut off. Trailing control characters go too.
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.pop_back();
  return text;
}

// The catalog made from its schema text, and opened once so that its table
// files exist before the desk (or a test that damages one) comes.
void MakeCatalog(const quil::test::TempDir& dir) {
  const quil::test::CommandRun made = quil::test::RunCommand(
      quil::test::ShellQuoted(QUIL_PROGRAM) + " create " +
      quil::test::ShellQuoted(dir.file("srvca11.SC")) + " --from " +
      quil::test::ShellQuoted(QUIL_DATA_DIR "/srvca11.schema.txt") + " 2>&1");
  // A fatal failure leaves only this function, so SetUp checks for it before going on.
  ASSERT_EQ(made.status, 0) << made.out;
  const QXUSER user = quil::test::StartSession("MAKER", quil::test::Delivery::kReported);
  EXPECT_EQ(DB_LOADCATALOG(user, "srvca11", dir.file("srvca11.SC").c_str()), 1);
  EXPECT_EQ(DB_OPENCATALOG(user, "srvca11"), 1);
  DB_EXIT(user);
  EXPECT_EQ(quil::test::DeliveredReports::TakeText(), "");
}

// Whether WM_QUIT came out of the queue: the hook sees every message
// GetMessage and PeekMessage hand out, the test's queue runs included.
bool& QuitSeen() {
  static bool seen = false;
  return seen;
}

HHOOK& QuitHook() {
  static HHOOK hook;
  return hook;
}

LRESULT NoteQuit(int code, WPARAM wparam, LPARAM lparam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lparam);
  // A peek that leaves the message in the queue reaches the hook too; only removal counts.
  if (msg != nullptr && msg->message == WM_QUIT && wparam == PM_REMOVE) QuitSeen() = true;
  return CallNextHookEx(QuitHook(), code, wparam, lparam);
}

}  // namespace

Checker::Checker(const std::string& catalog_file)
    : user_(quil::test::StartSession("CHECKER", quil::test::Delivery::kReported)) {
  EXPECT_EQ(DB_LOADCATALOG(user_, "srvca11", catalog_file.c_str()), 1);
  EXPECT_EQ(DB_OPENCATALOG(user_, "srvca11"), 1);
  EXPECT_EQ(quil::test::DeliveredReports::TakeText(), "");
}

Checker::~Checker() {
  DB_EXIT(user_);
}

// Opens a table on first use and keeps its handle for the session. A failed open keeps 0, so later
// calls return 0 without trying again.
QXTABLE Checker::Table(const char* name) {
  auto found = tables_.find(name);
  if (found != tables_.end()) return found->second;
  const QXTABLE table = DB_OPENTABLE(user_, name);
  EXPECT_NE(table, 0) << name << ": " << quil::test::DeliveredReports::TakeText();
  tables_[name] = table;
  return table;
}

void Checker::Add(const char* table, const std::string& set_expression) {
  // The pending report is taken only on failure, when the message is built.
  EXPECT_EQ(DB_ADDROW(user_, Table(table), set_expression.c_str()), 1)
      << set_expression << ": " << quil::test::DeliveredReports::TakeText();
}

std::vector<Row> Checker::Rows(const char* table, const std::vector<std::string>& columns) {
  const QXTABLE handle = Table(table);
  std::vector<Row> rows;
  uint8_t found = 0;
  // An empty table leaves `found` at 0, so no row is read.
  for (DB_GETFIRSTROW(user_, handle, &found); found != 0; DB_GETNEXTROW(user_, handle, &found)) {
    Row row;
    for (const std::string& column : columns) {
      int32_t length = 0;
      // The first call asks only for the length; the second fills a buffer one byte longer, for
      // the terminator. A length of 5 gives 6 bytes.
      QUIL_GETTEXTBOUNDED(user_, handle, column.c_str(), nullptr, 0, &length);
      std::string text(static_cast<std::size_t>(length) + 1, '\0');
      QUIL_GETTEXTBOUNDED(user_, handle, column.c_str(), text.data(), length + 1, nullptr);
      // Cuts the terminator off, which would otherwise count as text and shield trailing blanks
      // from removal.
      text.resize(text.find('\0'));
      row[column] = WithoutTrailingBlanks(text);
    }
    rows.push_back(std::move(row));
  }
  EXPECT_EQ(quil::test::DeliveredReports::TakeText(), "");
  return rows;
}

std::vector<std::string> Checker::Column(const char* table, const char* column) {
  std::vector<std::string> values;
  for (const Row& row : Rows(table, {column}))
    values.push_back(row.at(column));
  return values;
}

int32_t Checker::Records(const char* table) {
  // Starts at -1 so that a failed call cannot pass for an empty table.
  int32_t count = -1;
  EXPECT_EQ(DB_GETNUMROWS(user_, Table(table), &count), 1);
  return count;
}

void Checker::DeleteAll(const char* table) {
  EXPECT_EQ(DB_DELETEROWS(user_, Table(table), ""), 1) << quil::test::DeliveredReports::TakeText();
}

void DeskTest::SetUp() {
  SharedScreenTest::SetUp();
  SetVirtualLocalDateTime(2027, 1, 4, 9, 30, 0);
  ASSERT_NO_FATAL_FAILURE(MakeCatalog(dir_));
  GetCurrentDir(&previous_directory_);
  ASSERT_EQ(SetCurrentDir(dir_.dir()), kDosOk);
  QuitSeen() = false;
  quit_hook_ = QuitHook() = SetWindowsHookEx(WH_GETMESSAGE, &NoteQuit, nullptr, nullptr);
}

void DeskTest::TearDown() {
  if (IsWindow(main_)) Close();
  quiltool::test::Pump();
  // Ends the checker's session before the directory is left and the base class shuts down.
  checker_.reset();
  UnhookWindowsHookEx(quit_hook_);
  QuitHook() = nullptr;
  SetCurrentDir(previous_directory_);
  SharedScreenTest::TearDown();
}

HWND DeskTest::Start() {
  main_ = StartDesk(RegisterModule(kModuleName));
  quiltool::test::Pump();
  return main_;
}

void DeskTest::Close() {
  SendMessage(main_, WM_CLOSE, 0, 0);
  quiltool::test::Pump();
}

Checker& DeskTest::checker() {
  if (!checker_) checker_ = std::make_unique<Checker>(catalog_file());
  return *checker_;
}

void DeskTest::AddRequest(const std::string& number, const std::string& values) {
  // "7" with "date=^20270104^" becomes "number=^7^,date=^20270104^"; without values no comma
  // follows.
  checker().Add("srvca", "number=^" + number + "^" + (values.empty() ? "" : "," + values));
}

void DeskTest::Press(WORD id, HWND window) {
  QuilToolPressButton(GetDlgItem(window ? window : main_, id), 0, 0);
  quiltool::test::Pump();
}

void DeskTest::Choose(int row, WORD viewer_id, HWND window) {
  const HWND viewer = GetDlgItem(window ? window : main_, viewer_id);
  // PressKey sends to the focused window, so the viewer needs the focus before Enter.
  SetFocus(viewer);
  ASSERT_EQ(SendMessage(viewer, TBV_SELECT, 0, MAKELPARAM(static_cast<WORD>(row), 0)), 0);
  quiltool::test::PressKey(Qt::Key_Return);
}

std::vector<std::string> DeskTest::ViewerColumn(HWND viewer, int column) {
  std::vector<std::string> texts;
  for (WORD row = 0;; ++row) {
    const LPARAM cell = MAKELPARAM(row, static_cast<WORD>(column));
    const LRESULT length = SendMessage(viewer, TBV_GETCELLLENGTH, 0, cell);
    // No row count is asked for: the first length of zero or less ends the list. The length has to
    // include the terminator, as a block of just that size is read as a C string.
    if (length <= 0) break;
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(length));
    SendMessage(viewer, TBV_GETCELLTEXT, block.value(), cell);
    texts.emplace_back(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return texts;
}

int DeskTest::FocusId() const {
  return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0;
}

bool DeskTest::TakeQuit() {
  // The flag is set only when WM_QUIT leaves the queue, so the queue runs before the flag is read
  // and cleared.
  quiltool::test::Pump();
  const bool seen = QuitSeen();
  QuitSeen() = false;
  return seen;
}

std::vector<std::string> DeskTest::TakeBoxes() {
  std::vector<std::string> texts;
  for (const MessageBoxCall& box : boxes_.boxes())
    texts.push_back(box.caption + ": " + box.text);
  boxes_.Clear();
  return texts;
}

}  // namespace desk::test
