// OpenTable: the table handle record -- what a program's table handle (from
// DB_OPENTABLE) stands for. It owns one cursor tree (a clone of the
// prototype cursor its table definition keeps), one column binding per
// column of the definition, the order index chosen by DB_SETORDER, the state
// of conditional navigation and the primary-key value of the row the cursor
// stands on.
//
// Life of a record, as DB_OPENTABLE and DB_CLOSETABLE drive it:
//
//   StatusOr<frame::Handle> handle = NewTableHandle(session, table);  // Init
//   ... build the table's missing index files ...
//   QUIL_RETURN_IF_ERROR(open->OpenIndexes());
//   if (session.in_transaction()) QUIL_RETURN_IF_ERROR(open->SetTransactionMode(true));
//   session.open_tables().Append(handle);
//   ...
//   CloseTableHandle(session, handle);  // Close, out of the list, freed.
//
// The record lives in the handle space with kind kTable. It is "open" while
// it carries the signature words 0x67A2, 0x0A72: Init sets them, Close
// clears them, so a stale or closed handle fails the table-handle check
// (CheckTable) instead of reaching a closed cursor. A handle belongs to the
// session that opened it, as the record once lived in the memory of the
// program that opened it: another session's handle fails the check too.
//
// Storage objects report to the session current when they are made, so
// Init, OpenIndexes and every operation that opens files run for the
// record's own user (they set it themselves for their duration).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "platform/api/types.h"
#include "query/cursor.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::query {

// One column of an open table, in the definition's column order.
struct ColumnBinding {
  const schema::ColumnDef* column = nullptr;
  // The base cursor of the tree whose table holds the column.
  BaseCursor* source = nullptr;
  HWND edit_window{};  // The edit control bound by DB_EDITATTACH; none by default.
  // False for columns a PROJECT of a derived table removed: they are read
  // and written internally but not seen by name or position.
  bool visible = true;
  // True after a buffer clear and while the column holds no value of the
  // caller's; filling defaults before an add gives such columns their
  // default value.
  bool untouched = true;
  // A buffered value (LoadRowValues / StoreRowValues): text, or the stored
  // bytes for Binary columns.
  std::optional<std::string> value;
  // The column's place in the record of the source's table file, found on
  // first use (column_values.h, FieldOf) and kept while that file is open;
  // nullptr when the file has no such column.
  const storage::ColumnDescriptor* field = nullptr;
  const storage::TableStore* field_file = nullptr;
};

// The run-time table object a table definition keeps in its TablePart slot:
// the prototype cursor that every table handle on the table clones.
class TableObject : public schema::TablePart {
 public:
  explicit TableObject(std::unique_ptr<Cursor> prototype) : prototype_(std::move(prototype)) {}
  Cursor& prototype() { return *prototype_; }
  const Cursor& prototype() const { return *prototype_; }

  // Whether a column of the definition is visible through table handles:
  // every column of a base table is; derived tables say otherwise for the
  // columns a PROJECT removed.
  virtual bool IsVisible(const schema::ColumnDef& /*column*/) const { return true; }
  // The base table whose cursor holds a column of the definition: the
  // column's own table for a base table.
  virtual const schema::TableDef& SourceTable(const schema::ColumnDef& column) const {
    return column.table();
  }

 private:
  std::unique_ptr<Cursor> prototype_;
};

// The prototype cursor of `table`. A base table's is made on first use (a
// BaseCursor with no restriction); a derived table's is installed with its
// definition (SetTableObject), and fatal error 121 is added when it is
// missing.
StatusOr<Cursor*> PrototypeOf(frame::Handle user, schema::TableDef& table);
// Installs `object` as the table object of `table`, replacing any.
void SetTableObject(schema::TableDef& table, std::unique_ptr<TableObject> object);

class OpenTable : public frame::HandleRecord {
 public:
  static constexpr frame::HandleKind kKind = frame::HandleKind::kTable;
  static constexpr std::array<std::uint16_t, 2> kSignature = {0x67A2, 0x0A72};
  static constexpr std::uint16_t kBindingsGrowthStep = 50;
  static constexpr std::uint16_t kAuxiliaryGrowthStep = 10;
  static constexpr std::uint16_t kConditionGrowthStep = 10;
  // Room of the where-key and current-key buffers, terminator included.
  static constexpr std::size_t kKeyBufferSize = 256;

  OpenTable() = default;  // Zero-filled: no signature, not open.
  ~OpenTable() override;  // Closes first when still open.
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;

  // The open steps on `table` for `user`: signature, definition, empty
  // key buffers, a clone of the prototype cursor owned by this record, Open,
  // OpenBinaryFile, then one binding per column of the definition (visible
  // flag, untouched, source cursor by FindCursorForTable; a column whose
  // table is not in the tree is fatal error 122). The indexes are not opened
  // yet (OpenIndexes). On failure the record is closed again and the
  // failure returned (kReported when storage already told the session).
  // REQUIRES: the record is in the handle space and not open.
  Status Init(frame::Handle user, schema::TableDef& table);

  // OpenIndexes on the cursor tree: every index file of every base table,
  // the primary-key index controlling.
  Status OpenIndexes();
  // Makes the table files join (on) or leave (off) the user's transaction.
  Status SetTransactionMode(bool on);

  // Frees the value buffers and bindings, the condition and the auxiliary
  // files, closes and frees the cursor tree, empties the key buffers and
  // clears the signature. Nothing when not open. A failure to close the
  // table files (a header that could not be written) is returned after
  // everything was released.
  Status Close();

  bool is_open() const { return signature_ == kSignature; }
  frame::Handle user() const { return user_; }
  schema::TableDef& table() const { return *table_; }
  frame::Handle table_handle() const { return table_->self(); }
  Cursor& cursor() const { return *cursor_; }

  // ---- Column bindings ------------------------------------------------------

  std::vector<ColumnBinding>& bindings() { return bindings_; }
  const std::vector<ColumnBinding>& bindings() const { return bindings_; }
  std::size_t visible_count() const;
  // The visible binding at 1-based `position`, or nullptr outside
  // 1..visible_count().
  ColumnBinding* VisibleAt(std::size_t position);
  // The visible binding named `name`: a name with "." is compared with the
  // qualified names ("{table}.{column}") and the first match taken; a plain
  // name must match once (two or more matches fail with the ambiguity
  // message). Letter case is ignored. nullptr when none matches.
  StatusOr<ColumnBinding*> FindBinding(std::string_view name);
  // The binding of `column`, or nullptr.
  ColumnBinding* BindingOf(const schema::ColumnDef& column);

  // ---- Order and conditional navigation -------------------------------------

  // The index DB_SETORDER chose; nullptr: none (the controlling index in
  // force is walked).
  const schema::IndexDef* order_index() const { return order_index_; }
  void set_order_index(const schema::IndexDef* index) { order_index_ = index; }
  // The index that serves the current WHERE condition, nullptr for a scan,
  // and the key searched in it (at most 255 characters).
  const schema::IndexDef* where_index() const { return where_index_; }
  void set_where_index(const schema::IndexDef* index) { where_index_ = index; }
  const std::string& where_key() const { return where_key_; }
  void set_where_key(std::string key);
  // The compiled condition of the last first/last WHERE fetch; empty: none.
  std::unique_ptr<Restriction>& condition() { return condition_; }

  // ---- The current row -------------------------------------------------------

  // The primary-key value of the row the cursor stands on (empty for derived
  // tables and before the first row).
  const std::string& current_key() const { return current_key_; }
  // Builds it again from the primary cursor's current row (base tables;
  // emptied for derived ones).
  void RecomputeCurrentKey();
  // Whether a fetch or DB_GETROWBYREF has reached a row since the table was
  // opened. Reads of column values need one (RequireRow).
  bool positioned() const { return positioned_; }
  void set_positioned() { positioned_ = true; }
  // The cursor-on-a-row test of the calls that read or change the current
  // row. Fails, when no row was ever reached, with "Error in "{call}".
  // Before {lead_in}, you must move the table cursor to point to a
  // particular row (e.g. by calling one of the "DB_Get..." routines)."; the
  // lead-in is the call's, e.g. "retrieving data from a table row".
  Status RequireRow(std::string_view call, std::string_view lead_in) const;

  // Files closed with the record (none of the query layer's own adds any).
  std::vector<std::unique_ptr<storage::BlockFile>>& auxiliary_files() { return auxiliary_; }

 private:
  // FindBinding's search of the bindings.
  StatusOr<ColumnBinding*> SearchBinding(std::string_view name);

  std::array<std::uint16_t, 2> signature_{};
  frame::Handle user_ = frame::kNoHandle;
  schema::TableDef* table_ = nullptr;
  std::unique_ptr<Cursor> cursor_;
  std::vector<ColumnBinding> bindings_;
  std::vector<std::unique_ptr<storage::BlockFile>> auxiliary_;
  std::unique_ptr<Restriction> condition_;
  const schema::IndexDef* order_index_ = nullptr;
  const schema::IndexDef* where_index_ = nullptr;
  std::string where_key_;
  std::string current_key_;
  bool positioned_ = false;
  // The last names FindBinding found, as given: a program reads the same
  // few columns of every row by name.
  struct FoundName {
    std::string name;
    ColumnBinding* binding = nullptr;
  };
  std::array<FoundName, 4> found_names_;
  std::size_t next_found_name_ = 0;
};

// The table-handle check: the open record behind `table` that `user` opened,
// or the failure "Error in "{function}" - invalid table handle or table is
// not open.".
StatusOr<OpenTable*> CheckTable(frame::Handle user, frame::Handle table, std::string_view function);

// Allocates a record in the handle space and runs Init on it; the handle,
// or the failure with nothing left behind. The caller then opens the
// indexes and lists the handle (see the top of this file).
StatusOr<frame::Handle> NewTableHandle(frame::Session& session, schema::TableDef& table);
// Closes the record behind `table`, removes it from the session's open
// tables and frees it, returning Close's outcome. Nothing for a handle that
// is no table record.
Status CloseTableHandle(frame::Session& session, frame::Handle table);
// The open table handle `user` holds on `table`, or kNoHandle.
frame::Handle TableHandleOf(frame::Handle user, const schema::TableDef& table);

}  // namespace quil::query
