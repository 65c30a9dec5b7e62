/*
 * Cuts a typed comma list into trimmed names and rejoins them with " + ".
 */
#include "name_lists.h"

#include <algorithm>
#include <string_view>

#include "text.h"

namespace quil::cli {

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> names;
  std::size_t from = 0;
  // A last pass may see an empty tail: "A,,B," gives A and B.
  while (from <= list.size()) {
    // Without the min, npos + 1 would wrap `from` to 0.
    const std::size_t comma = std::min(list.find(',', from), list.size());
    if (std::string name(Trim(std::string_view(list).substr(from, comma - from))); !name.empty())
      names.push_back(std::move(name));
    from = comma + 1;
  }
  return names;
}

std::string OrderText(const std::string& list) {
  std::string order;
  for (const std::string& name : SplitList(list))
    order += (order.empty() ? "" : " + ") + name;
  return order;
}

}  // namespace quil::cli
