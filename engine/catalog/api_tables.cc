// The table exports: opening, closing and dropping tables, the table kind,
// the metadata of open tables, and the unchecked DB_QX family on table
// definitions that the report writer and the table viewer use.
#include <cstdint>
#include <string>

#include "catalog/catalog.h"
#include "catalog/messages.h"
#include "catalog/registry.h"
#include "frame/frame.h"
#include "include/quilbase.h"
#include "query/query.h"
#include "schema/schema.h"
#include "storage/storage.h"

namespace quil::catalog {
namespace {

using schema::ColumnDef;
using schema::TableDef;

// The name exports take no buffer size, so these two constants are a contract with the callers: a
// buffer for a plain name must have kNameRoom bytes, one for a qualified name kQualifiedRoom.
// Raising either would let CopyOut write past buffers that callers have already sized.
constexpr std::size_t kNameRoom = schema::kNameSize;
constexpr std::size_t kQualifiedRoom = 2 * schema::kNameSize;

Status OutOfRange(std::string_view function) {
  return Status::InvalidInput(Fill(msg::kColumnOutOfRange, "function", function));
}

// The column at 1-based `position` of the definition's position list.
const ColumnDef* AtPosition(const TableDef& table, std::int16_t position) {
  // The test for less than 1 comes first, so a negative position is never cast to a huge unsigned
  // number. With three columns, positions 1 to 3 give entries 0 to 2, while 0 and 4 give null.
  if (position < 1 || static_cast<std::size_t>(position) > table.positions().size()) return nullptr;
  return table.positions()[static_cast<std::size_t>(position) - 1];
}

// A visible column's name (or qualified name) into `out`.
std::int16_t VisibleName(std::string_view function, frame::Handle user, frame::Handle table,
                         std::int16_t position, char* out, bool qualified) {
  // Positions here count the visible columns of the open table, the ones DB_NUMCOLUMNS counts, and
  // not the definition's position list that PositionProperty uses. Where columns are hidden, the
  // same number can mean different columns in the two.
  return frame::EngineCall(function, user, [&](frame::Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* open, query::CheckTable(user, table, function));
    // A position below 1 becomes null before the cast to an unsigned type, and so ends in the same
    // refusal as one past the last visible column.
    const query::ColumnBinding* binding =
        position < 1 ? nullptr : open->VisibleAt(static_cast<std::size_t>(position));
    if (binding == nullptr) return OutOfRange(function);
    const ColumnDef& column = *binding->column;
    CopyOut(qualified ? column.QualifiedName() : column.name(), out,
            qualified ? kQualifiedRoom : kNameRoom);
    return Status::Ok();
  });
}

// A property of the column at a position of the definition's list.
template <typename Property>
std::int16_t PositionProperty(std::string_view function, frame::Handle user, frame::Handle table,
                              std::int16_t position, std::int16_t* out, Property property) {
  // `property` runs only on a column that was found, and `out` is written only then: after a
  // failure it holds what the caller had in it. A null `out` is allowed, and the handle and
  // position are still checked.
  return frame::EngineCall(function, user, [&](frame::Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* open, query::CheckTable(user, table, function));
    const ColumnDef* column = AtPosition(open->table(), position);
    if (column == nullptr) return OutOfRange(function);
    if (out != nullptr) *out = property(*column);
    return Status::Ok();
  });
}

// Checks the user and the table handle and does nothing more. DB_OPENPHYSICALFILES and
// DB_CLOSEPHYSICALFILES both end here, so neither opens or closes a file; they succeed for a valid
// handle and fail for a bad one.
std::int16_t CheckOnly(std::string_view function, frame::Handle user, frame::Handle table) {
  return frame::EngineCall(function, user, [&](frame::Session&) -> Status {
    StatusOr<query::OpenTable*> open = query::CheckTable(user, table, function);
    return open.ok() ? Status::Ok() : open.status();
  });
}

// The unchecked family: a table definition or nothing, never a failure.
const TableDef* DefinitionOf(frame::Handle table) {
  return frame::GlobalHandles().Find<TableDef>(table);
}

}  // namespace
}  // namespace quil::catalog

using quil::Status;
using quil::StatusOr;
using quil::TextIn;
using quil::frame::Chain;
using quil::frame::EngineCall;
using quil::frame::ErrorIn;
using quil::frame::Session;
using quil::frame::UncheckedCall;
namespace frame = quil::frame;
namespace schema = quil::schema;
namespace catalog = quil::catalog;
namespace query = quil::query;

QUIL_EXPORT QXTABLE DB_OPENTABLE(QXUSER user, const char* table_name) {
  return EngineCall("DB_OpenTable", user, [&](Session& session) -> StatusOr<QXTABLE> {
    const std::string_view name = TextIn(table_name);
    // Looked up first so that a name absent from the open catalogs gets its own message, without
    // the "Error in" entry that a failure of OpenTableNamed is chained to below.
    if (catalog::FindTableIn(catalog::CatalogScope::kOpen, name) == nullptr) {
      return Status::NotFound(quil::Fill(catalog::msg::kTableNotInOpenCatalogs, "table", name));
    }
    quil::storage::CallScope scope(user);
    StatusOr<frame::Handle> opened = catalog::OpenTableNamed(session, name);
    if (!opened.ok()) return Chain(session, opened.status(), ErrorIn("DB_OpenTable"));
    // The table is already open at this point, but the caller is about to get an error instead of
    // the handle and could never close it. It is closed here so that the handle does not leak.
    if (Status written = scope.Finish(); !written.ok()) {
      (void)query::CloseTableHandle(session, opened.value());
      return written;
    }
    return opened.value();
  });
}

QUIL_EXPORT int16_t DB_CLOSETABLE(QXUSER user, QXTABLE table) {
  return EngineCall("DB_CloseTable", user, [&](Session& session) -> Status {
    // Only the status matters here, as the close works on the handle and not on the OpenTable
    // pointer. A bad handle is refused before any closing starts.
    QUIL_RETURN_IF_ERROR(query::CheckTable(user, table, "DB_CloseTable").status());
    // Begun before the handle is closed so that the storage work of closing belongs to this scope.
    // The result of the close itself is dropped; the call reports what Finish returns.
    quil::storage::CallScope scope(user);
    (void)query::CloseTableHandle(session, table);
    return scope.Finish();
  });
}

QUIL_EXPORT int16_t DB_DROPTABLE(QXUSER user, const char* table_name) {
  return EngineCall("DB_DropTable", user, [&](Session& session) -> Status {
    quil::storage::CallScope scope(user);
    const Status dropped = catalog::DropTableNamed(session, TextIn(table_name));
    // Finish is reached only after a successful drop. On failure the status code decides whether
    // the "Error in" entry is chained or the status goes back unchanged.
    if (!dropped.ok()) {
      if (dropped.code() == quil::StatusCode::kReported) return dropped;  // "Error in" alone.
      return Chain(session, dropped, ErrorIn("DB_DropTable"));
    }
    return scope.Finish();
  });
}

QUIL_EXPORT int16_t DB_OPENPHYSICALFILES(QXUSER user, QXTABLE table) {
  return catalog::CheckOnly("DB_OpenPhysicalFiles", user, table);
}

QUIL_EXPORT int16_t DB_CLOSEPHYSICALFILES(QXUSER user, QXTABLE table) {
  return catalog::CheckOnly("DB_ClosePhysicalFiles", user, table);
}

QUIL_EXPORT int16_t DB_TABLETYPE(QXUSER user, const char* table_name, int16_t* kind) {
  return EngineCall("DB_TableType", user, [&](Session&) -> Status {
    // Cleared before the lookup, so 0 is what the caller finds when the table is unknown.
    if (kind != nullptr) *kind = 0;
    // A table of a catalog that is loaded but not open is found too, which DB_OPENTABLE would
    // refuse. Asking for the kind needs no open table.
    const schema::TableDef* table = catalog::FindTableOpenThenLoaded(TextIn(table_name));
    if (table == nullptr) {
      return Status::NotFound(
          quil::Fill(catalog::msg::kTableNotLoaded, "table", TextIn(table_name)));
    }
    if (kind != nullptr) *kind = static_cast<int16_t>(table->kind());
    return Status::Ok();
  });
}

// Forwards to the whole export, so the user is checked once and errors name DB_TableType. The
// other exports ending in _C do the same with their counterparts.
QUIL_EXPORT int16_t DB_TABLETYPE_C(QXUSER user, const char* table_name, int16_t* kind) {
  return DB_TABLETYPE(user, table_name, kind);
}

// The count is the return value itself, with no output parameter. It covers visible columns, so 1
// to this number is the range for DB_COLUMNNAME and DB_QUALIFIEDCOLUMNNAME.
QUIL_EXPORT int16_t DB_NUMCOLUMNS(QXUSER user, QXTABLE table) {
  return EngineCall("DB_NumColumns", user, [&](Session&) -> StatusOr<int16_t> {
    QUIL_ASSIGN_OR_RETURN(auto* open, query::CheckTable(user, table, "DB_NumColumns"));
    return static_cast<int16_t>(open->visible_count());
  });
}

QUIL_EXPORT int16_t DB_COLUMNNAME(QXUSER user, QXTABLE table, int16_t position, char* name) {
  return catalog::VisibleName("DB_ColumnName", user, table, position, name, false);
}

QUIL_EXPORT int16_t DB_QUALIFIEDCOLUMNNAME(QXUSER user, QXTABLE table, int16_t position,
                                           char* name) {
  return catalog::VisibleName("DB_QualifiedColumnName", user, table, position, name, true);
}

QUIL_EXPORT int16_t DB_COLUMNPOS(QXUSER user, QXTABLE table, const char* column_name,
                                 int16_t* position) {
  return EngineCall("DB_ColumnPos", user, [&](Session& session) -> Status {
    // Cleared before the handle is checked, so that a bad handle, a failed lookup and an unknown
    // name all leave 0, which is no valid position.
    if (position != nullptr) *position = 0;
    QUIL_ASSIGN_OR_RETURN(auto* open, query::CheckTable(user, table, "DB_ColumnPos"));
    // The definition's position list, which DB_COLUMNTYPE and DB_COLUMNWIDTH
    // count too: a position found here answers for the same column there,
    // also on a derived table whose PROJECT hides columns.
    StatusOr<std::size_t> found =
        schema::LookupColumn(open->table(), TextIn(column_name), schema::ColumnOrder::kPosition);
    // The lookup can miss in two ways. An error status is chained to "Error in", while a plain 0
    // carries no cause and gives the "Error in" entry alone.
    if (!found.ok()) return Chain(session, found.status(), ErrorIn("DB_ColumnPos"));
    if (found.value() == 0) return ErrorIn("DB_ColumnPos");
    if (position != nullptr) *position = static_cast<int16_t>(found.value());
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_COLUMNPOS_C(QXUSER user, QXTABLE table, const char* column_name,
                                   int16_t* position) {
  return DB_COLUMNPOS(user, table, column_name, position);
}

// `position` is one from DB_COLUMNPOS. The result is the numeric value of the ColumnType, so the
// enumerators' values are part of the interface to callers and must not be renumbered.
QUIL_EXPORT int16_t DB_COLUMNTYPE(QXUSER user, QXTABLE table, int16_t position, int16_t* type) {
  return catalog::PositionProperty(
      "DB_ColumnType", user, table, position, type,
      [](const schema::ColumnDef& column) { return static_cast<int16_t>(column.type()); });
}

QUIL_EXPORT int16_t DB_COLUMNTYPE_C(QXUSER user, QXTABLE table, int16_t position, int16_t* type) {
  return DB_COLUMNTYPE(user, table, position, type);
}

QUIL_EXPORT int16_t DB_COLUMNWIDTH(QXUSER user, QXTABLE table, int16_t position, int16_t* width) {
  return catalog::PositionProperty("DB_ColumnWidth", user, table, position, width,
                                   [](const schema::ColumnDef& column) { return column.width(); });
}

QUIL_EXPORT int16_t DB_COLUMNWIDTH_C(QXUSER user, QXTABLE table, int16_t position, int16_t* width) {
  return DB_COLUMNWIDTH(user, table, position, width);
}

// Returns the definition's own handle, or 0 when the name is unknown or the call fails. No table
// is opened and no handle added, so the caller has nothing to close. The DB_QX calls below take
// this handle, not the one from DB_OPENTABLE.
QUIL_EXPORT QXTABLEDEF DB_QXTABLEHANDLE(const char* table_name) {
  return UncheckedCall(QXTABLEDEF{0}, [&]() -> QXTABLEDEF {
    const schema::TableDef* table = catalog::FindTableOpenThenLoaded(TextIn(table_name));
    return table == nullptr ? 0 : table->self();
  });
}

// Counts the position list, so 1 to this number are the positions the other DB_QX calls accept. A
// handle that is no definition gives 0, and a loop over the columns then simply does not run.
QUIL_EXPORT int16_t DB_QXNUMCOLUMNS(QXTABLEDEF table) {
  const schema::TableDef* definition = catalog::DefinitionOf(table);
  return definition == nullptr ? 0 : static_cast<int16_t>(definition->positions().size());
}

// Finds the column in definition order, then searches the position list for the same column. With
// columns A, B, C and positions C, A, B, the name B is found as 2, columns()[1] is B, and its
// place in the list gives 3.
QUIL_EXPORT int16_t DB_QXCOLPOS(QXUSER user, QXTABLEDEF table, const char* column_name) {
  return UncheckedCall(int16_t{0}, [&]() -> int16_t {
    const schema::TableDef* definition = catalog::DefinitionOf(table);
    if (definition == nullptr) return 0;
    StatusOr<std::size_t> found =
        schema::LookupColumn(*definition, TextIn(column_name), schema::ColumnOrder::kDefinition);
    if (!found.ok()) {
      // There is no status to return, so the lookup's message is left as a warning in the user's
      // session if there is one. This is the only use of `user`; an unknown user still gets the
      // position.
      if (Session* session = frame::FindSession(user))
        session->AddWarning(found.status().message());
      return 0;
    }
    // This test must stay ahead of the subtraction below: the lookup counts from 1, and 0 - 1
    // would wrap to a huge index.
    if (found.value() == 0) return 0;
    const schema::ColumnDef* column = definition->columns()[found.value() - 1].get();
    const auto& positions = definition->positions();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      if (positions[i] == column) return static_cast<int16_t>(i + 1);
    }
    // The column is defined but has no place in the position list, which the caller sees as the
    // same 0 as an unknown name.
    return 0;
  });
}

// `name` is written in either case: a bad handle or position gives an empty string, so the caller
// never reads old contents. The buffer must have kNameRoom bytes.
QUIL_EXPORT void DB_QXCOLNAME(QXTABLEDEF table, int16_t position, char* name) {
  UncheckedCall(frame::kNoResult, [&] {
    const schema::TableDef* definition = catalog::DefinitionOf(table);
    const schema::ColumnDef* column =
        definition == nullptr ? nullptr : catalog::AtPosition(*definition, position);
    quil::CopyOut(column == nullptr ? "" : column->name(), name, catalog::kNameRoom);
  });
}

// Works like DB_QXCOLNAME, but the buffer must have kQualifiedRoom bytes, twice as many.
QUIL_EXPORT void DB_QXQUALIFIEDCOLNAME(QXTABLEDEF table, int16_t position, char* name) {
  UncheckedCall(frame::kNoResult, [&] {
    const schema::TableDef* definition = catalog::DefinitionOf(table);
    const schema::ColumnDef* column =
        definition == nullptr ? nullptr : catalog::AtPosition(*definition, position);
    quil::CopyOut(column == nullptr ? "" : column->QualifiedName(), name, catalog::kQualifiedRoom);
  });
}

// 0 stands for a bad handle as well as for a position out of range; the two cannot be told apart
// here.
QUIL_EXPORT int16_t DB_QXCOLWIDTH(QXTABLEDEF table, int16_t position) {
  const schema::TableDef* definition = catalog::DefinitionOf(table);
  const schema::ColumnDef* column =
      definition == nullptr ? nullptr : catalog::AtPosition(*definition, position);
  return column == nullptr ? 0 : column->width();
}

// Here 0 is also a proper answer, for a column without decimals. A caller who needs to know
// whether the column exists has to compare the position with DB_QXNUMCOLUMNS.
QUIL_EXPORT int16_t DB_QXCOLDECIMALS(QXTABLEDEF table, int16_t position) {
  const schema::TableDef* definition = catalog::DefinitionOf(table);
  const schema::ColumnDef* column =
      definition == nullptr ? nullptr : catalog::AtPosition(*definition, position);
  return column == nullptr ? 0 : column->decimals();
}

// The user is accepted but ignored, so no session is needed. The value is the ColumnType number
// that DB_COLUMNTYPE gives, or 0 when there is no such column.
QUIL_EXPORT int16_t DB_QXCOLTYPE(QXUSER /*user*/, QXTABLEDEF table, int16_t position) {
  const schema::TableDef* definition = catalog::DefinitionOf(table);
  const schema::ColumnDef* column =
      definition == nullptr ? nullptr : catalog::AtPosition(*definition, position);
  return column == nullptr ? 0 : static_cast<int16_t>(column->type());
}
