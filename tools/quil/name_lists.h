// The lists of names a person types after --columns and --order ("Name,
// Date"), as the subcommands read them.
#pragma once

#include <string>
#include <vector>

namespace quil::cli {

// The names of a comma-separated list, trimmed; empty ones are dropped.
std::vector<std::string> SplitList(const std::string& list);

// The list as the engine's order and key texts write it: "Name + Date".
std::string OrderText(const std::string& list);

}  // namespace quil::cli
