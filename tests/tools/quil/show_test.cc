// quil show: rows go out as they are read, so that what was read before a
// fault is printed ahead of its cause (and `show | head` need not wait for
// the whole table).
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/quil/demo_fixture.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;

std::size_t CountLines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The id of note `n`: four digits, so that the primary key's order is the
// order the notes were added in.
std::string NoteId(int n) {
  std::string id = std::to_string(n);
  return std::string(4 - id.size(), '0') + id;
}

// A dBase IV memo table "notes" in notes.sc (its texts start with a block
// header, so a pointer to no text is a fault) with `rows` notes, "note 1"
// to "note N" under the ids 0001 to N; note `fault` points far past the end
// of the memo file.
void MakeNotes(const TempDir& dir, int rows, int fault) {
  WriteFile(dir.path() / "notes.txt",
            "Schema For Catalog \"notes\"\n==========================\n\nTables\n======\n\n"
            "notes   (data in NOTES.DBF in Vantor format)\n\n"
            "   id                                       Character   4\n"
            "   text                                     Memo   \n\n"
            "   Primary Key (id)\n\n"
            "   Format dBase4 NDX\n");
  ASSERT_EQ(RunQuil("create " + dir.file("notes.sc") + " --from " + dir.file("notes.txt")).status,
            0);
  std::string csv = "id,text\n";
  for (int id = 1; id <= rows; ++id)
    csv += NoteId(id) + ",note " + std::to_string(id) + "\n";
  WriteFile(dir.path() / "rows.csv", csv);
  const QuilRun imported =
      RunQuil("import " + dir.file("notes.sc") + " notes " + dir.file("rows.csv") + " --csv");
  ASSERT_EQ(imported.status, 0) << imported.out;
  const fs::path data = FileIn(dir.path(), "NOTES.DBF");
  std::string bytes = ReadFile(data);
  bytes.replace(FieldOffset(bytes, static_cast<uint32_t>(fault), "TEXT"), 10, "   9999999");
  WriteFile(data, bytes);
}

TEST(QuilShow, RowsReadBeforeAFaultArePrintedAheadOfItsCause) {
  TempDir dir;
  MakeNotes(dir, 5, 5);

  const QuilRun run = RunQuil("show " + dir.file("notes.sc") + " notes --format csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(
      run.out.starts_with("id,text\r\n0001,note 1\r\n0002,note 2\r\n0003,note 3\r\n"
                          "0004,note 4\r\n"))
      << run.out;
  const std::size_t cause = run.out.find("quil: Storage fault");
  ASSERT_NE(cause, std::string::npos) << run.out;
  // The header and the four rows before the fault, then its cause.
  EXPECT_EQ(CountLines(run.out.substr(0, cause)), 5u) << run.out;
}

// export --csv writes beside the target and renames over it when done: a
// fault part-way leaves the file that was there as it was, and no
// temporary behind.
TEST(QuilExport, ACsvExportThatFailsPartWayLeavesTheOldFile) {
  TempDir dir;
  MakeNotes(dir, 5, 4);
  WriteFile(dir.path() / "out.csv", "kept\n");
  const QuilRun run =
      RunQuil("export " + dir.file("notes.sc") + " notes " + dir.file("out.csv") + " --csv");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("quil: Storage fault"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(dir.path() / "out.csv"), "kept\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.csv.~quil"));
}

// The rows before the fault as each form prints them. The table form sizes
// its columns from the rows it read: its text column is as wide as the
// longest text read ("note 500" when more than 500 were read).
std::string ExpectedOutput(const std::string& format, int fault) {
  std::string rows;
  std::size_t text_width = 4;
  for (int n = 1; n < fault; ++n) {
    const std::string text = "note " + std::to_string(n);
    text_width = std::max(text_width, text.size());
    if (format == "csv") rows += NoteId(n) + "," + text + "\r\n";
    if (format == "json") rows += NoteId(n) + "=" + text + "\n";
    if (format == "table") rows += NoteId(n) + "  " + text + "\n";
  }
  if (format == "csv") return "id,text\r\n" + rows;
  if (format == "json") return rows;
  const std::string id_rule = fault > 1 ? "----" : "--";
  return "id" + std::string(id_rule.size(), ' ') + "text\n" + id_rule + "  " +
         std::string(text_width, '-') + "\n" + rows;
}

// A JSON document read with Python's parser: one "id=text" line per object
// of the array, or the parser's complaint.
std::string ParsedJsonRows(const fs::path& file) {
  return RunCommand(
             "python3 -c 'import json, sys\n"
             "for row in json.load(open(sys.argv[1])): print(row[\"id\"] + \"=\" + "
             "row[\"text\"])' " +
             ShellQuoted(file.string()) + " 2>&1")
      .out;
}

TEST(QuilShow, AFaultPartWayLeavesTheRowsReadBeforeItInEveryForm) {
  // The table form holds its first 500 rows back to size its columns: a
  // fault at the first row, within those rows and after them.
  for (const int fault : {1, 7, 510}) {
    TempDir dir;
    MakeNotes(dir, 520, fault);
    for (const std::string format : {"table", "csv", "json"}) {
      SCOPED_TRACE(format + ", fault at row " + std::to_string(fault));
      const std::string args = "show " + dir.file("notes.sc") + " notes --format " + format;
      const fs::path out = dir.path() / "out.txt";
      const fs::path err = dir.path() / "err.txt";
      const CommandRun apart =
          RunCommand(std::string(QUIL_BINARY) + " " + args + " >" + ShellQuoted(out.string()) +
                     " 2>" + ShellQuoted(err.string()));
      EXPECT_EQ(apart.status, 1);
      const std::string printed = ReadFile(out);
      const std::string cause = ReadFile(err);
      EXPECT_TRUE(cause.starts_with("quil: Storage fault")) << cause;
      EXPECT_EQ(CountLines(cause), 1u) << cause;
      EXPECT_EQ(format == "json" ? ParsedJsonRows(out) : printed, ExpectedOutput(format, fault));

      // Into one pipe, every row comes ahead of the cause.
      const QuilRun together = RunQuil(args);
      EXPECT_EQ(together.status, 1);
      EXPECT_EQ(together.out, printed + cause);
    }
  }
}

}  // namespace
}  // namespace quil::test
