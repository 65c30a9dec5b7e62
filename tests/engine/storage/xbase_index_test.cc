// An independent reader of index files: Perl's XBase (libdbd-xbase-perl)
// walks the NDX and NTX indexes our objects write over a data file built
// byte by byte, and must see the rows in the order our navigation gives.
// Character, numeric and date keys; NTX numbers are non-negative (negative
// ones do not order by value in that format).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/key_expression.h"
#include "tests/engine/storage/index_fixture.h"
#include "tests/support/dbf_bytes.h"
#include "tests/support/index_checker.h"

namespace quil::storage {
namespace {

// Prints the ID column of every row in index order, then the ID of the row
// a find_eq on the second argument lands on.
constexpr const char* kReader = R"perl(
use strict;
use XBase;
my ($dbf, $index, $find) = @ARGV;
my $table = XBase->new($dbf) or die XBase->errstr;
my $cursor = $table->prepare_select_with_index($index, "ID") or die $table->errstr;
while (my @row = $cursor->fetch) { print "$row[0]\n"; }
$cursor = $table->prepare_select_with_index($index, "ID") or die $table->errstr;
$cursor->find_eq($find);
my @row = $cursor->fetch;
print "find $row[0]\n";
)perl";

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run " + command;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int status = pclose(pipe);
  if (status != 0) out += "exit status " + std::to_string(status);
  return out;
}

struct Row {
  int id;
  std::string name;  // C(10)
  long amount;       // N(7)
  std::string due;   // D
};

std::vector<Row> Rows(int n) {
  std::vector<Row> rows;
  unsigned x = 12345;
  for (int id = 1; id <= n; ++id) {
    x = x * 1103515245u + 12345u;
    Row row;
    row.id = id;
    row.name.clear();
    for (int i = 0; i < 6; ++i)
      row.name.push_back(static_cast<char>('A' + (x >> (i * 4)) % 26));
    row.amount = static_cast<long>((x >> 8) % 100000);
    char due[16];
    std::snprintf(due, sizeof due, "%04u%02u%02u", 1980 + (x >> 3) % 40, 1 + (x >> 9) % 12,
                  1 + (x >> 13) % 28);
    row.due = due;
    rows.push_back(row);
  }
  return rows;
}

class XBaseIndexTest : public IndexTest {
 protected:
  static std::string Padded(std::string text, std::size_t width, bool right) {
    if (text.size() < width) {
      text.insert(right ? 0 : text.size(), width - text.size(), ' ');
    }
    return text;
  }

  void WriteTable(const std::vector<Row>& rows) {
    test::DbfBuilder builder;
    builder.Column("ID", 'N', 6)
        .Column("NAME", 'C', 10)
        .Column("AMOUNT", 'N', 7)
        .Column("DUE", 'D', 8);
    for (const Row& r : rows) {
      builder.Row(Padded(std::to_string(r.id), 6, true) + Padded(r.name, 10, false) +
                  Padded(std::to_string(r.amount), 7, true) + r.due);
    }
    test::WriteFile(Path("T.DBF"), builder.Bytes());
    record_.clear();
    for (const Row& r : rows) {
      record_.push_back(" " + Padded(std::to_string(r.id), 6, true) + Padded(r.name, 10, false) +
                        Padded(std::to_string(r.amount), 7, true) + r.due);
    }
  }

  std::vector<KeyField> Fields() const {
    return {{"ID", 'N', 6, 0, 1},
            {"NAME", 'C', 10, 0, 7},
            {"AMOUNT", 'N', 7, 0, 17},
            {"DUE", 'D', 8, 0, 24}};
  }

  // Builds the index on `expression` from the first `built` rows and adds
  // the rest one by one, as appends would.
  template <typename T>
  std::unique_ptr<T> IndexRows(const std::string& base, const std::string& expression,
                               std::size_t built) {
    auto index = std::make_unique<T>();
    BlockFile owner;
    const std::vector<KeyField> fields = Fields();
    StatusOr<CompiledKey> key = CompileKey(expression, fields, owner);
    EXPECT_TRUE(key.ok());
    EXPECT_TRUE(index->Create(Path(base), expression, key.value()).ok()) << TakeWarnings();
    EXPECT_TRUE(index->Open().ok());
    std::unique_ptr<KeySorter> sorter = index->CreateSorter();
    for (std::size_t i = 0; i < built; ++i) {
      const auto& bytes = record_[i];
      EXPECT_TRUE(
          sorter
              ->Add(static_cast<std::uint32_t>(i + 1),
                    EvaluateKey(key.value(), {reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()}))
              .ok());
    }
    EXPECT_TRUE(index->Build(*sorter).ok()) << TakeWarnings();
    for (std::size_t i = built; i < record_.size(); ++i) {
      const auto& bytes = record_[i];
      EXPECT_TRUE(index
                      ->UpdateKey(static_cast<std::uint32_t>(i + 1),
                                  EvaluateKey(key.value(),
                                              {reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               bytes.size()}),
                                  true)
                      .ok());
    }
    return index;
  }

  std::string ReadWithXBase(const std::string& index_file, const std::string& find) {
    const std::string script = Path("read.pl");
    test::WriteFile(script, kReader);
    return RunCommand("/usr/bin/perl " + script + " " + Path("T.DBF") + " " + index_file + " '" +
                      find + "' 2>&1");
  }

  static std::string Expected(IndexFile& index, const std::vector<Row>& rows, int found) {
    std::string out;
    for (std::uint32_t record : Forward(index)) {
      out += std::to_string(rows[record - 1].id) + "\n";
    }
    return out + "find " + std::to_string(found) + "\n";
  }

  std::vector<std::string> record_;
};

TEST_F(XBaseIndexTest, ReadsOurNdxIndexesOnCharacterNumericAndDateKeys) {
  const std::vector<Row> rows = Rows(3000);
  WriteTable(rows);
  struct Case {
    const char* expression;
    std::size_t built;  // Rows of the bulk build; the rest are added one by one.
    std::string find;
    int found;  // The ID the search lands on.
  };
  const Row& probe = rows[1499];
  const Case kCases[] = {
      {"NAME", 2000, probe.name, 0},
      {"AMOUNT", 2500, std::to_string(probe.amount), 0},
      {"DUE", 0, "", 0},
      {"NAME+DTOC(DUE)", 3000, probe.name + probe.due, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expression);
    auto index = IndexRows<NdxIndex>("X", c.expression, c.built);
    ASSERT_EQ(test::CheckNdx(Path("X.NDX")).problem, "");
    StatusOr<std::uint32_t> seek = index->Seek(c.find);
    ASSERT_TRUE(seek.ok());
    const int found =
        c.find.empty() ? rows[Forward(*index)[0] - 1].id : rows[index->current_record() - 1].id;
    EXPECT_EQ(ReadWithXBase(Path("X.NDX"), c.find), Expected(*index, rows, found));
  }
}

TEST_F(XBaseIndexTest, ReadsOurNtxIndexesOnCharacterNumericAndDateKeys) {
  const std::vector<Row> rows = Rows(3000);
  WriteTable(rows);
  struct Case {
    const char* expression;
    std::size_t built;
    std::string find;
  };
  const Row& probe = rows[1499];
  const Case kCases[] = {
      {"NAME", 2000, probe.name},
      {"AMOUNT", 2500, std::to_string(probe.amount)},
      {"DUE", 0, probe.due},
      // (The reader takes the type of an NTX key from the data file's field of
      // that name, so it cannot follow a key of several columns.)
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expression);
    auto index = IndexRows<NtxIndex>("X", c.expression, c.built);
    ASSERT_EQ(test::CheckNtx(Path("X.NTX")).problem, "");
    StatusOr<std::uint32_t> seek = index->Seek(c.find);
    ASSERT_TRUE(seek.ok());
    const int found = rows[index->current_record() - 1].id;
    EXPECT_EQ(ReadWithXBase(Path("X.NTX"), c.find), Expected(*index, rows, found));
  }
}

}  // namespace
}  // namespace quil::storage
