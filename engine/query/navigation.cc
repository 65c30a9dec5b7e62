#include "query/navigation.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "query/base_cursor.h"
#include "query/messages.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::IndexDef;
using schema::TableDef;

std::vector<std::string_view> SplitAtPlus(std::string_view expression) {
  std::vector<std::string_view> names;
  for (;;) {
    const auto plus = expression.find('+');
    names.push_back(TrimBlanks(expression.substr(0, plus)));
    if (plus == std::string_view::npos) return names;
    expression.remove_prefix(plus + 1);
  }
}

// Whether the leading key columns of `index` are `columns`, in order. A
// derived table's columns are its own records, so they are matched with
// the base table's by name.
bool LeadsWith(const IndexDef& index, const std::vector<const ColumnDef*>& columns, bool by_name) {
  if (index.key_columns.size() < columns.size()) return false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnDef* key = index.key_columns[i];
    // Position matters as well as membership: for columns A, B an index on A, B, C fits, one on B,
    // A does not.
    if (by_name ? !EqualsIgnoreCase(key->name(), columns[i]->name()) : key != columns[i]) {
      return false;
    }
  }
  return true;
}

// The restriction index of the table's prototype cursor, which the order
// expression cannot replace.
const IndexDef* PrototypeRestrictionIndex(OpenTable& table) {
  StatusOr<Cursor*> prototype = PrototypeOf(table.user(), table.table());
  if (!prototype.ok()) return nullptr;
  // A prototype that is not a plain base cursor gives nullptr, which equals no chosen index, so
  // SetOrder then stores its choice.
  const auto* base = dynamic_cast<const BaseCursor*>(prototype.value());
  return base != nullptr ? base->restriction_index() : nullptr;
}

}  // namespace

// Reaching no row is still success: the status is Ok, *found is false, and the current key and
// positioned flag stay as the last reached row left them.
Status MoveTo(OpenTable& table, FetchMode mode, bool* found) {
  *found = false;
  QUIL_RETURN_IF_ERROR(table.cursor().Fetch(table.order_index(), mode, found));
  if (*found) {
    table.RecomputeCurrentKey();
    table.set_positioned();
  }
  return Status::Ok();
}

StatusOr<std::int32_t> RowCount(OpenTable& table) {
  if (!table.table().is_base()) return Status::InvalidInput(std::string(msg::kNotOnDerived));
  BaseCursor* cursor = table.cursor().PrimaryCursor();
  QUIL_ASSIGN_OR_RETURN(std::uint32_t count, cursor->table_file()->RecordCount());
  return static_cast<std::int32_t>(
      std::min<std::uint32_t>(count, std::numeric_limits<std::int32_t>::max()));
}

std::size_t RefSize(OpenTable& table) {
  std::size_t total = 0;
  table.cursor().AddRefSize(total);
  return total;
}

StatusOr<std::string> MakeRowRef(OpenTable& table) {
  std::string reference;
  QUIL_RETURN_IF_ERROR(table.cursor().AppendRowRef(reference));
  return reference;
}

Status GoToRowRef(OpenTable& table, std::string_view reference) {
  if (reference.empty()) return Status::InvalidInput(std::string(msg::kReferenceEmpty));
  // The offset into the reference starts at the first key and is handed by pointer to the cursor
  // tree.
  std::size_t position = 0;
  QUIL_RETURN_IF_ERROR(table.cursor().SeekByRef(reference, &position));
  table.RecomputeCurrentKey();
  table.set_positioned();
  return Status::Ok();
}

Status SetOrder(OpenTable& table, std::string_view expression) {
  if (TrimBlanks(expression).empty()) {
    table.set_order_index(nullptr);
    return Status::Ok();
  }
  const std::string& table_name = table.table().name();
  std::vector<const ColumnDef*> columns;
  for (std::string_view name : SplitAtPlus(expression)) {
    QUIL_ASSIGN_OR_RETURN(auto* binding, table.FindBinding(name));
    if (binding == nullptr) {
      return Status::InvalidInput(
          Fill(Fill(msg::kOrderColumnUnknown, "name", name), "table", table_name));
    }
    columns.push_back(binding->column);
  }

  const TableDef* base = table.table().is_base() ? &table.table() : table.cursor().PrimaryTable();
  const IndexDef* chosen = nullptr;
  if (base != nullptr) {
    for (const auto& index : base->indexes()) {
      if (LeadsWith(*index, columns, /*by_name=*/base != &table.table())) {
        chosen = index.get();
        break;
      }
    }
  }
  if (chosen == nullptr) {
    return Status::InvalidInput(
        Fill(Fill(msg::kOrderNotSatisfied, "expression", expression), "table", table_name));
  }
  if (chosen != PrototypeRestrictionIndex(table)) table.set_order_index(chosen);

  const IndexDef* order = table.order_index();
  if (order == nullptr) return Status::Ok();
  BaseCursor* cursor = table.cursor().FindCursorForTable(*base);
  if (cursor == nullptr) return Status::InvalidInput(std::string(msg::kErrorSettingOrder));
  storage::ScopedCurrentUser current(table.user());
  return cursor->SetControllingIndex(*order);
}

}  // namespace quil::query
