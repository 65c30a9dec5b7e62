// Catalog opening never loses data: an opening that restructures a table
// (with memo, binary and AutoKey columns) and creates another is made to
// fail at its first create, write or rename, then at its second, and so on
// until it completes without reaching the failure. After every failure the
// directory is byte for byte as it was -- or, when the failure came after
// the new files were in place (while building index files), exactly as a
// successful opening leaves it except for index files still to be built.
// Steps added to the opening later are covered without touching this test.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/catalog/catalog_open_fixture.h"
#include "tests/support/fault_files.h"
#include "tests/support/file_snapshot.h"

namespace quil::catalog {
namespace {

using quil::test::FileSnapshot;
using quil::test::ScopedFileFault;
using test::ColumnSpec;
using test::TableSpec;

TableSpec Customers(std::int16_t name_width) {
  TableSpec table;
  table.name = "CUSTOMER";
  table.file = "CUST.DBF";
  table.index = "CU";
  table.columns = {{"ID", QXType_Numeric, 4, 0, "", 1},
                   {"NAME", QXType_Character, name_width, 0, "", 2},
                   {"NOTES", QXType_Memo, 0, 0, "", 3},
                   {"PIC", QXType_Binary, 0, 0, "", 4},
                   {"SERIAL", QXType_AutoKey, 6, 0, "", 5}};
  table.primary_key = "ID";
  table.indexes = {"NAME"};
  return table;
}

TableSpec Orders() {
  TableSpec table;
  table.name = "ORDERS";
  table.file = "ORD.DBF";
  table.index = "OR";
  table.format = QXFormat_dBase3 + 256 * QXIndex_NTX;
  table.columns = {{"ID", QXType_Numeric, 4, 0, "", 1}};
  table.primary_key = "ID";
  return table;
}

bool IsIndexFile(const std::string& name) {
  return name.ends_with(".NDX") || name.ends_with(".NTX");
}

class CatalogOpenFaultTest : public test::CatalogOpenTest {
 protected:
  // In a fresh directory: the catalog opened once with three rows, then
  // changed (NAME widened, ORDERS added) and loaded again, not yet open.
  void Prepare(const std::string& name) {
    run_ = dir_.path() / name;
    std::filesystem::create_directory(run_);
    catalog_file_ = (run_ / "S.SC").string();
    WriteCatalogAt(catalog_file_, {Customers(20)});
    ASSERT_EQ(DB_LOADCATALOG(user_, "S", catalog_file_.c_str()), 1) << Entries();
    ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
    PutRows("CUSTOMER", {{{"ID", "1"}, {"NAME", "Anna"}, {"NOTES", "first"}, {"PIC", "a"}},
                         {{"ID", "2"}, {"NAME", "Bert"}, {"NOTES", ""}, {"PIC", "bb"}},
                         {{"ID", "3"}, {"NAME", "Carl"}, {"NOTES", "third"}, {"PIC", ""}}});
    Unload();
    WriteCatalogAt(catalog_file_, {Customers(30), Orders()});
    ASSERT_EQ(DB_LOADCATALOG(user_, "S", catalog_file_.c_str()), 1) << Entries();
  }

  // Fails the n-th `op` of one opening for n = 1, 2, ... and checks the
  // directory after each failure.
  void FailEachInTurn(FileOp op, int code, const FileSnapshot& succeeded) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "call " << n << " fails");
      Prepare("run" + std::to_string(static_cast<int>(op)) + "_" + std::to_string(n));
      const FileSnapshot before = FileSnapshot::Of(run_);
      int opened = 0;
      bool fired = false;
      {
        ScopedFileFault fault(op, n, code);
        opened = DB_OPENCATALOG(user_, "S");
        fired = fault.fired();
      }
      const std::vector<std::string> entries = TakeEntries();
      const FileSnapshot after = FileSnapshot::Of(run_);
      Unload();
      if (!fired) {
        ASSERT_EQ(opened, 1);
        ASSERT_EQ(after, succeeded) << FileSnapshot::Diff(succeeded, after);
        ASSERT_GT(n, 1) << "the opening made no such call";
        return;
      }
      if (opened == 1) {
        // A write that failed after a commit point is made again from the
        // commit log: the opening is whole.
        ASSERT_EQ(after, succeeded) << FileSnapshot::Diff(succeeded, after);
        continue;
      }
      ASSERT_FALSE(entries.empty());
      EXPECT_EQ(entries.back(), "Could not open the catalog \"S\".");
      if (after == before) continue;
      // Past the replacement: only index files may be missing.
      for (const auto& [name, bytes] : after.files) {
        const auto expected = succeeded.files.find(name);
        ASSERT_NE(expected, succeeded.files.end()) << name << " left behind";
        ASSERT_EQ(bytes, expected->second) << name << " differs";
      }
      for (const auto& [name, bytes] : succeeded.files) {
        if (!after.files.count(name)) {
          ASSERT_TRUE(IsIndexFile(name)) << name << " missing";
        }
      }
    }
  }

  std::filesystem::path run_;
  std::string catalog_file_;
};

TEST_F(CatalogOpenFaultTest, AFailureAtAnyCreateWriteOrRenameLeavesNoDataChanged) {
  Prepare("clean");
  ASSERT_EQ(DB_OPENCATALOG(user_, "S"), 1) << Entries();
  const FileSnapshot succeeded = FileSnapshot::Of(run_);
  Unload();
  struct Fault {
    FileOp op;
    int code;
  };
  for (const Fault& fault :
       {Fault{FileOp::kCreate, kDosAccessDenied}, Fault{FileOp::kWrite, kDosDiskWriteError},
        Fault{FileOp::kRename, kDosAccessDenied}}) {
    SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(fault.op));
    FailEachInTurn(fault.op, fault.code, succeeded);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quil::catalog
