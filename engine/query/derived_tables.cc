// Derived definitions: the sink the relational parser builds with, the
// binary operators' definitions with their linking foreign key, copies of
// definitions, and the builder the catalog's definition operations call.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "query/derived_cursors.h"
#include "query/messages.h"
#include "query/relational_parser.h"
#include "schema/schema.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ForeignKeyDef;
using schema::IndexDef;
using schema::TableDef;

// The growth step of the list of a compile's intermediate definitions.
constexpr std::size_t kIntermediateGrowthStep = 30;

// A definition whose table object is not a `TableObject`, or that has none, hides nothing: the
// cast gives null and every column counts as visible.
bool IsVisible(const TableDef& table, const ColumnDef& column) {
  const auto* object = dynamic_cast<const TableObject*>(table.table_object());
  return object == nullptr || object->IsVisible(column);
}

// Copies one column record; the copy names the same base table.
const ColumnDef* AppendColumnCopy(TableDef& into, const ColumnDef& column) {
  // The copy gets `column.table()` and not `into`, because `Binary` recognises link columns by the
  // address of that table even after several rounds of copying.
  auto copy = ColumnDef::Make(column.table(), column.type(), column.name(), column.width(),
                              column.decimals(), column.default_text(), column.id());
  const ColumnDef* made = copy.get();
  into.AppendColumn(std::move(copy));
  return made;
}

// Call this after the primary key columns of `into` are in place: the primary key index is carried
// over only when `into` has such columns and no primary key index yet. The pointer set is the
// appended copy's, so `into` never points at an index owned by `from`.
void AppendIndexCopies(TableDef& into, const TableDef& from) {
  for (const auto& index : from.indexes()) {
    auto copy = std::make_unique<IndexDef>(*index);
    IndexDef& appended = into.AppendIndex(std::move(copy));
    if (index.get() == from.primary_key_index() && into.primary_key_index() == nullptr &&
        !into.primary_key().empty()) {
      into.set_primary_key_index(&appended);
    }
  }
}

// The columns in these records are not remapped to the copies in `into`; `OriginalOf` needs them
// unchanged to find the base table's record again.
void AppendForeignKeyCopies(TableDef& into, const TableDef& from) {
  for (const auto& key : from.foreign_keys())
    into.AppendForeignKey(std::make_unique<ForeignKeyDef>(*key));
}

// The base tables a prototype cursor tree reads.
void CollectBaseTables(Cursor& cursor, std::vector<const TableDef*>& tables) {
  // Inner nodes only recurse and leaves add their table, so a tree of (A, B) and C yields A, B, C.
  // A table read twice is listed twice.
  if (auto* derived = dynamic_cast<DerivedCursor*>(&cursor); derived != nullptr) {
    CollectBaseTables(derived->left(), tables);
    CollectBaseTables(derived->right(), tables);
    return;
  }
  if (const TableDef* table = cursor.PrimaryTable(); table != nullptr) tables.push_back(table);
}

// The side's own name is not enough: a `Binary` result carries a fixed name, so a key can match it
// only through the base tables below it.
bool NamesTableIn(const ForeignKeyDef& key, const TableDef& side,
                  const std::vector<const TableDef*>& bases) {
  if (EqualsIgnoreCase(key.referenced_table, side.name())) return true;
  for (const TableDef* base : bases) {
    if (EqualsIgnoreCase(key.referenced_table, base->name())) return true;
  }
  return false;
}

// Whether every column of `key` is a column of `side` under the parent's
// name: "{ParentTable}.{Column}".
bool ColumnsExistUnderParent(const ForeignKeyDef& key, const TableDef& side) {
  // A key to Customer on its own column CustNo needs "Customer.CustNo" in `side`, so linking
  // relies on both tables using the same column name. Hidden columns count too. A key without
  // columns passes here and is turned down by `OriginalOf`.
  for (const ColumnDef* column : key.columns) {
    const std::string wanted = key.referenced_table + "." + column->name();
    bool present = false;
    for (const auto& candidate : side.columns()) {
      if (EqualsIgnoreCase(candidate->QualifiedName(), wanted)) {
        present = true;
        break;
      }
    }
    if (!present) return false;
  }
  return true;
}

// The base table's own foreign-key record behind a copy: links must outlive
// every derived definition.
const ForeignKeyDef* OriginalOf(const ForeignKeyDef& copy) {
  // Must come before `front()`, which is undefined on an empty vector.
  if (copy.columns.empty()) return nullptr;
  const TableDef& child = copy.columns.front()->table();
  for (const auto& key : child.foreign_keys()) {
    // The column lists compare as pointers in order, so only a record over the very same column
    // objects matches. The parent name separates two keys that use the same columns for different
    // parents.
    if (key->columns == copy.columns &&
        EqualsIgnoreCase(key->referenced_table, copy.referenced_table))
      return key.get();
  }
  return nullptr;
}

// The first key in the child's order that passes all three tests wins, and later candidates are
// not looked at. The result belongs to a base table, not to `child_side`; null means no link in
// this direction.
const ForeignKeyDef* FindLinkFrom(const TableDef& child_side, const TableDef& parent_side,
                                  const std::vector<const TableDef*>& parent_bases) {
  for (const auto& key : child_side.foreign_keys()) {
    if (!NamesTableIn(*key, parent_side, parent_bases)) continue;
    if (!ColumnsExistUnderParent(*key, parent_side)) continue;
    if (const ForeignKeyDef* original = OriginalOf(*key); original != nullptr) return original;
  }
  return nullptr;
}

// Fills `into` (a derived definition without columns) as CopyDefinition
// would.
Status FillCopy(frame::Handle user, TableDef& into, TableDef& from) {
  // Maps each source column to its copy, so that the primary key of `into` lists its own columns
  // instead of those of `from`.
  std::unordered_map<const ColumnDef*, const ColumnDef*> copies;
  std::unordered_set<const ColumnDef*> hidden;
  for (const auto& column : from.columns()) {
    const ColumnDef* copy = AppendColumnCopy(into, *column);
    copies.emplace(column.get(), copy);
    if (!IsVisible(from, *column)) hidden.insert(copy);
  }
  // Runs before `AppendIndexCopies`, which sets the primary key index only when this list is not
  // empty. `at` throws if a key column is not among the columns of `from`.
  for (const ColumnDef* column : from.primary_key())
    into.primary_key().push_back(copies.at(column));
  AppendForeignKeyCopies(into, from);
  AppendIndexCopies(into, from);
  // The prototype stays with `from` and `into` gets a clone of it, so the two definitions share no
  // cursor. An error from here on leaves `into` with columns, keys and indexes but without its new
  // table object.
  QUIL_ASSIGN_OR_RETURN(auto* prototype, PrototypeOf(user, from));
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<Cursor> clone, prototype->Clone());
  SetTableObject(into, std::make_unique<DerivedTableObject>(std::move(clone), std::move(hidden)));
  into.set_file_name("");
  into.set_index_name(std::string(msg::kDerivedIndexName));
  return Status::Ok();
}

// A derived definition named `name` with a copy of `from`'s columns (the
// same visibility), primary key, foreign keys and indexes, and a clone of
// its prototype cursor.
StatusOr<std::unique_ptr<TableDef>> CopyDefinition(frame::Handle user, TableDef& from,
                                                   std::string_view name) {
  auto copy =
      std::make_unique<TableDef>(schema::TableKind::kDerived, from.catalog(), std::string(name));
  QUIL_RETURN_IF_ERROR(FillCopy(user, *copy, from));
  return copy;
}

// The sink: operands are entries of the compile's list of definitions.
class DefinitionBuilder final : public RelationalSink {
 public:
  DefinitionBuilder(frame::Session& session, schema::CatalogRecord& catalog)
      : session_(session), catalog_(catalog) {
    // Only a starting capacity; a longer expression makes the vector grow. References from
    // `Definition` survive that, since they refer to the definitions and not to the entries.
    entries_.reserve(kIntermediateGrowthStep);
  }

  // There is no range check: `operand` must be an index that `Add` returned.
  TableDef& Definition(Operand operand) { return *entries_[operand].definition; }

  StatusOr<Operand> Table(std::string_view name) override {
    TableDef* table = catalog_.FindTable(name);
    if (table == nullptr) return Status::NotFound(std::string(name));
    return Add(*table, nullptr);
  }

  // The restriction goes onto a copy, so the operand stays as it was. The copy keeps the operand's
  // name, by which `NamesTableIn` can still match it. `result` is written only on success, and the
  // value returned is the end position that `ApplyRestrict` reports.
  StatusOr<std::size_t> Restrict(Operand operand, std::string_view text, std::size_t start,
                                 Operand* result) override {
    TableDef& from = Definition(operand);
    QUIL_ASSIGN_OR_RETURN(std::unique_ptr<TableDef> copy,
                          CopyDefinition(session_.self(), from, from.name()));
    QUIL_ASSIGN_OR_RETURN(std::size_t end, ApplyRestrict(session_, from, *copy, text, start));
    *result = Own(std::move(copy));
    return end;
  }

  StatusOr<Operand> Project(Operand operand, const std::vector<std::string>& columns) override {
    TableDef& from = Definition(operand);
    QUIL_ASSIGN_OR_RETURN(std::unique_ptr<TableDef> copy,
                          CopyDefinition(session_.self(), from, from.name()));
    QUIL_RETURN_IF_ERROR(ApplyProject(*copy, columns));
    return Own(std::move(copy));
  }

  StatusOr<Operand> Binary(RelationalOperator op, Operand left, Operand right) override {
    TableDef& l = Definition(left);
    TableDef& r = Definition(right);
    QUIL_ASSIGN_OR_RETURN(auto* left_prototype, PrototypeOf(session_.self(), l));
    QUIL_ASSIGN_OR_RETURN(auto* right_prototype, PrototypeOf(session_.self(), r));

    // Stays null for a product, which needs no key; every other operator fails without one.
    const ForeignKeyDef* link = nullptr;
    if (op != RelationalOperator::kProduct) {
      std::vector<const TableDef*> left_bases;
      std::vector<const TableDef*> right_bases;
      CollectBaseTables(*left_prototype, left_bases);
      CollectBaseTables(*right_prototype, right_bases);
      // Either operand may be the referencing one: the left is tried first, then the right, each
      // against the other side's base tables. With a key from Orders to Customer, both operand
      // orders find the same record.
      link = FindLinkFrom(l, r, right_bases);
      if (link == nullptr) link = FindLinkFrom(r, l, left_bases);
      if (link == nullptr) {
        return Status::InvalidInput(
            Fill(Fill(msg::kNoLinkingKey, "left", l.name()), "right", r.name()));
      }
    }

    auto made = std::make_unique<TableDef>(schema::TableKind::kDerived, catalog_.self(),
                                           std::string(msg::kDerivedTableName));
    made->set_index_name(std::string(msg::kDerivedIndexName));
    std::unordered_set<const ColumnDef*> hidden;
    const bool join =
        op == RelationalOperator::kNaturalJoin || op == RelationalOperator::kLeftOuterJoin;
    // These two operators take their columns and foreign keys from the left operand alone; the
    // right one still takes part through its cursor.
    const bool left_only =
        op == RelationalOperator::kDifference || op == RelationalOperator::kIntersect;
    // The referencing table's key columns of the link are listed once,
    // from the referenced side.
    const auto is_link_child_column = [&](const ColumnDef& column) {
      // Also keeps a product from reaching the null `link` below.
      if (!join) return false;
      for (const ColumnDef* key_column : link->columns) {
        // Compares table and name because an operand's columns may be copies, whose addresses
        // differ from those in the link. Joining Orders(OrderNo, CustNo) with Customer(CustNo,
        // Name) on CustNo gives OrderNo, Customer's CustNo and Name.
        if (&column.table() == &key_column->table() &&
            EqualsIgnoreCase(column.name(), key_column->name())) {
          return true;
        }
      }
      return false;
    };
    const auto copy_columns = [&](const TableDef& from) {
      for (const auto& column : from.columns()) {
        if (is_link_child_column(*column)) continue;
        const ColumnDef* copy = AppendColumnCopy(*made, *column);
        // The set holds the new column, not the source one, since visibility will be asked about
        // the columns of `made`.
        if (!IsVisible(from, *column)) hidden.insert(copy);
      }
    };
    copy_columns(l);
    if (!left_only) copy_columns(r);
    AppendForeignKeyCopies(*made, l);
    if (!left_only) AppendForeignKeyCopies(*made, r);
    AppendIndexCopies(*made, l);
    AppendIndexCopies(*made, r);

    // Clones leave both operands' prototypes untouched, so an operand can be used again later in
    // the expression.
    QUIL_ASSIGN_OR_RETURN(std::unique_ptr<Cursor> left_clone, left_prototype->Clone());
    QUIL_ASSIGN_OR_RETURN(std::unique_ptr<Cursor> right_clone, right_prototype->Clone());
    auto cursor =
        std::make_unique<DerivedCursor>(op, link, std::move(left_clone), std::move(right_clone));
    SetTableObject(*made,
                   std::make_unique<DerivedTableObject>(std::move(cursor), std::move(hidden)));
    return Own(std::move(made));
  }

 private:
  struct Entry {
    // Set for every entry; for a catalog table it is the only pointer, and `owned` stays null.
    TableDef* definition = nullptr;
    std::unique_ptr<TableDef> owned;  // Intermediate definitions only.
  };

  Operand Add(TableDef& definition, std::unique_ptr<TableDef> owned) {
    entries_.push_back(Entry{&definition, std::move(owned)});
    return entries_.size() - 1;
  }
  Operand Own(std::unique_ptr<TableDef> definition) {
    // The reference is taken before the move, because the order in which a call's arguments are
    // evaluated is not fixed.
    TableDef& made = *definition;
    return Add(made, std::move(definition));
  }

  frame::Session& session_;
  schema::CatalogRecord& catalog_;
  // Entries are never removed, so an operand stays valid as long as the builder lives.
  std::vector<Entry> entries_;
};

// The session a build reports to: the one whose call is running, else one
// that holds the catalog.
frame::Session* BuildSession(const schema::CatalogRecord& catalog) {
  if (frame::Session* current = frame::FindSession(storage::CurrentUser()); current != nullptr) {
    return current;
  }
  frame::Session* any = nullptr;
  for (frame::Handle user : frame::Registry().users().entries()) {
    frame::Session* session = frame::FindSession(user);
    if (session == nullptr) continue;
    if (any == nullptr) any = session;
    // A `Find` result of 0 means not held. Loaded and created catalogs both count; if no session
    // holds this one, the first session met is returned, or null when there is none.
    if (session->loaded_catalogs().Find(catalog.self()) != 0 ||
        session->created_catalogs().Find(catalog.self()) != 0) {
      return session;
    }
  }
  return any;
}

}  // namespace

Status BuildDerivedTable(schema::CatalogRecord& catalog, TableDef& table,
                         std::string_view expression) {
  frame::Session* session = BuildSession(catalog);
  if (session == nullptr) return Status::InvalidInput(std::string(msg::kOutOfMemory));
  // `BuildSession` may have picked a session other than the current one, so it is made current
  // while the expression is parsed and copied.
  storage::ScopedCurrentUser current(session->self());
  DefinitionBuilder builder(*session, catalog);
  QUIL_ASSIGN_OR_RETURN(RelationalSink::Operand result, ParseRelational(expression, builder));
  // The result is copied, not moved: an expression that is just a table name yields the catalog's
  // own table, and intermediate definitions go with the builder on return. `table` must come in
  // without columns.
  return FillCopy(session->self(), table, builder.Definition(result));
}

}  // namespace quil::query
