// The output list: the items the layout has placed and the draw has not yet
// consumed, in the order they were placed. Each holds its object's text, so
// a page can be drawn after later rows have changed the objects' values.
// Layout pages only grow along the list, so a page's items are together
// and the items of pages already drawn are at its front.
#pragma once

#include <deque>
#include <string>

#include "report/report_objects.h"

namespace quil::report {

struct OutputItem {
  int x = 0;  // The band's placement point, report units.
  int y = 0;
  std::string text;
  ReportObject* object = nullptr;  // Owned by its section; outlives the item.
  int layout_page = 0;
};

class OutputList {
 public:
  void Append(OutputItem item) { items_.push_back(std::move(item)); }
  // Frees the items of the pages before `page`.
  void DropBefore(int page);
  bool empty() const { return items_.empty(); }
  int last_page() const { return items_.empty() ? 0 : items_.back().layout_page; }
  std::size_t size() const { return items_.size(); }
  const OutputItem& operator[](std::size_t i) const { return items_[i]; }

 private:
  std::deque<OutputItem> items_;
};

}  // namespace quil::report
