// Conditional navigation: the index a condition can be searched in, and the
// walk of the WHERE calls -- fetch in the where index's key range (or in
// the handle's order), test the whole condition, go on until a row passes.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/api/memory.h"
#include "query/base_cursor.h"
#include "query/condition.h"
#include "query/messages.h"
#include "storage/storage.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ColumnType;
using schema::IndexDef;
using schema::TableDef;

constexpr std::size_t kMaxKey = OpenTable::kKeyBufferSize - 1;
// Free memory a condition text needs beyond its own length.
constexpr std::size_t kConditionMemory = 10;

bool HasLetter(std::string_view text) {
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

// The index that can serve a search on `column`: the order itself when it
// leads with the column, or with no order the table's first such index.
const IndexDef* IndexLedBy(const TableDef& table, const IndexDef* order, const ColumnDef& column) {
  const auto leads = [&column](const IndexDef& index) {
    return !index.key_columns.empty() && index.key_columns.front() == &column;
  };
  if (order != nullptr) return leads(*order) ? order : nullptr;
  for (const auto& index : table.indexes()) {
    if (leads(*index)) return index.get();
  }
  return nullptr;
}

// The key prefix under which every row that can satisfy `column op value`
// lies in an index led by the column, or nothing when the index's order
// cannot promise that.
std::optional<std::string> KeyFor(frame::Session& session, const ColumnDef& column,
                                  std::string_view op, const Atom& value) {
  const std::size_t width = BaseCursor::StoredWidth(column);
  switch (column.type()) {
    case ColumnType::kCharacter: {
      if (value.kind != AtomKind::kText) return std::nullopt;
      std::string_view key = TrimTrailingSpaces(value.text);
      if (op == "~") key = key.substr(0, key.find_first_of("*?"));
      // Comparisons ignore the case of letters; the index keeps them as
      // stored, so a key with letters would miss rows that satisfy.
      if (key.empty() || HasLetter(key)) return std::nullopt;
      return std::string(key.substr(0, width));
    }
    case ColumnType::kNumeric:
    case ColumnType::kAutoKey: {
      if (op != "=" || value.kind != AtomKind::kNumber) return std::nullopt;
      const std::string text = storage::DbfTable::FormatNumber(value.number, column.decimals());
      if (text.empty() || text.size() > width) return std::nullopt;
      return std::string(width - text.size(), ' ') + text;
    }
    case ColumnType::kDate: {
      if (op != "=" || value.kind != AtomKind::kText) return std::nullopt;
      const std::string_view text = TrimTrailingSpaces(value.text);
      if (text.empty()) return std::nullopt;
      StatusOr<std::string> date =
          frame::ParseDate(text, session.default_date_format(), frame::ThisYear());
      if (!date.ok()) return std::nullopt;
      return date.value();
    }
    case ColumnType::kMemo:
    case ColumnType::kLogical:
    case ColumnType::kBinary: break;
  }
  return std::nullopt;
}

// The table whose indexes serve the handle's conditions.
const TableDef* BaseTableOf(OpenTable& table) {
  return table.table().is_base() ? &table.table() : table.cursor().PrimaryTable();
}

Status FetchOnce(OpenTable& table, FetchMode mode, bool* reached) {
  if (const IndexDef* index = table.where_index(); index != nullptr) {
    return table.cursor().FetchByKey(mode, table.where_key(), *index, reached);
  }
  return table.cursor().Fetch(table.order_index(), mode, reached);
}

// Fetches in `mode`, then onwards in its direction, until a row satisfies
// the handle's condition or no row is left.
Status Walk(frame::Session& session, OpenTable& table, FetchMode mode, bool* found) {
  *found = false;
  const Condition* condition = ConditionOf(table);
  const FetchMode onward = mode == FetchMode::kFirst || mode == FetchMode::kNext
                               ? FetchMode::kNext
                               : FetchMode::kPrevious;
  storage::ScopedCurrentUser current(table.user());
  for (FetchMode step = mode;; step = onward) {
    bool reached = false;
    QUIL_RETURN_IF_ERROR(FetchOnce(table, step, &reached));
    if (!reached) return Status::Ok();
    if (condition != nullptr && !condition->empty()) {
      QUIL_ASSIGN_OR_RETURN(bool passes, EvaluateCondition(session, table, *condition));
      if (!passes) continue;
    }
    *found = true;
    table.RecomputeCurrentKey();
    table.set_positioned();
    return Status::Ok();
  }
}

}  // namespace

IndexChoice ChooseIndex(frame::Session& session, const TableDef& table, const IndexDef* order,
                        const Condition& condition) {
  for (const ConditionEntry& entry : condition.entries()) {
    if (entry.kind == EntryKind::kMarker && entry.marker == Marker::kOr) return {};
  }
  for (const ConditionEntry& entry : condition.entries()) {
    if (entry.kind != EntryKind::kPredicate) continue;
    const Predicate& predicate = entry.predicate;
    if (predicate.op != "=" && predicate.op != "~") continue;
    if (predicate.left.atoms.size() != 1 || predicate.right.atoms.size() != 1) continue;
    const Atom& left = predicate.left.atoms.front();
    const Atom& right = predicate.right.atoms.front();
    if (left.kind != AtomKind::kColumn || &left.column->table() != &table) continue;
    if (right.kind != AtomKind::kNumber && right.kind != AtomKind::kText) continue;
    if (predicate.op == "~" && !right.text.empty() && right.text.front() == '*') continue;
    const IndexDef* index = IndexLedBy(table, order, *left.column);
    if (index == nullptr) continue;
    std::optional<std::string> key = KeyFor(session, *left.column, predicate.op, right);
    if (!key.has_value()) continue;
    if (key->size() > kMaxKey) key->resize(kMaxKey);
    return IndexChoice{index, std::move(key).value()};
  }
  return {};
}

const Condition* ConditionOf(OpenTable& table) {
  return dynamic_cast<const Condition*>(table.condition().get());
}

Status FetchFirstWhere(frame::Session& session, OpenTable& table, std::string_view condition,
                       FetchMode mode, bool* found) {
  *found = false;
  table.condition().reset();
  table.set_where_index(nullptr);
  table.set_where_key(std::string());
  auto compiled = std::make_unique<Condition>();
  if (!IsBlankCondition(condition)) {
    if (GetFreeSpace(0) <= condition.size() + kConditionMemory) {
      return Status::OutOfMemory(std::string(msg::kOutOfMemory));
    }
    // Found in the caller's text, so that the position is the caller's.
    if (const std::size_t open = UnterminatedLiteral(condition, 0);
        open != std::string_view::npos) {
      return SyntaxErrorIn("condition", condition, open, msg::kUnterminatedLiteral);
    }
    std::string enclosed;
    enclosed.reserve(condition.size() + 2);
    enclosed.append("(").append(condition).append(")");
    // A condition that does not compile leaves the handle with none: the
    // entries before the failure go with `compiled`.
    QUIL_ASSIGN_OR_RETURN(std::size_t end,
                          CompileCondition(session, table.table(), enclosed, 0, *compiled));
    if (!IsBlankCondition(std::string_view(enclosed).substr(end))) {
      return Status::InvalidInput(std::string(msg::kRestrictUnbalancedOpen));
    }
    if (const TableDef* base = BaseTableOf(table); base != nullptr) {
      IndexChoice choice = ChooseIndex(session, *base, table.order_index(), *compiled);
      table.set_where_index(choice.index);
      table.set_where_key(std::move(choice.key));
    }
  }
  table.condition() = std::move(compiled);
  return Walk(session, table, mode, found);
}

Status FetchNextWhere(frame::Session& session, OpenTable& table, FetchMode mode, bool* found) {
  return Walk(session, table, mode, found);
}

}  // namespace quil::query
