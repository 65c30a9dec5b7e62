// What the table store tests share: a small table T (NAME C(6), CITY C(4),
// QTY N(4), and NOTES M when asked for) made in a fresh directory, rows put
// in through the table store, and readers of the order the store moves in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/test_hooks.h"
#include "storage/dbf_creator.h"
#include "storage/table_store.h"
#include "tests/engine/storage/file_fixture.h"
#include "tests/support/index_checker.h"

namespace quil::storage {

// The extension of a format's index files.
inline const char* ExtensionOf(IndexFormat format) {
  return format == IndexFormat::kNdx ? ".NDX" : ".NTX";
}

inline const char* FormatName(IndexFormat format) {
  return format == IndexFormat::kNdx ? "NDX" : "NTX";
}

class TableStoreTest : public FileTest {
 protected:
  TableStoreTest() {
    UseVirtualClock(true);
    SetVirtualLocalDateTime(2024, 3, 5, 12, 0, 0);
  }
  ~TableStoreTest() override {
    SetFreeSpaceCap(0);
    UseVirtualClock(false);
  }

  // <dir>/T.DBF (and T.DBT with a memo column), no rows.
  void MakeTable(bool memo = false, MemoVariant variant = MemoVariant::kDbase3) {
    DbfCreator creator(Path("T"), variant);
    ASSERT_TRUE(creator.AddColumn("NAME", 'C', 6, 0).ok());
    ASSERT_TRUE(creator.AddColumn("CITY", 'C', 4, 0).ok());
    ASSERT_TRUE(creator.AddColumn("QTY", 'N', 4, 0).ok());
    if (memo) {
      ASSERT_TRUE(creator.AddColumn("NOTES", 'M', 10, 0).ok());
    }
    ASSERT_TRUE(creator.Create().ok()) << TakeWarnings();
  }

  std::unique_ptr<TableStore> OpenStore(IndexFormat format = IndexFormat::kNdx) {
    StatusOr<std::unique_ptr<TableStore>> store = TableStore::OpenTable(Path("T"), format);
    EXPECT_TRUE(store.ok()) << TakeWarnings();
    return store.ok() ? std::move(store).value() : nullptr;
  }

  // Appends a row; a deleted one is appended, then deleted.
  static void Append(TableStore& store, std::string_view name, std::string_view city = "",
                     int qty = 0, bool deleted = false) {
    store.BlankRecord();
    ASSERT_TRUE(store.PutRaw("NAME", name).ok());
    ASSERT_TRUE(store.PutRaw("CITY", city).ok());
    ASSERT_TRUE(store.PutNumber("QTY", qty).ok());
    ASSERT_TRUE(store.AppendRecord().ok());
    if (deleted) {
      ASSERT_TRUE(store.DeleteCurrent().ok());
    }
  }

  // The record numbers the store moves through: from the top with Skip (+1)
  // to the end, or from the bottom with Skip (-1) to the start.
  static std::vector<std::int32_t> Forward(TableStore& store) {
    std::vector<std::int32_t> out;
    EXPECT_TRUE(store.GoTop().ok());
    for (int guard = 0; !store.at_end() && guard < 100000; ++guard) {
      out.push_back(store.current_record());
      EXPECT_TRUE(store.Skip(1).ok());
    }
    return out;
  }
  static std::vector<std::int32_t> Backward(TableStore& store) {
    std::vector<std::int32_t> out;
    EXPECT_TRUE(store.GoBottom().ok());
    for (int guard = 0; !store.at_start() && guard < 100000; ++guard) {
      out.push_back(store.current_record());
      EXPECT_TRUE(store.Skip(-1).ok());
    }
    return out;
  }

  // The records of an index file in its order, read by the independent
  // checker, which must find the file valid.
  std::vector<std::uint32_t> Checked(IndexFormat format, const std::string& base) {
    const std::string file = Path(base + ExtensionOf(format));
    const test::IndexWalk walk =
        format == IndexFormat::kNdx ? test::CheckNdx(file) : test::CheckNtx(file);
    EXPECT_EQ(walk.problem, "") << file;
    std::vector<std::uint32_t> records;
    for (const test::IndexEntry& entry : walk.entries)
      records.push_back(entry.record);
    return records;
  }
};

}  // namespace quil::storage
