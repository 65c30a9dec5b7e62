// The primary key of one table against its data file: no two live records
// hold the same value. Deleted records keep their bytes until a pack, and
// the engine lets a new row take the key of a deleted one, so only live
// records count.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "check/table_check.h"

namespace quil::check {
namespace {

std::string TrimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// A field's value as the key compares it: numbers by value (" 7" and
// "7.00" are one key), logical values by truth, texts without the padding.
std::string KeyPart(const CatalogColumn& column, std::string_view bytes) {
  switch (column.type) {
    case kNumeric:
    case kAutoKey: {
      const std::string text = TrimRight(bytes);
      const std::size_t first = text.find_first_not_of(' ');
      if (first == std::string::npos) return "0";
      char out[64];
      std::snprintf(out, sizeof out, "%.17g", std::strtod(text.c_str() + first, nullptr));
      return out;
    }
    case kLogical:
      return !bytes.empty() && std::string_view("TtYy").find(bytes[0]) != std::string_view::npos
                 ? "T"
                 : "F";
    default: return TrimRight(bytes);
  }
}

}  // namespace

void CheckPrimaryKey(const CatalogTable& table, const DataFile& data, Findings* findings) {
  const std::vector<int>& key = table.primary_key.columns;
  if (key.empty()) return;
  std::vector<const Field*> fields;
  for (int position : key) {
    if (position < 0 || static_cast<std::size_t>(position) >= data.fields.size()) return;
    fields.push_back(&data.fields[static_cast<std::size_t>(position)]);
  }
  std::map<std::string, uint32_t> first_holder;
  for (uint32_t record = 1; record <= data.record_count; ++record) {
    if (data.Deleted(record)) continue;
    std::string value;
    std::string shown;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const CatalogColumn& column = table.columns[static_cast<std::size_t>(key[i])];
      const std::string part = KeyPart(column, data.FieldOf(record, *fields[i]));
      value += part + '\0';
      shown += (i == 0 ? "" : ", ") + fields[i]->name + " = \"" + part + "\"";
    }
    const auto [it, first] = first_holder.emplace(value, record);
    if (!first)
      findings->Add(data.file, "live records " + std::to_string(it->second) + " and " +
                                   std::to_string(record) + " hold the same primary key (" + shown +
                                   ")");
  }
}

}  // namespace quil::check
