#include "query/integrity.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/api/memory.h"
#include "query/base_cursor.h"
#include "query/column_values.h"
#include "query/messages.h"
#include "query/numbers.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ColumnType;
using schema::ForeignKeyDef;
using schema::IndexDef;
using schema::TableDef;
using storage::TableStore;

// Fatal error number of an update whose row was not fetched through a key.
constexpr int kFatalNoCurrentKey = 157;
// Free memory a cascade or set-default action requires before it changes
// the linked rows.
constexpr std::uint32_t kActionMemory = 500;

enum class Action { kNone, kRestrict, kCascade, kSetDefault };

// The action a foreign key's flags choose: restrict before cascade before
// set default.
Action ChooseAction(std::uint16_t options, bool on_delete) {
  const std::uint16_t restrict = on_delete ? schema::kDeleteRestrict : schema::kUpdateRestrict;
  const std::uint16_t cascade = on_delete ? schema::kDeleteCascade : schema::kUpdateCascade;
  const std::uint16_t set_default =
      on_delete ? schema::kDeleteSetDefault : schema::kUpdateSetDefault;
  if ((options& restrict) != 0) return Action::kRestrict;
  if ((options & cascade) != 0) return Action::kCascade;
  if ((options & set_default) != 0) return Action::kSetDefault;
  return Action::kNone;
}

BaseCursor& CursorOf(OpenTable& table) {
  return *table.cursor().PrimaryCursor();
}

TableStore& FileOf(OpenTable& table) {
  return *CursorOf(table).table_file();
}

bool RightAligned(const ColumnDef& column) {
  return column.type() == ColumnType::kNumeric || column.type() == ColumnType::kAutoKey;
}

// A stored value of `from` laid out as `to` stores it; nothing when it does
// not fit (no row can then hold it).
std::optional<std::string> Fit(std::string_view value, const ColumnDef& from, const ColumnDef& to) {
  const std::size_t width = BaseCursor::StoredWidth(to);
  if (value.size() == width && RightAligned(from) == RightAligned(to)) return std::string(value);
  const std::string_view text = RightAligned(from) ? TrimSpaces(value) : TrimTrailingSpaces(value);
  if (text.size() > width) return std::nullopt;
  const std::string pad(width - text.size(), ' ');
  return RightAligned(to) ? pad + std::string(text) : std::string(text) + pad;
}

// The key of the rows linked to a parent row whose primary-key value (the
// stored values of `parent`'s key columns, in key order) is `parent_key`,
// in the layout of `link`'s columns; nothing when no row can be linked.
std::optional<std::string> LinkKeyOf(const TableDef& parent, std::string_view parent_key,
                                     const ForeignKeyDef& link) {
  std::string key;
  for (const ColumnDef* column : link.columns) {
    std::size_t offset = 0;
    const ColumnDef* source = nullptr;
    for (const ColumnDef* part : parent.primary_key()) {
      if (EqualsIgnoreCase(part->name(), column->name())) {
        source = part;
        break;
      }
      offset += BaseCursor::StoredWidth(*part);
    }
    if (source == nullptr || offset > parent_key.size()) return std::nullopt;
    const std::string_view value = parent_key.substr(offset, BaseCursor::StoredWidth(*source));
    std::optional<std::string> fitted = Fit(value, *source, *column);
    if (!fitted.has_value()) return std::nullopt;
    key += *fitted;
  }
  return key;
}

// Every foreign key of the catalog's base tables that names `parent`.
struct Reference {
  TableDef* child;
  const ForeignKeyDef* link;
};
StatusOr<std::vector<Reference>> ReferencesTo(const TableDef& parent) {
  std::vector<Reference> references;
  const auto* catalog = frame::GlobalHandles().Find<schema::CatalogRecord>(parent.catalog());
  if (catalog == nullptr) return references;
  for (TableDef* table : catalog->TableDefs()) {
    if (!table->is_base()) continue;
    for (const auto& link : table->foreign_keys()) {
      if (EqualsIgnoreCase(link->referenced_table, parent.name())) {
        references.push_back({table, link.get()});
      }
    }
  }
  return references;
}

// A private table handle for the time of one action.
class Borrowed {
 public:
  Borrowed(ChangeRun& run, OpenTable* table) : run_(run), table_(table) {}
  ~Borrowed() { run_.Release(table_); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  OpenTable& operator*() const { return *table_; }

 private:
  ChangeRun& run_;
  OpenTable* table_;
};

// The record numbers of the rows of `child` whose `link` columns hold `key`
// (the first one only when `first_only`), found in the link's index.
StatusOr<std::vector<std::int32_t>> LinkedRecords(OpenTable& child, const ForeignKeyDef& link,
                                                  std::string_view key, bool first_only) {
  std::vector<std::int32_t> records;
  BaseCursor& cursor = CursorOf(child);
  if (link.supporting_index == nullptr) return records;
  bool found = false;
  QUIL_RETURN_IF_ERROR(cursor.FetchByKey(FetchMode::kFirst, key, *link.supporting_index, &found));
  while (found) {
    records.push_back(cursor.table_file()->current_record());
    if (first_only) break;
    QUIL_RETURN_IF_ERROR(cursor.FetchByKey(FetchMode::kNext, key, *link.supporting_index, &found));
  }
  return records;
}

// Puts `child` on record `record` when that row is still visible and still
// linked by `key`; whether it does.
StatusOr<bool> StandOnLinked(OpenTable& child, const ForeignKeyDef& link, std::string_view key,
                             std::int32_t record) {
  BaseCursor& cursor = CursorOf(child);
  TableStore& file = *cursor.table_file();
  QUIL_RETURN_IF_ERROR(file.GoToRow(record));
  if (file.current_record() != record || !file.IsVisible()) return false;
  if (cursor.KeyValueOf(link.columns) != key) return false;
  child.RecomputeCurrentKey();
  child.set_positioned();
  return true;
}

std::string LinkedRowMessage(std::string_view key, const TableDef& parent, const TableDef& child) {
  std::string text = Fill(msg::kLinkedRow, "key", TrimTrailingSpaces(key));
  text = Fill(text, "parent", parent.name());
  return Fill(text, "child", child.name());
}

// The values an action writes into the linked rows: the parent's new key
// (cascade) or the link columns' defaults (set default).
StatusOr<std::vector<LinkedValue>> ActionValues(OpenTable& parent, const ForeignKeyDef& link,
                                                Action action) {
  std::vector<LinkedValue> values;
  for (const ColumnDef* column : link.columns) {
    LinkedValue value;
    value.column = column;
    if (action == Action::kSetDefault) {
      value.text = column->default_text();
    } else {
      const ColumnDef* source = parent.table().FindColumnNamed(column->name());
      ColumnBinding* binding = source != nullptr ? parent.BindingOf(*source) : nullptr;
      if (binding == nullptr) continue;
      QUIL_ASSIGN_OR_RETURN(std::string text, TextOf(*binding));
      value.text = std::move(text);
    }
    values.push_back(std::move(value));
  }
  return values;
}

// One foreign key's action for a parent row whose key was `parent_key`.
Status ApplyAction(ChangeRun& run, OpenTable& parent, const Reference& reference,
                   std::string_view parent_key, bool on_delete) {
  const Action action = ChooseAction(reference.link->options, on_delete);
  if (action == Action::kNone) {
    return Status::InvalidInput(std::string(msg::kInvalidIntegrityCode));
  }
  const std::optional<std::string> key = LinkKeyOf(parent.table(), parent_key, *reference.link);
  if (!key.has_value()) return Status::Ok();
  if (run.depth() >= ChangeRun::kMaxDepth) {
    return Status::InvalidInput(Fill(msg::kActionsTooDeep, "table", reference.child->name()));
  }
  QUIL_ASSIGN_OR_RETURN(auto* acquired, run.Acquire(*reference.child));
  Borrowed child(run, acquired);
  QUIL_ASSIGN_OR_RETURN(std::vector<std::int32_t> records,
                        LinkedRecords(*child, *reference.link, *key, action == Action::kRestrict));
  if (records.empty()) return Status::Ok();
  if (action == Action::kRestrict) {
    return Status::InvalidInput(LinkedRowMessage(parent_key, parent.table(), *reference.child));
  }
  if (GetFreeSpace(0) < kActionMemory) return Status::InvalidInput(std::string(msg::kOutOfMemory));
  std::vector<LinkedValue> values;
  if (!on_delete || action == Action::kSetDefault) {
    QUIL_ASSIGN_OR_RETURN(std::vector<LinkedValue> made,
                          ActionValues(parent, *reference.link, action));
    values = std::move(made);
  }
  ChangeRun::Deeper deeper(run);
  for (std::int32_t record : records) {
    QUIL_ASSIGN_OR_RETURN(bool linked, StandOnLinked(*child, *reference.link, *key, record));
    if (!linked) continue;
    if (on_delete && action == Action::kCascade) {
      QUIL_RETURN_IF_ERROR(DeleteLinkedRow(run, *child));
    } else {
      QUIL_RETURN_IF_ERROR(UpdateLinkedRow(run, *child, values));
    }
  }
  return Status::Ok();
}

Status ApplyActions(ChangeRun& run, OpenTable& parent, std::string_view parent_key,
                    bool on_delete) {
  QUIL_ASSIGN_OR_RETURN(std::vector<Reference> references, ReferencesTo(parent.table()));
  for (const Reference& reference : references)
    QUIL_RETURN_IF_ERROR(ApplyAction(run, parent, reference, parent_key, on_delete));
  return Status::Ok();
}

// Whether a row other than record `own` (0: none) holds the record
// buffer's primary-key value. The table stands where it stood (record
// `own` read again) with the record buffer as it was.
StatusOr<bool> KeyTaken(OpenTable& table, std::int32_t own) {
  BaseCursor& cursor = CursorOf(table);
  TableStore& file = *cursor.table_file();
  const IndexDef* primary = table.table().primary_key_index();
  const int slot = primary != nullptr ? cursor.IndexPosition(*primary) : 0;
  if (slot == 0 || file.index(slot) == nullptr) return false;
  const std::string key = cursor.PrimaryKeyValue();
  const std::span<const std::uint8_t> record = file.record();
  const std::vector<std::uint8_t> saved(record.begin(), record.end());

  bool taken = false;
  const int remembered = file.current_order();
  Status searched = remembered == slot ? Status::Ok() : file.SetOrder(slot);
  if (searched.ok()) searched = file.Seek(key);
  while (searched.ok() && file.found()) {
    if (file.IsVisible() && file.current_record() != own) {
      taken = true;
      break;
    }
    searched = file.Skip(1);
    if (!searched.ok() || file.at_end() || cursor.KeyValueOf(primary->key_columns) != key) break;
  }
  Status restored = remembered == slot
                        ? Status::Ok()
                        : file.SetOrder(std::max(remembered, TableStore::kPhysicalOrder));
  if (restored.ok() && own > 0) restored = file.GoToRow(own);
  file.BlankRecord();
  const std::span<std::uint8_t> buffer = file.mutable_record();
  std::memcpy(buffer.data(), saved.data(), std::min(buffer.size(), saved.size()));
  QUIL_RETURN_IF_ERROR(searched);
  QUIL_RETURN_IF_ERROR(restored);
  return taken;
}

Status RefuseTakenKey(OpenTable& table) {
  const std::string key = CursorOf(table).PrimaryKeyValue();
  return Status::InvalidInput(Fill(msg::kPrimaryKeyNotUnique, "key", TrimSpaces(key)));
}

}  // namespace

// ---- ChangeRun ------------------------------------------------------------------------

ChangeRun::~ChangeRun() {
  for (const Private& held : tables_)
    (void)CloseTableHandle(session_, held.handle);
}

StatusOr<OpenTable*> ChangeRun::Acquire(TableDef& table) {
  for (Private& held : tables_) {
    if (!held.in_use && &held.table->table() == &table) {
      held.in_use = true;
      return held.table;
    }
  }
  StatusOr<frame::Handle> handle = NewTableHandle(session_, table);
  if (!handle.ok())
    return frame::Chain(session_, handle.status(),
                        Status::Reported(std::string(msg::kIndexingErrorOpening)));
  auto* open = frame::GlobalHandles().Find<OpenTable>(handle.value());
  tables_.push_back({handle.value(), open, true});
  Status ready = open->OpenIndexes();
  if (ready.ok() && session_.in_transaction()) ready = open->SetTransactionMode(true);
  if (!ready.ok())
    return frame::Chain(session_, ready, Status::Reported(std::string(msg::kIndexingErrorOpening)));
  return open;
}

void ChangeRun::Release(OpenTable* table) {
  for (Private& held : tables_) {
    if (held.table == table) held.in_use = false;
  }
}

// ---- The key check ----------------------------------------------------------------------

Status CheckAddedKey(OpenTable& table) {
  for (const ColumnDef* column : table.table().primary_key()) {
    const ColumnBinding* binding = table.BindingOf(*column);
    if (binding == nullptr || binding->untouched) {
      return Status::InvalidInput(std::string(msg::kPrimaryKeyEmpty));
    }
  }
  QUIL_ASSIGN_OR_RETURN(bool taken, KeyTaken(table, 0));
  return taken ? RefuseTakenKey(table) : Status::Ok();
}

Status CheckUpdatedKey(ChangeRun& run, OpenTable& table) {
  const std::string old_key = table.current_key();
  if (old_key.empty()) {
    frame::FatalError(run.session().self(), kFatalNoCurrentKey);
    return Status::Reported();
  }
  // A row that keeps its key keeps it unique: no other row could take it
  // while this one held it. Only a changed key is searched for, and only a
  // changed key has actions to apply.
  if (CursorOf(table).PrimaryKeyValue() == old_key) return Status::Ok();
  QUIL_ASSIGN_OR_RETURN(bool taken, KeyTaken(table, FileOf(table).current_record()));
  if (taken) return RefuseTakenKey(table);
  return ApplyActions(run, table, old_key, /*on_delete=*/false);
}

Status ApplyDeleteActions(ChangeRun& run, OpenTable& table) {
  return ApplyActions(run, table, CursorOf(table).PrimaryKeyValue(), /*on_delete=*/true);
}

}  // namespace quil::query
