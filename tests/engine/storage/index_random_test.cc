// Random sequences of index changes, the quick cases: a few thousand
// operations per key type and format, checked every few hundred.
#include "tests/engine/storage/index_random.h"

#include <gtest/gtest.h>

namespace quil::storage {
namespace {

TEST_F(RandomIndexTest, InsertsChangesAndDeletionsKeepEveryTreeValid) {
  const RandomCase kCases[] = {
      {"NDX character", Format::kNdx, 'C', 6, 0, 6, false, 1, 300, 3000, 250},
      {"NDX numeric", Format::kNdx, 'N', 9, 2, 8, true, 2, 1000, 3000, 250},
      {"NDX date", Format::kNdx, 'D', 8, 0, 8, false, 3, 0, 3000, 250},
      {"NTX character", Format::kNtx, 'C', 6, 0, 6, false, 4, 300, 3000, 250},
      {"NTX numeric", Format::kNtx, 'N', 9, 2, 12, false, 5, 1000, 3000, 250},
      {"NTX date", Format::kNtx, 'D', 8, 0, 8, false, 6, 0, 3000, 250},
  };
  for (const RandomCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RunCase(c);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quil::storage
