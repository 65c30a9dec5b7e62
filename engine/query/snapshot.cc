// Snapshot tables, import-from and copying a row; DB_CREATEDERIVEDTABLE's
// work. All of them use the temporary derived table "@@@QX@@5", dropped on
// every path after it was made.
#include <string>
#include <utility>
#include <vector>

#include "platform/api/file.h"
#include "platform/api/memory.h"
#include "query/api_frame.h"
#include "query/base_cursor.h"
#include "query/column_values.h"
#include "query/derived_cursors.h"
#include "query/messages.h"
#include "query/navigation.h"
#include "query/row_changes.h"
#include "schema/schema.h"

namespace quil::query {
namespace {

using schema::ColumnDef;
using schema::ColumnType;
using schema::TableDef;

// Longest parts of the table name that go into the data file and index names: "Customers" gives
// "Customer.DBF" and "Custo".
constexpr std::size_t kMaxDataFileStem = 8;
constexpr std::size_t kMaxIndexStem = 5;
// Free memory asked for before a key list is built: 51 bytes for each key column plus 50, so 203
// bytes for three columns.
constexpr std::size_t kPrimaryKeyNameRoom = 51;
constexpr std::size_t kPrimaryKeyRoom = 50;
// CopyRow's demand on free memory beyond the record itself: 51 bytes for each target column plus
// 100.
constexpr std::size_t kCopyColumnRoom = 51;
constexpr std::size_t kCopyRoom = 100;
constexpr std::int16_t kRowNumberWidth = 5;
constexpr std::string_view kDateStringPicture = "YYYYMMDD";

// Replaces the extension, or adds one if there is none. A dot counts only after the last slash:
// "C:\my.dir\ORDERS" with ".dbb" becomes "C:\my.dir\ORDERS.dbb", and the directory name keeps its
// dot.
std::string WithExtension(std::string_view name, std::string_view extension) {
  std::string out(name);
  const auto slash = out.find_last_of("/\\");
  const auto dot = out.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) out.erase(dot);
  return out + std::string(extension);
}

// The session's default date picture set to "YYYYMMDD" for a scope.
class DateStringPicture {
 public:
  // The old picture is copied in the initializer list, before the body overwrites it. The
  // destructor puts it back on every way out of the scope, and copying is barred because a copy
  // would restore it a second time.
  explicit DateStringPicture(frame::Session& session)
      : session_(session), saved_(session.default_date_format()) {
    session_.set_default_date_format(std::string(kDateStringPicture));
  }
  ~DateStringPicture() { session_.set_default_date_format(saved_); }
  DateStringPicture(const DateStringPicture&) = delete;
  DateStringPicture& operator=(const DateStringPicture&) = delete;

 private:
  frame::Session& session_;
  std::string saved_;
};

// A name the catalog does not hold is no error, so cleanup paths can call this without checking
// first.
void DropTableNamedIn(schema::CatalogRecord& catalog, std::string_view name) {
  if (TableDef* table = catalog.FindTable(name); table != nullptr) catalog.DropTable(table->self());
}

// Defines the base table's columns, key and flag from the visible columns
// of `source`.
Status DefineSnapshotColumns(TableDef& snapshot, TableDef& source) {
  // Without a table object there is nothing that hides columns, and all of them count as visible.
  const auto* object = dynamic_cast<const TableObject*>(source.table_object());
  std::uint32_t position = 0;
  for (const auto& column : source.columns()) {
    if (object != nullptr && !object->IsVisible(*column)) continue;
    // An AutoKey column becomes a plain Numeric one without a default, so that the source's
    // numbers can be stored as they are. CopyRow skips AutoKey targets and would lose them
    // otherwise.
    const ColumnType type =
        column->type() == ColumnType::kAutoKey ? ColumnType::kNumeric : column->type();
    const std::string default_text =
        column->type() == ColumnType::kAutoKey ? std::string() : column->default_text();
    // The position rises only for columns that are taken, so hidden ones leave no gap in the
    // numbering.
    QUIL_RETURN_IF_ERROR(schema::AddColumn(snapshot, column->name(), static_cast<int>(type),
                                           column->width(), column->decimals(), default_text,
                                           ++position));
  }
  // EraseSnapshotTable deletes files only for tables that carry this flag.
  snapshot.set_snapshot(true);

  // The source's key is taken whole or not at all. One hidden or absent key column is enough to
  // give it up, since the remaining columns need not be unique.
  bool takes_key = !source.primary_key().empty();
  std::vector<std::string> names;
  for (const ColumnDef* key : source.primary_key()) {
    const bool visible = object == nullptr || object->IsVisible(*key);
    if (!visible || snapshot.FindColumnNamed(key->name()) == nullptr) takes_key = false;
    names.push_back(key->name());
  }
  if (takes_key) {
    if (GetFreeSpace(0) < names.size() * kPrimaryKeyNameRoom + kPrimaryKeyRoom) {
      return Status::OutOfMemory(std::string(msg::kOutOfMemory));
    }
    // Key columns A and B give the list "A + B", in the order of the source's key.
    std::string list;
    for (const std::string& name : names) {
      if (!list.empty()) list += " + ";
      list += name;
    }
    return schema::SetPrimaryKey(snapshot, list);
  }
  // Without a usable source key, an AutoKey column placed after the copied ones becomes the key:
  // with three visible columns it gets position 4.
  QUIL_RETURN_IF_ERROR(schema::AddColumn(snapshot, msg::kRowNumberColumn,
                                         static_cast<int>(ColumnType::kAutoKey), kRowNumberWidth, 0,
                                         "", ++position));
  return schema::SetPrimaryKey(snapshot, msg::kRowNumberColumn);
}

// Opens a table handle on a derived table as DB_OPENTABLE would (a derived
// table has no files of its own to make).
StatusOr<frame::Handle> OpenDerived(frame::Session& session, TableDef& table) {
  QUIL_ASSIGN_OR_RETURN(frame::Handle handle, NewTableHandle(session, table));
  auto* open = frame::GlobalHandles().Find<OpenTable>(handle);
  // Indexes come first, then transaction mode if the session is in a transaction. The handle joins
  // the session's open tables only when both succeeded; until then a failure closes it here, so
  // the caller has nothing to release.
  Status ready = open->OpenIndexes();
  if (ready.ok() && session.in_transaction()) ready = open->SetTransactionMode(true);
  if (!ready.ok()) {
    (void)CloseTableHandle(session, handle);
    return ready;
  }
  session.open_tables().Append(handle);
  return handle;
}

// Stops at the first row that fails. Rows already appended are not taken back here, so undoing
// them is up to the caller's transaction.
Status CopyAllRows(frame::Session& session, OpenTable& target, OpenTable& source) {
  bool found = false;
  QUIL_RETURN_IF_ERROR(MoveTo(source, FetchMode::kFirst, &found));
  while (found) {
    frame::TickBusy(session.self());
    QUIL_RETURN_IF_ERROR(CopyRow(session, target, source));
    QUIL_RETURN_IF_ERROR(MoveTo(source, FetchMode::kNext, &found));
  }
  return Status::Ok();
}

// The catalog `session` has loaded under `name` (letter case ignored), or
// nullptr.
schema::CatalogRecord* LoadedCatalogNamed(frame::Session& session, std::string_view name) {
  for (frame::Handle handle : session.loaded_catalogs().entries()) {
    auto* catalog = frame::GlobalHandles().Find<schema::CatalogRecord>(handle);
    // A handle that no longer leads to a catalog is passed over, and the first catalog with a
    // matching name wins.
    if (catalog != nullptr && EqualsIgnoreCase(catalog->name(), name)) return catalog;
  }
  return nullptr;
}

}  // namespace

Status CreateDerivedTable(frame::Session& session, std::string_view catalog_name,
                          std::string_view table_name, std::string_view expression) {
  schema::CatalogRecord* catalog = LoadedCatalogNamed(session, catalog_name);
  if (catalog == nullptr) {
    return Status::InvalidInput(Fill(msg::kCatalogNotOpenForDerived, "name", catalog_name));
  }
  // Only the status is passed on; ImportFrom looks the new table up by name afterwards.
  QUIL_RETURN_IF_ERROR(schema::AddDerivedTable(*catalog, table_name, expression).status());
  return Status::Ok();
}

// Defines the snapshot table in the catalog and copies no rows. The arguments are checked before
// the catalog is touched. The expression then becomes a temporary derived table, which both proves
// it valid and supplies the columns and key for the base table.
Status CreateSnapshotTable(frame::Session& session, std::string_view catalog_name,
                           std::string_view table_name, std::string_view expression,
                           std::uint16_t format) {
  if (catalog_name.empty()) return Status::InvalidInput(std::string(msg::kSnapshotCatalogMissing));
  if (table_name.empty()) return Status::InvalidInput(std::string(msg::kSnapshotTableMissing));
  if (expression.empty()) {
    return Status::InvalidInput(std::string(msg::kSnapshotExpressionMissing));
  }
  const int data_format = schema::DataFormat(format);
  if (data_format != schema::kFormatDbase3 && data_format != schema::kFormatDbase4) {
    return Status::InvalidInput(std::string(msg::kSnapshotFormat));
  }
  schema::CatalogRecord* catalog = LoadedCatalogNamed(session, catalog_name);
  if (catalog == nullptr) {
    return Status::InvalidInput(Fill(msg::kCatalogNotLoaded, "name", catalog_name));
  }
  StatusOr<TableDef*> work = schema::AddDerivedTable(*catalog, msg::kSnapshotWorkTable, expression);
  if (!work.ok())
    return frame::Chain(session, work.status(),
                        Status::InvalidInput(std::string(msg::kSnapshotInvalidExpression)));

  const std::string file = std::string(table_name.substr(0, kMaxDataFileStem)) + ".DBF";
  const std::string index = std::string(table_name.substr(0, kMaxIndexStem));
  StatusOr<TableDef*> snapshot =
      schema::AddBaseTable(*catalog, table_name, file, index, format, std::nullopt);
  if (!snapshot.ok()) {
    // From here on the work table exists, so each way out has to drop it, or its name would stay
    // in the catalog.
    DropTableNamedIn(*catalog, msg::kSnapshotWorkTable);
    return frame::Chain(session, snapshot.status(), frame::ErrorIn("DB_CreateSnapshotTable"));
  }
  if (Status defined = DefineSnapshotColumns(*snapshot.value(), *work.value()); !defined.ok()) {
    DropTableNamedIn(*catalog, msg::kSnapshotWorkTable);
    // A table with only part of its columns or without its key must not remain, so the snapshot
    // goes as well as the work table.
    catalog->DropTable(snapshot.value()->self());
    return frame::Chain(session, defined, frame::ErrorIn("DB_CreateSnapshotTable"));
  }
  DropTableNamedIn(*catalog, msg::kSnapshotWorkTable);
  // Comes after the columns and the key are defined, so that the key's index is there to be
  // numbered.
  snapshot.value()->NumberIndexes();
  return Status::Ok();
}

Status CopyRow(frame::Session& session, OpenTable& target, OpenTable& source) {
  // Hidden target columns count here too. With two columns stored in 10 and 8 bytes the demand is
  // 19 + 2 * 51 + 100 = 221 bytes.
  std::size_t record_width = 1;
  for (const ColumnBinding& binding : target.bindings())
    record_width += BaseCursor::StoredWidth(*binding.column);
  if (GetFreeSpace(0) < record_width + kCopyColumnRoom * target.bindings().size() + kCopyRoom) {
    return Status::OutOfMemory(std::string(msg::kOutOfMemory));
  }
  std::vector<ColumnValue> values;
  for (ColumnBinding& column : target.bindings()) {
    if (!column.visible) continue;
    const ColumnType type = column.column->type();
    // AutoKey targets must be left out, because AddRowFromValues refuses a value for them; the add
    // supplies the number itself.
    if (type == ColumnType::kAutoKey || type == ColumnType::kBinary) continue;
    ColumnBinding* from = nullptr;
    for (ColumnBinding& candidate : source.bindings()) {
      // Columns are matched by name alone, not by position or type, and the first visible match is
      // used. Target columns without a partner are not passed on, so the add treats them as not
      // given.
      if (candidate.visible && EqualsIgnoreCase(candidate.column->name(), column.column->name())) {
        from = &candidate;
        break;
      }
    }
    if (from == nullptr || from->column->type() == ColumnType::kBinary) continue;
    QUIL_ASSIGN_OR_RETURN(std::string text, TextOf(*from));
    values.push_back(ColumnValue{&column, WithoutTrailingSpaces(std::move(text))});
  }
  // Must live through the add, which reads Date texts in the session's default picture: "20240131"
  // is then 31 January 2024 whatever picture the session had before.
  DateStringPicture dates(session);
  Status added = AddRowFromValues(session, target, values);
  if (!added.ok())
    return frame::Chain(session, added, Status::InvalidInput(std::string(msg::kErrorAddingRow)));
  return Status::Ok();
}

Status ImportFrom(frame::Session& session, OpenTable& target, std::string_view catalog_name,
                  std::string_view expression) {
  if (catalog_name.empty()) return Status::InvalidInput(std::string(msg::kImportCatalogMissing));
  if (expression.empty()) return Status::InvalidInput(std::string(msg::kImportExpressionMissing));
  schema::CatalogRecord* catalog = LoadedCatalogNamed(session, catalog_name);
  // A catalog that is not loaded takes the same path as a bad expression, so both end in the same
  // closing message. Past the check below, `catalog` is therefore not null.
  Status created =
      catalog == nullptr
          ? Status::InvalidInput(Fill(msg::kCatalogNotOpenForDerived, "name", catalog_name))
          : CreateDerivedTable(session, catalog_name, msg::kSnapshotWorkTable, expression);
  if (!created.ok())
    return frame::Chain(session, created,
                        Status::InvalidInput(std::string(msg::kImportInvalidExpression)));
  TableDef* work = catalog->FindTable(msg::kSnapshotWorkTable);

  const frame::Handle user = session.self();
  // If the caller already shows a busy display, only its text changes and it is left running; the
  // display is ended below only if it was begun here.
  const bool started_busy = !frame::BusyShown(user);
  // Copied into a string because c_str() guarantees the terminating zero that a string view does
  // not.
  const std::string busy_text(msg::kImportingRows);
  if (started_busy) {
    frame::BeginBusy(user, busy_text.c_str());
  } else {
    frame::ChangeBusyText(user, busy_text.c_str());
  }
  StatusOr<frame::Handle> opened = OpenDerived(session, *work);
  // Holds the failure of the open or the result of the copy, so that the cleanup below runs either
  // way before any error is returned.
  Status copied = opened.status();
  if (opened.ok()) {
    auto* source = frame::GlobalHandles().Find<OpenTable>(opened.value());
    copied = CopyAllRows(session, target, *source);
    (void)CloseTableHandle(session, opened.value());
  }
  // The handle on the work table is closed by now; dropping the definition first would leave an
  // open table without it.
  DropTableNamedIn(*catalog, msg::kSnapshotWorkTable);
  if (started_busy) frame::EndBusy(user);
  if (!copied.ok()) return frame::Chain(session, copied, frame::ErrorIn("DB_ImportFrom"));
  return Status::Ok();
}

// Deletes a snapshot's files but leaves its definition in the catalog. Created catalogs are
// searched before loaded ones, and the first table with the name is taken.
Status EraseSnapshotTable(frame::Session& session, std::string_view table_name) {
  schema::CatalogRecord* owner = nullptr;
  TableDef* table = nullptr;
  for (frame::HandleList* list : {&session.created_catalogs(), &session.loaded_catalogs()}) {
    for (frame::Handle handle : list->entries()) {
      auto* catalog = frame::GlobalHandles().Find<schema::CatalogRecord>(handle);
      if (catalog == nullptr) continue;
      if (TableDef* found = catalog->FindTable(table_name); found != nullptr) {
        owner = catalog;
        table = found;
        break;
      }
    }
    // The inner break leaves only one list's loop; without this test the loaded catalogs could
    // replace a table found among the created ones.
    if (table != nullptr) break;
  }
  if (table == nullptr) return Status::InvalidInput(std::string(msg::kEraseSnapshotMissing));
  // Closed before the files are deleted, so that this session does not hold them open. This
  // happens even when the table turns out not to be a snapshot.
  if (const frame::Handle open = TableHandleOf(session.self(), *table); open != frame::kNoHandle) {
    (void)CloseTableHandle(session, open);
  }
  // For an ordinary table the call succeeds without deleting anything.
  if (!table->snapshot()) return Status::Ok();
  // Errors are ignored: a file that is not there is as erased as one that
  // was deleted. The memo file stays.
  const std::string data_file = schema::DataFileName(*owner, *table);
  (void)FileDelete(data_file);
  (void)FileDelete(WithExtension(data_file, ".dbb"));
  for (std::size_t i = 0; i < table->indexes().size(); ++i) {
    // An index that has no number yet goes by its place in the list, counted from 1: the second
    // one with number 0 is taken as 2.
    const int number =
        table->indexes()[i]->number > 0 ? table->indexes()[i]->number : static_cast<int>(i + 1);
    (void)FileDelete(schema::IndexFileName(*owner, *table, number));
  }
  return Status::Ok();
}

}  // namespace quil::query
