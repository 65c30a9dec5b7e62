// Long random sequences of appends, rewrites that change indexed keys,
// deletions and recalls (fixed seeds) through a table store with two open
// indexes. After each batch the independent checker walks both index files,
// which must hold exactly a model's order (keys ascending, equal keys in the
// order their entries were made), and the store's own moves must show the
// model's live rows in that order. The quick cases run with the storage
// tests, the long ones with the slow table store tests.
#pragma once

#include "tests/engine/storage/table_store_fixture.h"

namespace quil::storage {

struct RandomTableCase {
  const char* what;
  IndexFormat format;
  unsigned seed;
  int operations;
  int check_every;
  bool in_call_scopes;  // Each operation in a call scope of its own.
};

class RandomTableStoreTest : public TableStoreTest {
 protected:
  void RunCase(const RandomTableCase& c);
};

}  // namespace quil::storage
