// quil show: rows go out as they are read, so that what was read before a
// fault is printed ahead of its cause (and `show | head` need not wait for
// the whole table).
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/tools/quil/demo_fixture.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;

std::size_t CountLines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(QuilShow, RowsReadBeforeAFaultArePrintedAheadOfItsCause) {
  TempDir dir;
  // A dBase IV memo table (its texts start with a block header, so a
  // pointer to no text is a fault) with five notes.
  WriteFile(dir.path() / "notes.txt",
            "Schema For Catalog \"notes\"\n==========================\n\nTables\n======\n\n"
            "notes   (data in NOTES.DBF in Vantor format)\n\n"
            "   id                                       Character   4\n"
            "   text                                     Memo   \n\n"
            "   Primary Key (id)\n\n"
            "   Format dBase4 NDX\n");
  ASSERT_EQ(RunQuil("create " + dir.file("notes.sc") + " --from " + dir.file("notes.txt")).status,
            0);
  WriteFile(dir.path() / "rows.csv", "id,text\n1,one\n2,two\n3,three\n4,four\n5,five\n");
  const QuilRun imported =
      RunQuil("import " + dir.file("notes.sc") + " notes " + dir.file("rows.csv") + " --csv");
  ASSERT_EQ(imported.status, 0) << imported.out;
  // The fifth note points far past the end of the memo file.
  const fs::path data = FileIn(dir.path(), "NOTES.DBF");
  std::string bytes = ReadFile(data);
  bytes.replace(FieldOffset(bytes, 5, "TEXT"), 10, "   9999999");
  WriteFile(data, bytes);

  const QuilRun run = RunQuil("show " + dir.file("notes.sc") + " notes --format csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.starts_with("id,text\r\n1,one\r\n2,two\r\n3,three\r\n4,four\r\n")) << run.out;
  const std::size_t cause = run.out.find("quil: Storage fault");
  ASSERT_NE(cause, std::string::npos) << run.out;
  // The header and the four rows before the fault, then its cause.
  EXPECT_EQ(CountLines(run.out.substr(0, cause)), 5u) << run.out;
}

}  // namespace
}  // namespace quil::test
