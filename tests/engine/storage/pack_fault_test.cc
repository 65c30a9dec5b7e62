// Pack failing at every write in turn, outside any call (writes go to the
// files at once) and inside one (its changes are a transaction): whatever
// write fails, the pack says so and the data and index files are byte for
// byte as they were, with no temporary file left; a pack that succeeds
// keeps exactly the live rows, and the index holds them.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/block_file.h"
#include "storage/pack.h"
#include "tests/engine/storage/table_store_fixture.h"
#include "tests/support/fault_files.h"

namespace quil::storage {
namespace {

using PackFaultTest = TableStoreTest;

std::string NameOf(int i) {
  std::string digits = std::to_string(i);
  return "R" + std::string(5 - digits.size(), '0') + digits;
}

TEST_F(PackFaultTest, APackFailingAtAnyWriteLosesNoLiveRow) {
  constexpr int kRows = 5000;  // Three runs of reads and writes.
  for (bool in_scope : {false, true}) {
    for (int fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(testing::Message()
                   << (in_scope ? "in a call scope, " : "") << "write " << fail_at << " fails");
      MakeTable();
      std::set<std::string> live;
      {
        std::unique_ptr<TableStore> store = OpenStore();
        CallScope filling(user_);
        for (int i = 0; i < kRows; ++i) {
          const bool gone = i % 3 == 1;
          Append(*store, NameOf(i), "", i % 100, gone);
          if (!gone) live.insert(NameOf(i));
        }
        ASSERT_TRUE(store->CreateIndex(Path("A"), "NAME").ok());
        ASSERT_TRUE(filling.Finish().ok());
      }
      const std::string data_before = test::ReadFile(Path("T.DBF"));
      const std::string index_before = test::ReadFile(Path("A.NDX"));
      bool fired = false;
      Status packed;
      {
        std::unique_ptr<TableStore> store = OpenStore();
        ASSERT_TRUE(store->OpenIndexes(Path("A")).ok());
        std::unique_ptr<CallScope> scope;
        if (in_scope) scope = std::make_unique<CallScope>(user_);
        test::ScopedWriteFault fault(fail_at);
        packed = Pack(*store);
        if (scope != nullptr) {
          const Status finished = scope->Finish();
          if (packed.ok()) packed = finished;
        }
        scope.reset();
        fired = fault.fired();
        store.reset();
      }
      const std::string warnings = TakeWarnings();

      DbfTable reread;
      ASSERT_TRUE(reread.Init(Path("T")).ok());
      ASSERT_TRUE(reread.Open().ok());
      std::multiset<std::string> present;
      for (std::uint32_t n = 1; n <= reread.known_count(); ++n) {
        ASSERT_TRUE(reread.GoRecord(static_cast<std::int32_t>(n)).ok());
        if (!reread.deleted()) present.insert(reread.GetDisplay("NAME"));
      }
      for (const std::string& name : live) {
        ASSERT_GT(present.count(name), 0u) << name;
      }
      ASSERT_TRUE(reread.Close().ok());
      // A pack that says it succeeded did all of its work. (Not every write
      // belongs to it: a failed write of the sort file's free list only
      // keeps a block from being reused.)
      if (packed.ok()) {
        EXPECT_EQ(present.size(), live.size());
        EXPECT_EQ(Checked(IndexFormat::kNdx, "A").size(), live.size());
      } else {
        const std::string said = warnings + packed.message();
        EXPECT_TRUE(said.find("Disk write error") != std::string::npos ||
                    said.find("disk full") != std::string::npos)
            << "said: " << said;
        EXPECT_TRUE(test::ReadFile(Path("T.DBF")) == data_before) << "the data file changed";
        EXPECT_TRUE(test::ReadFile(Path("A.NDX")) == index_before) << "the index changed";
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
          EXPECT_EQ(entry.path().filename().string().find(".qxn."), std::string::npos)
              << entry.path();
        }
      }
      if (!fired) {
        EXPECT_TRUE(packed.ok()) << warnings;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace quil::storage
