// The desk hosted in the test process on the headless screen, through the
// shared libraries as the program runs: a catalog "srvca11" made from the
// schema text in data/ in a directory of the test's own (the current
// directory while the test runs), the virtual clock on 4 January 2027, the
// message boxes recorded and answered by script, and a session of the
// test's own on the same catalog to put rows in and read them back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desk/desk.h"
#include "tests/companion/shared_screen.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"

namespace desk::test {

// A row as the test's session reads it: column name to text (dates as
// YYYYMMDD, trailing blanks removed).
using Row = std::map<std::string, std::string>;

// The test's own session on the desk's catalog.
class Checker {
 public:
  explicit Checker(const std::string& catalog_file);
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // Adds a row from a set expression ("number=^7^, date=^20270104^");
  // dates are written YYYYMMDD. Fails the test when the engine refuses it.
  void Add(const char* table, const std::string& set_expression);
  // Every row of `table` in its order, with the named columns.
  std::vector<Row> Rows(const char* table, const std::vector<std::string>& columns);
  // One column of every row.
  std::vector<std::string> Column(const char* table, const char* column);
  // The records of the table's data file, deleted ones included (until a
  // pack removes them).
  int32_t Records(const char* table);
  void DeleteAll(const char* table);

 private:
  QXTABLE Table(const char* name);

  QXUSER user_ = 0;
  std::map<std::string, QXTABLE> tables_;
};

class DeskTest : public quiltool::test::SharedScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The desk's start as the program makes it (StartDesk), with the queue
  // run; the main window, or nullptr when the desk ended at once.
  HWND Start();
  // Exit through WM_CLOSE, as the system menu's Close gives it.
  void Close();

  Checker& checker();
  // Ends the checker's session: the process then keeps no page of the
  // catalog's files, so a file the test changes behind the engine's back is
  // read afresh (the page cache trusts its pages while the file stays open
  // and no commit moved the change counter).
  void CloseChecker() { checker_.reset(); }
  // A request of the test's own: `values` as the set expression's tail.
  void AddRequest(const std::string& number, const std::string& values = "");

  HWND Item(WORD id) const { return GetDlgItem(main_, id); }
  std::string Text(WORD id) const { return quiltool::test::WindowTextOf(Item(id)); }
  void SetText(WORD id, const std::string& text) { SetWindowText(Item(id), text.c_str()); }
  // Presses a button of `window` (the main window by default) as a click
  // does, and runs the queue.
  void Press(WORD id, HWND window = {});
  // Selects row `row` of the viewer `viewer_id` of `window` and presses
  // Enter on it, as a person chooses a row.
  void Choose(int row, WORD viewer_id = kRequestViewer, HWND window = {});
  // The texts of column `column` of every row the viewer holds.
  std::vector<std::string> ViewerColumn(HWND viewer, int column);
  int FocusId() const;
  // The texts of the boxes shown since the last call (caption: text).
  std::vector<std::string> TakeBoxes();
  // Whether the program was told to quit (WM_QUIT came out of the queue)
  // since the last call.
  bool TakeQuit();

  std::string catalog_file() const { return dir_.file("srvca11.SC"); }
  const quil::test::TempDir& dir() const { return dir_; }

  quil::test::TempDir dir_;
  quil::test::MessageBoxRecorder boxes_;
  HWND main_;

 private:
  std::string previous_directory_;
  std::unique_ptr<Checker> checker_;
  HHOOK quit_hook_;
};

}  // namespace desk::test
