// Random sequences through a table store, the quick cases (see
// table_store_random.h).
#include "tests/engine/storage/table_store_random.h"

#include <gtest/gtest.h>

namespace quil::storage {
namespace {

TEST_F(RandomTableStoreTest, ShortSequencesKeepBothIndexesInTheModelsOrder) {
  const RandomTableCase kCases[] = {
      {"NDX", IndexFormat::kNdx, 1, 600, 150, false},
      {"NTX", IndexFormat::kNtx, 2, 600, 150, false},
      {"NDX in call scopes", IndexFormat::kNdx, 3, 300, 100, true},
      {"NTX in call scopes", IndexFormat::kNtx, 4, 300, 100, true},
  };
  for (const RandomTableCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RunCase(c);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quil::storage
