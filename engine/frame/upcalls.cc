/*
 * Holds the process's one set of upcalls, created empty on first use, and tests that each is
 * filled.
 */
#include "frame/upcalls.h"

namespace quil::frame {

bool Upcalls::complete() const {
  return close_table && release_loaded_catalog && release_defined_catalog && roll_back &&
         holds_table_open && build_derived_table && open_table_named;
}

Upcalls& TheUpcalls() {
  static Upcalls upcalls;
  return upcalls;
}

}  // namespace quil::frame
