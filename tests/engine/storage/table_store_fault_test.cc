// A row rewrite whose index upkeep fails at any write in turn, with two
// indexes of each format: the data file holds the row either as written or
// as it was, the failure is reported, and Reindex brings both indexes back
// to exactly the rows of the data file (table_store.cc, invariant (3)).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/dbf_table.h"
#include "storage/pack.h"
#include "tests/engine/storage/table_store_fixture.h"
#include "tests/support/fault_files.h"

namespace quil::storage {
namespace {

using TableStoreFaultTest = TableStoreTest;

constexpr int kRows = 300;
constexpr std::int32_t kRewritten = 150;

std::string NameOf(int i) {
  std::string digits = std::to_string(i);
  return "N" + std::string(5 - digits.size(), '0') + digits;
}

std::string CityOf(int i) {
  std::string digits = std::to_string(i % 40);
  return "C" + std::string(3 - digits.size(), '0') + digits;
}

// The record numbers of the data file's rows in the order of `column`, equal
// keys by record number: what a fresh build of that index holds.
std::vector<std::uint32_t> OrderOf(const std::string& table, const char* column) {
  DbfTable reread;
  EXPECT_TRUE(reread.Init(table).ok());
  EXPECT_TRUE(reread.Open().ok());
  std::vector<std::pair<std::string, std::uint32_t>> keyed;
  for (std::uint32_t n = 1; n <= reread.known_count(); ++n) {
    EXPECT_TRUE(reread.GoRecord(static_cast<std::int32_t>(n)).ok());
    keyed.emplace_back(reread.GetRaw(reread.FindColumn(column)->number), n);
  }
  EXPECT_TRUE(reread.Close().ok());
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> records;
  for (const auto& [key, record] : keyed)
    records.push_back(record);
  return records;
}

TEST_F(TableStoreFaultTest, AFailedIndexUpdateIsReportedAndReindexRepairsIt) {
  for (IndexFormat format : {IndexFormat::kNdx, IndexFormat::kNtx}) {
    for (int fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(testing::Message() << FormatName(format) << ", write " << fail_at << " fails");
      MakeTable();
      {
        std::unique_ptr<TableStore> store = OpenStore(format);
        for (int i = 1; i <= kRows; ++i)
          Append(*store, NameOf(i), CityOf(i), i);
        ASSERT_TRUE(store->CreateIndex(Path("A"), "NAME").ok());
        ASSERT_TRUE(store->CreateIndex(Path("B"), "CITY").ok());
        ASSERT_TRUE(store->Close().ok());
      }
      bool fired = false;
      Status rewritten;
      {
        std::unique_ptr<TableStore> store = OpenStore(format);
        ASSERT_TRUE(store->OpenIndexes(Path("A") + "," + Path("B")).ok());
        ASSERT_TRUE(store->GoToRow(kRewritten).ok());
        // Both entries move: to the front of A (a full first leaf splits
        // there) and to the end of B.
        ASSERT_TRUE(store->PutRaw("NAME", "A00000").ok());
        ASSERT_TRUE(store->PutRaw("CITY", "ZZZZ").ok());
        {
          test::ScopedWriteFault fault(fail_at);
          rewritten = store->RewriteCurrent();
          fired = fault.fired();
        }
        (void)store->Close();
      }
      const std::string warnings = TakeWarnings();
      if (!fired) {
        ASSERT_TRUE(rewritten.ok()) << warnings;
        EXPECT_EQ(Checked(format, "A"), OrderOf(Path("T"), "NAME"));
        EXPECT_EQ(Checked(format, "B"), OrderOf(Path("T"), "CITY"));
        ASSERT_GT(fail_at, 3);  // The row and at least one page of each index.
        break;
      }
      EXPECT_FALSE(rewritten.ok());
      EXPECT_NE(warnings.find("Disk write error"), std::string::npos) << warnings;

      // The row is whole: as written or as it was.
      {
        DbfTable reread;
        ASSERT_TRUE(reread.Init(Path("T")).ok());
        ASSERT_TRUE(reread.Open().ok());
        ASSERT_EQ(reread.known_count(), static_cast<std::uint32_t>(kRows));
        ASSERT_TRUE(reread.GoRecord(kRewritten).ok());
        const std::string name = reread.GetDisplay("NAME");
        const std::string city = reread.GetDisplay("CITY");
        EXPECT_TRUE((name == "A00000" && city == "ZZZZ") ||
                    (name == NameOf(kRewritten) && city == CityOf(kRewritten)))
            << name << " " << city;
        ASSERT_TRUE(reread.Close().ok());
      }

      // Reindex rebuilds both from the data file.
      {
        std::unique_ptr<TableStore> store = OpenStore(format);
        ASSERT_TRUE(store->OpenIndexes(Path("A") + "," + Path("B")).ok());
        ASSERT_TRUE(Reindex(*store).ok()) << TakeWarnings();
        ASSERT_TRUE(store->Close().ok());
      }
      EXPECT_EQ(Checked(format, "A"), OrderOf(Path("T"), "NAME"));
      EXPECT_EQ(Checked(format, "B"), OrderOf(Path("T"), "CITY"));
    }
  }
}

}  // namespace
}  // namespace quil::storage
