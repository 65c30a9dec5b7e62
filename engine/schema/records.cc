/*
 * Builds, lists, stores and searches the in-memory definitions of catalogs, tables and columns.
 * ColumnDef::Make picks a class by type code; Line and AppendRecord then write what columns have
 * in common and leave the rest to that class's virtual methods. A table owns its columns and
 * indexes through unique_ptr, so the plain pointers held by keys and by the position list stay
 * valid while the lists grow. A catalog holds its tables only as handles, which TableDefs turns
 * into pointers anew on each call.
 */
#include "schema/records.h"

#include <algorithm>
#include <string>

#include "schema/field_bytes.h"
#include "schema/messages.h"

namespace quil::schema {
namespace {

// `value` right-aligned in `width` characters (wider values keep all their
// digits).
std::string RightAligned(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

// Columns whose width the caller chooses: Character, Numeric, AutoKey.
class SizedColumn : public ColumnDef {
 public:
  std::int16_t width() const override { return width_; }

 protected:
  SizedColumn(const TableDef& table, std::string name, std::string default_text, std::uint32_t id,
              std::int16_t width)
      : ColumnDef(table, std::move(name), std::move(default_text), id), width_(width) {}

  // The order is the file layout: a default field of kNameSize, then the 16-bit width.
  // NumericColumn appends its decimals after these.
  void AppendDefaultAndWidth(std::string& out) const {
    PutText(out, default_text(), kNameSize);
    PutU16(out, static_cast<std::uint16_t>(width_));
  }

 private:
  std::int16_t width_;
};

class CharacterColumn final : public SizedColumn {
 public:
  CharacterColumn(const TableDef& table, std::string name, std::string default_text,
                  std::uint32_t id, std::int16_t width)
      : SizedColumn(table, std::move(name), std::move(default_text), id, width) {}
  ColumnType type() const override { return ColumnType::kCharacter; }

 private:
  std::string TypeText(bool /*printed*/) const override {
    return "Character " + RightAligned(width(), 3);
  }
  void AppendTypeFields(std::string& out) const override { AppendDefaultAndWidth(out); }
};

class NumericColumn final : public SizedColumn {
 public:
  NumericColumn(const TableDef& table, std::string name, std::string default_text, std::uint32_t id,
                std::int16_t width, std::int16_t decimals)
      : SizedColumn(table, std::move(name), std::move(default_text), id, width),
        decimals_(decimals) {}
  ColumnType type() const override { return ColumnType::kNumeric; }
  std::int16_t decimals() const override { return decimals_; }

 private:
  // Width 8 with 2 decimals gives "Numeric     8.2" in the printed schema, with the width
  // right-aligned, and "Numeric    8 2" in the schema text file.
  std::string TypeText(bool printed) const override {
    if (printed) return "Numeric   " + RightAligned(width(), 3) + "." + std::to_string(decimals_);
    return "Numeric    " + std::to_string(width()) + " " + std::to_string(decimals_);
  }
  void AppendTypeFields(std::string& out) const override {
    AppendDefaultAndWidth(out);
    PutU16(out, static_cast<std::uint16_t>(decimals_));
  }

  std::int16_t decimals_;
};

// An AutoKey column never has a default: the engine gives each new row the
// next value.
class AutoKeyColumn final : public SizedColumn {
 public:
  AutoKeyColumn(const TableDef& table, std::string name, std::uint32_t id, std::int16_t width)
      : SizedColumn(table, std::move(name), "", id, width) {}
  ColumnType type() const override { return ColumnType::kAutoKey; }

 private:
  std::string TypeText(bool printed) const override {
    if (printed) return "AutoKey   " + RightAligned(width(), 3);
    return "AutoKey    " + std::to_string(width());
  }
  bool ListsDefault() const override { return false; }
  // Writes the width alone. Using AppendDefaultAndWidth here would insert a default field that an
  // AutoKey record does not have and shift what follows.
  void AppendTypeFields(std::string& out) const override {
    PutU16(out, static_cast<std::uint16_t>(width()));
  }
};

// Date, Memo, Logical and Binary: a fixed width and a default.
class FixedColumn final : public ColumnDef {
 public:
  FixedColumn(const TableDef& table, ColumnType type, std::string name, std::string default_text,
              std::uint32_t id)
      : ColumnDef(table, std::move(name), std::move(default_text), id), type_(type) {}
  ColumnType type() const override { return type_; }
  // Make creates this class for four types only, so the default branch means Binary here and in
  // TypeText.
  std::int16_t width() const override {
    switch (type_) {
      case ColumnType::kDate: return 10;
      case ColumnType::kMemo: return 10;
      case ColumnType::kLogical: return 1;
      default: return 12;  // Binary: a reference into the binary-column file.
    }
  }

 private:
  std::string TypeText(bool /*printed*/) const override {
    switch (type_) {
      case ColumnType::kDate: return "Date   ";
      case ColumnType::kMemo: return "Memo   ";
      case ColumnType::kLogical: return "Logical   ";
      default: return "Binary   ";
    }
  }
  bool ListsDefault() const override { return type_ != ColumnType::kBinary; }
  // The default field is written for Binary too, although ListsDefault keeps it out of the schema
  // lines.
  void AppendTypeFields(std::string& out) const override {
    PutText(out, default_text(), kNameSize);
  }

  ColumnType type_;
};

}  // namespace

// The column keeps the address of `table`, so the table definition must outlive it and must not
// move.
std::unique_ptr<ColumnDef> ColumnDef::Make(const TableDef& table, ColumnType type, std::string name,
                                           std::int16_t width, std::int16_t decimals,
                                           std::string default_text, std::uint32_t id) {
  // The switch has no default branch: a number outside 1 to 7 cast to ColumnType matches no case
  // and reaches the nullptr below.
  switch (type) {
    case ColumnType::kCharacter:
      return std::make_unique<CharacterColumn>(table, std::move(name), std::move(default_text), id,
                                               width);
    case ColumnType::kNumeric:
      return std::make_unique<NumericColumn>(table, std::move(name), std::move(default_text), id,
                                             width, decimals);
    case ColumnType::kAutoKey:
      return std::make_unique<AutoKeyColumn>(table, std::move(name), id, width);
    case ColumnType::kDate:
    case ColumnType::kMemo:
    case ColumnType::kLogical:
    case ColumnType::kBinary:
      return std::make_unique<FixedColumn>(table, type, std::move(name), std::move(default_text),
                                           id);
  }
  return nullptr;
}

std::string ColumnDef::QualifiedName() const {
  return table_->name() + "." + name_;
}

std::string ColumnDef::Line(bool printed) const {
  std::string line = "   " + name_;
  // Pads the name to 41 characters so that the type texts line up: a name of 5 gets 36 blanks, one
  // of 39 gets 2. From 40 on it gets one blank; the test also keeps the unsigned subtraction from
  // wrapping for names over 41.
  line.append(name_.size() < kNameSize - 1 ? kNameSize - name_.size() : 1, ' ');
  line += TypeText(printed);
  if (ListsDefault() && !default_text_.empty()) line += "  Default \"" + default_text_ + "\"";
  return line;
}

std::string ColumnDef::SchemaTextLine() const {
  return Line(false);
}

std::string ColumnDef::PrintedSchemaLine() const {
  return Line(true);
}

// Type code, name and id come first in each column record; the type code tells which fields follow
// them.
void ColumnDef::AppendRecord(std::string& out) const {
  PutU16(out, static_cast<std::uint16_t>(type()));
  PutText(out, name_, kNameSize);
  PutU32(out, id_);
  AppendTypeFields(out);
}

TableDef::TableDef(TableKind kind, Handle catalog, std::string name)
    : kind_(kind), catalog_(catalog), name_(std::move(name)) {}

// The plain pointer is taken first because `column` is null once it has been moved into columns_.
void TableDef::AppendColumn(std::unique_ptr<ColumnDef> column) {
  positions_.push_back(column.get());
  columns_.push_back(std::move(column));
}

// With duplicate names the first in definition order is returned; LookupColumn reports such names
// as ambiguous instead.
const ColumnDef* TableDef::FindColumnNamed(std::string_view name) const {
  for (const auto& column : columns_) {
    if (EqualsIgnoreCase(column->name(), name)) return column.get();
  }
  return nullptr;
}

// The returned reference survives later appends, since the list moves only the owning pointers. It
// ends with the index itself.
IndexDef& TableDef::AppendIndex(std::unique_ptr<IndexDef> index) {
  indexes_.push_back(std::move(index));
  return *indexes_.back();
}

// Compares addresses, not names. The remaining indexes keep their numbers, so gaps stay until
// NumberIndexes runs again.
std::unique_ptr<IndexDef> TableDef::RemoveIndex(const IndexDef* index) {
  const auto it = std::find_if(indexes_.begin(), indexes_.end(),
                               [index](const auto& held) { return held.get() == index; });
  if (it == indexes_.end()) return nullptr;
  // Ownership is moved out before the erase, which would otherwise destroy the index that is to be
  // returned.
  std::unique_ptr<IndexDef> removed = std::move(*it);
  indexes_.erase(it);
  // Keys keep no pointer to a released index (none supports a key by the
  // rule in IndexDef; this keeps it so should that rule ever change).
  if (primary_key_index_ == index) primary_key_index_ = nullptr;
  for (auto& key : foreign_keys_) {
    if (key->supporting_index == index) key->supporting_index = nullptr;
  }
  return removed;
}

// For an index on A, B, C the lists A and A, B match, but B or B, A does not. The size test comes
// first because std::equal would read past a shorter key list. An empty list matches the first
// index.
const IndexDef* TableDef::FindIndexLeadingWith(const std::vector<const ColumnDef*>& columns) const {
  for (const auto& index : indexes_) {
    const auto& keys = index->key_columns;
    if (keys.size() >= columns.size() && std::equal(columns.begin(), columns.end(), keys.begin())) {
      return index.get();
    }
  }
  return nullptr;
}

void TableDef::NumberIndexes() {
  int number = 0;
  for (auto& index : indexes_)
    index->number = ++number;
}

// The list holds handles, not objects, so without this the table definitions would stay in the
// handle space after their catalog is gone.
CatalogRecord::~CatalogRecord() {
  tables_.FreeHeld([](Handle table) { frame::GlobalHandles().Remove(table); });
}

// An earlier mark is destroyed by the assignment; passing null just clears it.
void CatalogRecord::set_presence(std::unique_ptr<CatalogPresence> presence) {
  presence_ = std::move(presence);
}

// Handles that no longer lead to a table definition are skipped, so the result can be shorter than
// tables() and its positions need not agree with it.
std::vector<TableDef*> CatalogRecord::TableDefs() const {
  std::vector<TableDef*> tables;
  tables.reserve(tables_.count());
  for (Handle handle : tables_.entries()) {
    if (TableDef* table = frame::GlobalHandles().Find<TableDef>(handle); table != nullptr) {
      tables.push_back(table);
    }
  }
  return tables;
}

TableDef* CatalogRecord::FindTable(std::string_view name) const {
  for (TableDef* table : TableDefs()) {
    if (EqualsIgnoreCase(table->name(), name)) return table;
  }
  return nullptr;
}

Handle CatalogRecord::AppendTable(std::unique_ptr<TableDef> table) {
  const Handle handle = frame::GlobalHandles().Add(std::move(table));
  // A failed Add must leave no entry in the list; `table` has been given away in either case.
  if (handle != frame::kNoHandle) tables_.Append(handle);
  return handle;
}

// Pointers obtained earlier from FindTable or TableDefs for this table must not be used
// afterwards.
void CatalogRecord::DropTable(Handle table) {
  tables_.Remove(table);
  frame::GlobalHandles().Remove(table);
}

// "A + B" gives A and B. "A++B" gives only A, because the empty name ends the list, and a trailing
// "+" is ignored. Without a "+", substr with npos takes the whole rest as the last name.
std::vector<std::string> SplitColumnList(std::string_view list) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t plus = list.find('+');
    const std::string_view name = TrimBlanks(list.substr(0, plus));
    if (name.empty()) break;
    names.emplace_back(name);
    if (plus == std::string_view::npos) break;
    list.remove_prefix(plus + 1);
  }
  return names;
}

// The result can be read back by SplitColumnList, which trims the blanks around "+", as long as no
// name contains a "+" or has outer blanks.
std::string JoinColumnNames(const std::vector<const ColumnDef*>& columns, bool qualified) {
  std::string joined;
  for (const ColumnDef* column : columns) {
    if (!joined.empty()) joined += " + ";
    joined += qualified ? column->QualifiedName() : column->name();
  }
  return joined;
}

// In a table T with columns A, B and a, the name "b" gives 2, "a" fails as ambiguous and "T.a"
// gives 1. No match is a successful result of 0, so callers must test for it before subtracting 1
// to get an index.
StatusOr<std::size_t> LookupColumn(const TableDef& table, std::string_view name,
                                   ColumnOrder order) {
  std::vector<const ColumnDef*> list;
  if (order == ColumnOrder::kPosition) {
    list = table.positions();
  } else {
    for (const auto& column : table.columns())
      list.push_back(column.get());
  }
  const bool qualified = name.find('.') != std::string_view::npos;
  std::size_t found = 0;
  int matches = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const bool match = qualified ? EqualsIgnoreCase(list[i]->QualifiedName(), name)
                                 : EqualsIgnoreCase(list[i]->name(), name);
    if (!match) continue;
    if (qualified) return i + 1;
    // The search goes on after the first plain match, since only a full pass shows whether the
    // name is unique.
    if (++matches == 1) found = i + 1;
  }
  if (matches > 1) return Status::InvalidInput(Fill(msg::kAmbiguousColumn, "name", name));
  return found;
}

}  // namespace quil::schema
