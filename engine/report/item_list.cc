/*
 * Drops items from the front, stopping at `page` or later.
 */
#include "report/item_list.h"

namespace quil::report {

void OutputList::DropBefore(int page) {
  while (!items_.empty() && items_.front().layout_page < page)
    items_.pop_front();
}

}  // namespace quil::report
