// PROJECT: the named columns stay visible, every other column of the copy
// is hidden. Hidden columns stay in the definition: the cursor tree still
// reads them (keys, links), but no name or position reaches them.
#include <unordered_set>

#include "query/derived_cursors.h"
#include "query/messages.h"

namespace quil::query {

Status ApplyProject(schema::TableDef& copy, const std::vector<std::string>& columns) {
  auto* object = dynamic_cast<DerivedTableObject*>(copy.table_object());
  std::unordered_set<const schema::ColumnDef*> kept;
  for (const std::string& name : columns) {
    const bool qualified = name.find('.') != std::string::npos;
    const schema::ColumnDef* found = nullptr;
    int matches = 0;
    for (const auto& column : copy.columns()) {
      if (!object->IsVisible(*column)) continue;
      if (qualified) {
        // "Table . Column" may carry blanks around the dot.
        std::string compact;
        for (char c : name) {
          if (c != ' ') compact.push_back(c);
        }
        if (EqualsIgnoreCase(column->QualifiedName(), compact)) {
          found = column.get();
          matches = 1;
          break;
        }
      } else if (EqualsIgnoreCase(column->name(), name)) {
        if (++matches == 1) found = column.get();
      }
    }
    if (matches > 1) return Status::InvalidInput(Fill(msg::kProjectAmbiguous, "name", name));
    if (found == nullptr)
      return Status::InvalidInput(Fill(msg::kProjectColumnUnknown, "name", name));
    kept.insert(found);
  }
  for (const auto& column : copy.columns()) {
    if (kept.count(column.get()) == 0) object->Hide(*column);
  }
  return Status::Ok();
}

}  // namespace quil::query
