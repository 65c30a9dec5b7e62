#include "name_lists.h"

#include <algorithm>

namespace quil::cli {

std::string Trim(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    if (std::string name = Trim(list.substr(from, comma - from)); !name.empty())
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
