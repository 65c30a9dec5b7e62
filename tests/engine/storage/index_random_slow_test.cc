// Random sequences of index changes, the long cases: tens of thousands of
// operations on trees of three and four levels, for each key type and
// format, and negative numbers in NTX keys (ordered as text).
#include <gtest/gtest.h>

#include "tests/engine/storage/index_random.h"

namespace quil::storage {
namespace {

TEST_F(RandomIndexTest, LongSequencesKeepEveryTreeValid) {
  const RandomCase kCases[] = {
      {"NDX character", Format::kNdx, 'C', 10, 0, 10, false, 11, 20000, 40000, 4000},
      {"NDX numeric", Format::kNdx, 'N', 9, 2, 8, true, 12, 20000, 40000, 4000},
      {"NDX date", Format::kNdx, 'D', 8, 0, 8, false, 13, 5000, 40000, 4000},
      {"NTX character", Format::kNtx, 'C', 10, 0, 10, false, 14, 20000, 40000, 4000},
      {"NTX numeric", Format::kNtx, 'N', 9, 2, 12, true, 15, 20000, 40000, 4000},
      {"NTX date", Format::kNtx, 'D', 8, 0, 8, false, 16, 5000, 40000, 4000},
      {"NTX long keys", Format::kNtx, 'C', 120, 0, 120, false, 17, 500, 8000, 800},
      {"NDX long keys", Format::kNdx, 'C', 120, 0, 120, false, 18, 500, 8000, 800},
  };
  for (const RandomCase& c : kCases) {
    SCOPED_TRACE(c.what);
    RunCase(c);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quil::storage
