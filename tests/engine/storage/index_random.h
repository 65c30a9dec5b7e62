// Long random sequences of inserts, key changes and deletions (fixed seeds)
// on NDX and NTX indexes. After each stretch the test-side checker walks the
// file, and both the walk and the index's own navigation must give exactly
// the order of a model: keys ascending, equal keys in the order their
// entries were made. The quick cases run with the storage tests, the long
// ones with the slow storage tests.
#pragma once

#include <cstdint>

#include "tests/engine/storage/index_fixture.h"

namespace quil::storage {

enum class Format { kNdx, kNtx };

struct RandomCase {
  const char* what;
  Format format;
  char type;  // 'C', 'N' or 'D'.
  int width;  // Of the key's column.
  std::uint8_t decimals;
  std::uint16_t stored_length;  // The file's key length.
  bool negative;                // Numbers below zero too.
  unsigned seed;
  int built_rows;  // Rows of the bulk build the sequence starts from.
  int operations;
  int check_every;
};

class RandomIndexTest : public IndexTest {
 protected:
  void RunCase(const RandomCase& c);
};

}  // namespace quil::storage
