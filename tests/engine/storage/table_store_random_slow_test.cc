// Random sequences through a table store, the long cases: trees of several
// levels in both formats, with and without call scopes (see
// table_store_random.h).
#include <gtest/gtest.h>

#include "tests/engine/storage/table_store_random.h"

namespace quil::storage {
namespace {

TEST_F(RandomTableStoreTest, LongSequencesKeepBothIndexesInTheModelsOrder) {
  const RandomTableCase kCases[] = {
      {"NDX", IndexFormat::kNdx, 21, 20000, 2500, false},
      {"NTX", IndexFormat::kNtx, 22, 20000, 2500, false},
      {"NDX in call scopes", IndexFormat::kNdx, 23, 10000, 2500, true},
      {"NTX in call scopes", IndexFormat::kNtx, 24, 10000, 2500, true},
  };
  for (const RandomTableCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RunCase(c);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quil::storage
