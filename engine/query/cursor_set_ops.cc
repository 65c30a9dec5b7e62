// DIFFERENCE and INTERSECT: the L rows without (with) a linked R row, found
// by one key search in R's link index per L row.
#include "query/derived_cursors.h"

namespace quil::query {

Status DerivedCursor::SetOpStep(const Drive& drive, FetchMode mode, bool* found) {
  *found = false;
  const bool keep_linked = op_ == RelationalOperator::kIntersect;
  for (FetchMode step = mode;; step = Onward(mode)) {
    QUIL_RETURN_IF_ERROR(drive(step, found));
    if (!*found) return Status::Ok();
    bool linked = false;
    QUIL_RETURN_IF_ERROR(Probe(*left_, *right_, FetchMode::kFirst, &linked));
    if (linked == keep_linked) {
      *found = true;
      return Status::Ok();
    }
  }
}

}  // namespace quil::query
