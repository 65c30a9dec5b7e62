#include "query/base_cursor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "query/column_values.h"
#include "query/messages.h"
#include "query/open_table.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ColumnType;
using schema::IndexDef;
using schema::TableDef;
using storage::TableStore;

// Fatal error numbers of this file's internal inconsistencies.
constexpr int kFatalIndexNotInTable = 23;
constexpr int kFatalNoCatalog = 123;

// The name without the extension of its last component.
std::string WithoutExtension(std::string name) {
  const auto slash = name.find_last_of("/\\");
  const auto dot = name.find_last_of('.');
  // A dot counts only after the last slash, so "data/orders.dbf" becomes "data/orders", while
  // "data.old/orders" keeps its whole name.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  return name;
}

// The smallest text greater than every text that begins with `key`: its
// last byte raised by one (trailing 0xFF bytes dropped first); empty when
// there is none.
std::string NextPrefix(std::string_view key) {
  std::string next(key);
  // "AB" gives "AC", "A" followed by 0xFF gives "B", and a key of 0xFF bytes alone gives the empty
  // text, as does an empty key. The casts matter because char may be signed, and 0xFF would then
  // compare as -1.
  while (!next.empty() && static_cast<unsigned char>(next.back()) == 0xFF)
    next.pop_back();
  if (!next.empty()) next.back() = static_cast<char>(static_cast<unsigned char>(next.back()) + 1);
  return next;
}

// Decides whether OpenBinaryFile has anything to open. Auto key columns count as well as binary
// ones, since both depend on that file.
bool HasBinaryOrAutoKey(const TableDef& table) {
  for (const auto& column : table.columns()) {
    if (column->type() == ColumnType::kBinary || column->type() == ColumnType::kAutoKey) {
      return true;
    }
  }
  return false;
}

}  // namespace

BaseCursor::~BaseCursor() {
  (void)Close();
}

// ---- The catalog's side ------------------------------------------------------

namespace {

// The catalog of `table`, or the fatal error when the definition lost it.
StatusOr<const schema::CatalogRecord*> CatalogOf(frame::Handle user, const TableDef& table) {
  const auto* catalog = frame::GlobalHandles().Find<schema::CatalogRecord>(table.catalog());
  if (catalog == nullptr) {
    frame::FatalError(user, kFatalNoCatalog);
    return Status::Reported();
  }
  return catalog;
}

}  // namespace

// ---- Shape ---------------------------------------------------------------------

StatusOr<std::unique_ptr<Cursor>> BaseCursor::Clone() const {
  // Copies the definition, the conditions and the key range, but not the open files, the owner or
  // the current row. The clone starts closed and needs its own Open. Conditions are cloned one by
  // one, so the two cursors do not share them.
  auto clone = std::make_unique<BaseCursor>(*table_);
  for (const auto& entry : restriction_)
    clone->restriction_.push_back(entry->Clone());
  clone->restriction_index_ = restriction_index_;
  clone->restriction_key_ = restriction_key_;
  return std::unique_ptr<Cursor>(std::move(clone));
}

std::optional<ColumnLocation> BaseCursor::LocateColumn(const ColumnDef& column) {
  // Columns are matched by address, not by name, so a column of the same name in another table is
  // not found here.
  if (&column.table() != table_) return std::nullopt;
  std::size_t position = 1;
  for (const auto& held : table_->columns()) {
    if (held.get() == &column) return ColumnLocation{this, position};
    // The position is a 1-based offset into the stored row. With columns 10 and 8 wide in front,
    // the third column starts at 1 + 10 + 8 = 19.
    position += StoredWidth(*held);
  }
  return std::nullopt;
}

// Keeps the pointer without owning the index, so the definition must outlive its use here. A null
// index switches the range off, and fetches then run without it.
void BaseCursor::SetRestrictionRange(const IndexDef* index, std::string key) {
  restriction_index_ = index;
  restriction_key_ = std::move(key);
}

std::size_t BaseCursor::StoredWidth(const ColumnDef& column) {
  switch (column.type()) {
    // A date takes 8 places whatever width its column declares. The other types are listed without
    // a default, so a compiler that checks switches can point out a new ColumnType.
    case ColumnType::kDate: return 8;
    case ColumnType::kCharacter:
    case ColumnType::kNumeric:
    case ColumnType::kAutoKey:
    case ColumnType::kMemo:
    case ColumnType::kLogical:
    case ColumnType::kBinary: break;
  }
  return static_cast<std::size_t>(column.width());
}

std::size_t BaseCursor::PrimaryKeyWidth() const {
  std::size_t width = 0;
  for (const ColumnDef* column : table_->primary_key())
    width += StoredWidth(*column);
  return width;
}

int BaseCursor::IndexPosition(const IndexDef& index) const {
  const auto& indexes = table_->indexes();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    // Counted from 1, which leaves 0 free to mean that the index is not one of this table's.
    // OpenIndexes lists the files in the same sequence, so this number also serves as the table
    // file's order number.
    if (indexes[i].get() == &index) return static_cast<int>(i + 1);
  }
  return 0;
}

int BaseCursor::order_position() const {
  if (table_file_ == nullptr) return 0;
  // A closed table and a negative current order are both reported as 0.
  return std::max(table_file_->current_order(), 0);
}

std::string BaseCursor::KeyValueOf(const std::vector<const ColumnDef*>& columns) const {
  std::string value;
  if (table_file_ == nullptr) return value;
  for (const ColumnDef* column : columns)
    value += table_file_->GetRaw(column->FieldName());
  return value;
}

bool BaseCursor::RowKeyBegins(const IndexDef& index, std::string_view key) const {
  const std::string value = KeyValueOf(index.key_columns);
  // "ABC" begins with "AB", "A" does not. An empty key matches every row, so an empty range key
  // covers the whole index.
  return value.size() >= key.size() && std::string_view(value).substr(0, key.size()) == key;
}

// ---- Opening and closing ------------------------------------------------------

Status BaseCursor::Open() {
  if (table_file_ != nullptr) return Status::Ok();
  const frame::Handle user = owner_ != nullptr ? owner_->user() : storage::CurrentUser();
  QUIL_ASSIGN_OR_RETURN(const schema::CatalogRecord* catalog, CatalogOf(user, *table_));
  const auto format = schema::IndexFormat(table_->format()) == schema::kIndexNtx
                          ? storage::IndexFormat::kNtx
                          : storage::IndexFormat::kNdx;
  QUIL_ASSIGN_OR_RETURN(
      std::unique_ptr<TableStore> store,
      TableStore::OpenTable(WithoutExtension(schema::DataFileName(*catalog, *table_)), format));
  table_file_ = std::move(store);
  return Status::Ok();
}

Status BaseCursor::OpenBinaryFile() {
  if (binary_file_ != nullptr || !HasBinaryOrAutoKey(*table_)) return Status::Ok();
  const frame::Handle user = owner_ != nullptr ? owner_->user() : storage::CurrentUser();
  QUIL_ASSIGN_OR_RETURN(const schema::CatalogRecord* catalog, CatalogOf(user, *table_));
  auto file = std::make_unique<storage::BinaryColumnFile>();
  file->Assign(user, schema::DataFileName(*catalog, *table_));
  // The file is opened for each operation; reading its header now makes a
  // missing file fail the open instead of the first auto key or value.
  QUIL_RETURN_IF_ERROR(file->ReadHeader());
  binary_file_ = std::move(file);
  return Status::Ok();
}

Status BaseCursor::OpenIndexes() {
  if (table_file_ == nullptr) return Status::Ok();
  const frame::Handle user = owner_ != nullptr ? owner_->user() : storage::CurrentUser();
  QUIL_ASSIGN_OR_RETURN(const schema::CatalogRecord* catalog, CatalogOf(user, *table_));
  std::string list;
  const auto& indexes = table_->indexes();
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const int number = indexes[i]->number > 0 ? indexes[i]->number : static_cast<int>(i + 1);
    if (i > 0) list += ',';
    list += schema::IndexFileStem(*catalog, *table_, number);
  }
  if (list.empty()) return Status::Ok();
  QUIL_RETURN_IF_ERROR(table_file_->OpenIndexes(list));
  if (const IndexDef* primary = table_->primary_key_index(); primary != nullptr) {
    QUIL_RETURN_IF_ERROR(SetControllingIndex(*primary));
  }
  return Status::Ok();
}

Status BaseCursor::Close() {
  binary_file_.reset();
  restriction_.clear();
  null_row_ = false;
  if (table_file_ == nullptr) return Status::Ok();
  // A table closed during a transaction stays enrolled until it is gone:
  // its header goes to the journal like its rows, and the journal forgets
  // the files as they are destroyed.
  Status closed = table_file_->Close();
  // The file is released even when closing it failed; the status was saved first and still reaches
  // the caller.
  table_file_.reset();
  return closed;
}

Status BaseCursor::SetControllingIndex(const IndexDef& index) {
  const int position = IndexPosition(index);
  if (position == 0) return Status::InvalidInput(std::string(msg::kOrderZero));
  // Needs an open table file. When the index is already in control, nothing is set again.
  if (table_file_->current_order() == position) return Status::Ok();
  // An index without an open file (past the 64th) would silently give the
  // physical order.
  if (table_file_->index(position) == nullptr) {
    return Status::InvalidInput(std::string(msg::kErrorSettingOrder));
  }
  if (!table_file_->SetOrder(position).ok()) {
    return Status::InvalidInput(std::string(msg::kErrorSettingOrder));
  }
  return Status::Ok();
}

Status BaseCursor::SetTransactionMode(bool on) {
  // Joining and leaving happen only on a change of state, so repeated calls with the same mode do
  // nothing, and neither does a call on a closed table.
  if (table_file_ == nullptr || table_file_->in_journal() == on) return Status::Ok();
  if (!on) {
    table_file_->LeaveJournal();
    return Status::Ok();
  }
  const frame::Handle user = owner_ != nullptr ? owner_->user() : storage::CurrentUser();
  frame::Session* session = frame::FindSession(user);
  if (session == nullptr) return Status::Reported();
  return table_file_->JoinJournal(storage::JournalOf(*session));
}

// ---- Fetching ------------------------------------------------------------------

Status BaseCursor::Fetch(const IndexDef* order, FetchMode mode, bool* found) {
  null_row_ = false;
  return FetchFiltered(order, mode, found);
}

Status BaseCursor::FetchOne(FetchMode mode, bool use_range, bool* found) {
  *found = false;
  // Valid only with restriction_index_ set, which FetchFiltered makes sure of when it works out
  // use_range. It has also checked that the table file is open.
  if (use_range) return FetchByKey(mode, restriction_key_, *restriction_index_, found);
  TableStore& file = *table_file_;
  switch (mode) {
    case FetchMode::kFirst:
      QUIL_RETURN_IF_ERROR(file.GoTop());
      *found = !file.at_end();
      break;
    case FetchMode::kLast:
      QUIL_RETURN_IF_ERROR(file.GoBottom());
      *found = !file.at_start();
      break;
    case FetchMode::kNext:
      QUIL_RETURN_IF_ERROR(file.Skip(1));
      *found = !file.at_end();
      break;
    case FetchMode::kPrevious:
      QUIL_RETURN_IF_ERROR(file.Skip(-1));
      *found = !file.at_start();
      break;
  }
  return Status::Ok();
}

Status BaseCursor::FetchFiltered(const IndexDef* order, FetchMode mode, bool* found) {
  *found = false;
  if (table_file_ == nullptr) return Status::Ok();
  // The key range can serve only a fetch in its own index order or one that asks for no order.
  // With any other index the walk covers the whole file, and the conditions below do the
  // selecting.
  const bool use_range =
      restriction_index_ != nullptr && (order == nullptr || order == restriction_index_);
  // The first step uses the requested mode, and later ones continue in its direction. If the first
  // two rows fail, kFirst runs as kFirst, kNext, kNext; kLast continues with kPrevious. Repeating
  // kFirst itself would return to the same row forever.
  const FetchMode onward = mode == FetchMode::kFirst || mode == FetchMode::kNext
                               ? FetchMode::kNext
                               : FetchMode::kPrevious;
  for (FetchMode step = mode;; step = onward) {
    bool reached = false;
    QUIL_RETURN_IF_ERROR(FetchOne(step, use_range, &reached));
    // Nothing there: the table file is at its end or start, or no key of
    // the range is left.
    if (!reached) return Status::Ok();
    bool passes = true;
    // All conditions must hold, and the first that fails ends the test of this row. With no
    // conditions every row reached passes.
    for (const auto& entry : restriction_) {
      StatusOr<bool> test = entry->Test(*this);
      if (!test.ok()) return Status::InvalidInput(std::string(msg::kErrorEvaluatingCondition));
      if (!test.value()) {
        passes = false;
        break;
      }
    }
    if (passes) {
      *found = true;
      return Status::Ok();
    }
  }
}

Status BaseCursor::KeyedMove(FetchMode mode, std::string_view key, const IndexDef& index,
                             bool* found) {
  // Expects FetchByKey to have put `index` in control and set *found to false; several paths below
  // return without writing it. Reaching no row is an Ok status, not an error.
  TableStore& file = *table_file_;
  switch (mode) {
    case FetchMode::kFirst:
      // The index compares a shorter key with the leading part of each
      // entry, so a hit is the first row whose key begins with `key`.
      if (key.empty()) {
        QUIL_RETURN_IF_ERROR(file.GoTop());
        *found = !file.at_end();
        return Status::Ok();
      }
      QUIL_RETURN_IF_ERROR(file.Seek(key));
      if (!file.found()) return Status::Ok();
      if (file.IsVisible()) {
        *found = true;
        return Status::Ok();
      }
      // The hit is a deleted row; the rows after it in key order may still
      // begin with the key.
      QUIL_RETURN_IF_ERROR(file.Skip(1));
      *found = !file.at_end() && RowKeyBegins(index, key);
      return Status::Ok();
    case FetchMode::kLast: {
      // For "AB" this is "AC": the soft seek stops at the first key not below "AC", and one step
      // back gives the last key below it. With only "AA" and "AD" in the index, that step lands on
      // "AA", which RowKeyBegins then refuses.
      const std::string beyond = NextPrefix(key);
      if (beyond.empty()) {
        // No text lies beyond an empty key or one of 0xFF bytes alone, so the last row of the
        // index is the candidate.
        QUIL_RETURN_IF_ERROR(file.GoBottom());
        if (file.at_end() && file.at_start()) return Status::Ok();  // No visible row.
      } else {
        QUIL_RETURN_IF_ERROR(file.SoftSeek(beyond));
        if (file.at_end()) {
          // Every key is smaller: the last row is the candidate. The table
          // file stands on it already unless there is no visible row.
          if (file.at_start()) return Status::Ok();
        } else {
          QUIL_RETURN_IF_ERROR(file.Skip(-1));
          if (file.at_start()) return Status::Ok();
        }
      }
      *found = file.IsVisible() && RowKeyBegins(index, key);
      return Status::Ok();
    }
    case FetchMode::kNext:
      // Keys that share a beginning stand together in the index, so the first row that does not
      // match marks the end of the range. kPrevious relies on the same thing in the other
      // direction.
      QUIL_RETURN_IF_ERROR(file.Skip(1));
      *found = !file.at_end() && RowKeyBegins(index, key);
      return Status::Ok();
    case FetchMode::kPrevious:
      QUIL_RETURN_IF_ERROR(file.Skip(-1));
      *found = !file.at_start() && RowKeyBegins(index, key);
      return Status::Ok();
  }
  return Status::Ok();
}

Status BaseCursor::FetchByKey(FetchMode mode, std::string_view key, const IndexDef& index,
                              bool* found) {
  *found = false;
  const int position = IndexPosition(index);
  // An index of another table is an internal inconsistency, so it raises the fatal error, and does
  // so even when the table is closed.
  if (position == 0) {
    frame::FatalError(owner_ != nullptr ? owner_->user() : storage::CurrentUser(),
                      kFatalIndexNotInTable);
    return Status::Reported();
  }
  if (table_file_ == nullptr) return Status::Ok();
  if (table_file_->index(position) == nullptr) {
    return Status::InvalidInput(std::string(msg::kErrorSettingOrder));
  }
  // The search needs its own index in control, so the caller's order is noted here and set again
  // after a successful move.
  const int remembered = table_file_->current_order();
  const bool switched = remembered != position;
  if (switched) QUIL_RETURN_IF_ERROR(table_file_->SetOrder(position));
  QUIL_RETURN_IF_ERROR(KeyedMove(mode, key, index, found));
  // Runs before the order is set back, while the searched index is still the one in control.
  if (*found && owner_ != nullptr) owner_->RecomputeCurrentKey();
  if (switched) {
    // A negative remembered order is raised to kPhysicalOrder, if that is larger, before it goes
    // back to SetOrder.
    QUIL_RETURN_IF_ERROR(table_file_->SetOrder(std::max(remembered, TableStore::kPhysicalOrder)));
  }
  return Status::Ok();
}

Status BaseCursor::SeekByRef(std::string_view reference, std::size_t* position) {
  null_row_ = false;
  const std::size_t width = PrimaryKeyWidth();
  // Keeps the start inside the text, since substr throws when it begins past the end. A position
  // beyond the reference gives an empty part and so ends as NotFound.
  const std::size_t from = std::min(*position, reference.size());
  const std::string_view part = reference.substr(from, width);
  const IndexDef* primary = table_->primary_key_index();
  bool found = false;
  // An empty part would match every key; it names no row.
  if (primary != nullptr && !part.empty()) {
    QUIL_RETURN_IF_ERROR(FetchByKey(FetchMode::kFirst, part, *primary, &found));
  }
  // `position` moves only after a hit. With key widths 5 and 8, two cursors reading one reference
  // in turn take it from 0 to 5 and then to 13; after a miss it stays where it was.
  if (!found) return Status::NotFound(std::string(msg::kNoRowForReference));
  *position = from + width;
  return Status::Ok();
}

Status BaseCursor::AppendRowRef(std::string& reference) {
  const std::string key = PrimaryKeyValue();
  // 255 bytes are accepted and 256 refused. The check comes before the append, so a refused key
  // leaves the reference unchanged.
  if (key.size() > 255) return Status::InvalidInput(std::string(msg::kKeyTooLong));
  reference += key;
  return Status::Ok();
}

Status BaseCursor::LinkKey(const schema::ForeignKeyDef& link, const IndexDef** index,
                           std::string* key) {
  if (!link.columns.empty() && &link.columns.front()->table() == table_) {
    *key = KeyValueOf(link.columns);
    *index = link.supporting_index;
  } else if (EqualsIgnoreCase(link.referenced_table, table_->name())) {
    *key = PrimaryKeyValue();
    *index = table_->primary_key_index();
  }
  return Status::Ok();
}

// ---- The record buffer and the files -------------------------------------------

void BaseCursor::BlankRecord() {
  if (table_file_ != nullptr) table_file_->BlankRecord();
}

Status BaseCursor::AppendRecord() {
  // On a closed cursor this succeeds without doing anything, and so do WriteRecord, Pack and
  // Reindex. An Ok from them does not prove that a file was touched.
  if (table_file_ == nullptr) return Status::Ok();
  return table_file_->AppendRecord();
}

Status BaseCursor::WriteRecord() {
  if (table_file_ == nullptr) return Status::Ok();
  return table_file_->RewriteCurrent();
}

Status BaseCursor::Pack() {
  if (table_file_ == nullptr) return Status::Ok();
  return storage::Pack(*table_file_);
}

Status BaseCursor::Reindex() {
  if (table_file_ == nullptr) return Status::Ok();
  return storage::Reindex(*table_file_);
}

Status BaseCursor::CreateIndexFile(const IndexDef& index) {
  const int position = IndexPosition(index);
  if (position == 0 || table_file_ == nullptr) return Status::Ok();  // Another table's.
  const frame::Handle user = owner_ != nullptr ? owner_->user() : storage::CurrentUser();
  QUIL_ASSIGN_OR_RETURN(const schema::CatalogRecord* catalog, CatalogOf(user, *table_));
  QUIL_ASSIGN_OR_RETURN(std::string expression, schema::IndexKeyExpression(index));
  const int number = index.number > 0 ? index.number : position;
  QUIL_RETURN_IF_ERROR(
      table_file_->CreateIndex(schema::IndexFileStem(*catalog, *table_, number), expression)
          .status());
  return Status::Ok();
}

Status BaseCursor::LoadRowValues() {
  if (owner_ == nullptr) return Status::Ok();
  for (ColumnBinding& binding : owner_->bindings()) {
    if (binding.source != this) continue;
    if (binding.column->type() == ColumnType::kBinary) {
      binding.value = table_file_->GetRaw(binding.column->FieldName());
      continue;
    }
    QUIL_ASSIGN_OR_RETURN(std::string text, TextOf(binding));
    binding.value = std::move(text);
  }
  return Status::Ok();
}

Status BaseCursor::StoreRowValues() {
  if (owner_ == nullptr || table_file_ == nullptr) return Status::Ok();
  // Blanking first means that a column without a saved value ends up blank and does not keep what
  // the previous record held.
  table_file_->BlankRecord();
  for (ColumnBinding& binding : owner_->bindings()) {
    if (binding.source != this || !binding.value.has_value()) continue;
    // Each value is taken out of its binding before it is stored, so it is used once. If
    // StoreValue fails, that value is gone, and the bindings after it still hold theirs.
    const std::string value = std::move(*binding.value);
    binding.value.reset();
    QUIL_RETURN_IF_ERROR(StoreValue(binding, value));
  }
  return Status::Ok();
}

}  // namespace quil::query
