// The schema exports: catalog definition, the three conversion settings,
// writing a catalog, indexes of loaded catalogs and the schema text file.
// Each checks its handles, calls the schema layer and reports through the
// frame.
#include <cstdint>
#include <string>

#include "catalog/catalog.h"
#include "frame/frame.h"
#include "include/quilbase.h"

namespace quil::catalog {
namespace {

// Turns each exported call into one operation of the schema layer, run as a lambda inside
// EngineCall, or EngineCallFor where the result is a handle. The lambda resolves the catalog or
// table handle first, converts the texts and returns the layer's status. A program gets a catalog
// handle from DB_CREATECATALOG, table handles from the two table definitions, adds columns, keys
// and indexes to these, and ends with DB_WRITECATALOG. The index calls and the schema text file
// name their catalog instead of passing a handle.
constexpr int kFatalNumericOverflows = 1;
constexpr int kFatalConversionErrors = 2;

// The cause's entry, then `then` as the entry of the call itself.
Status WithEntry(frame::Session& session, const Status& cause, std::string then) {
  // A reported status without a message has nothing to add and would only leave a blank entry.
  // Every other cause is recorded first, so that the session holds the reason before the entry
  // that names the call: a refused key leaves its own message, then the text in `then`.
  if (cause.code() != StatusCode::kReported || !cause.message().empty()) {
    session.AddWarning(cause.message());
  }
  return Status::Reported(std::move(then));
}

// Needs the table's name, so it is used only after the table handle has been resolved; a bad
// handle is returned without this second entry.
Status ErrorInForTable(frame::Session& session, const Status& cause, std::string_view function,
                       std::string_view table) {
  return WithEntry(session, cause,
                   FillNames(msg::kErrorInForTable, {{"function", function}, {"table", table}}));
}

// The status is InvalidInput because the numbers used here stand for a bad argument, not for a
// damaged file.
Status Fatal(int number) {
  return Status::InvalidInput(Fill(frame::msg::kFatalError, "number", std::to_string(number)));
}

// A setting that only takes 1 or 2.
Status SetErrorOrDefault(Handle table, std::int16_t value, int fatal,
                         void (TableDef::*set)(std::int16_t)) {
  // The handle is checked before the value, so a call with both wrong reports the handle. A
  // refused value leaves the table's setting as it was.
  StatusOr<TableDef*> found = CheckTableDef(table);
  if (!found.ok()) return found.status();
  // `fatal` tells the two callers apart: value 3 gives fatal error 1 from DB_SETNUMERICOVERFLOWS
  // and 2 from DB_SETCONVERSIONERRORS.
  if (value != kOverflowError && value != kOverflowUseDefault) return Fatal(fatal);
  (found.value()->*set)(value);
  return Status::Ok();
}

}  // namespace
}  // namespace quil::catalog

using quil::Status;
using quil::StatusOr;
using quil::frame::EngineCall;
using quil::frame::EngineCallFor;
using quil::frame::Session;
namespace catalog = quil::catalog;

QUIL_EXPORT QXCATALOG DB_CREATECATALOG(QXUSER user, const char* catalog_name,
                                       const char* file_name) {
  // There is no handle to check yet, as this call makes the catalog. The name passed here in mixed
  // case is the one that the error texts of the other exports use too.
  return EngineCallFor<QXCATALOG>("DB_CreateCatalog", user, [&](Session& session) {
    return catalog::CreateCatalog(session, catalog::TextArg(catalog_name),
                                  catalog::TextArg(file_name));
  });
}

QUIL_EXPORT QXTABLEDEF DB_DEFINETABLE(QXUSER user, QXCATALOG catalog_handle, const char* table_name,
                                      const char* file_name, const char* index_name, int16_t format,
                                      const char* previous_extension) {
  // The lambda states its result type because its returns differ: a Status, the result of
  // WithEntry and a bare handle must all become the same StatusOr.
  return EngineCallFor<QXTABLEDEF>(
      "DB_DefineTable", user, [&](Session& session) -> StatusOr<QXTABLEDEF> {
        StatusOr<catalog::CatalogRecord*> found = catalog::CheckCatalog(catalog_handle);
        if (!found.ok()) return found.status();
        // The cast of `format` keeps the bits and changes only the reading, so -1 arrives as
        // 65535.
        StatusOr<catalog::TableDef*> table = catalog::AddBaseTable(
            *found.value(), catalog::TextArg(table_name), catalog::TextArg(file_name),
            catalog::TextArg(index_name), static_cast<std::uint16_t>(format),
            catalog::TextArg(previous_extension));
        if (!table.ok()) {
          // A failed definition yields no TableDef, so this entry names only the call; the cause
          // is recorded before it.
          return catalog::WithEntry(
              session, table.status(),
              quil::Fill(quil::frame::msg::kErrorIn, "function", "DB_DefineTable"));
        }
        // The handle that the column, key and setting calls take as `table`.
        return table.value()->self();
      });
}

QUIL_EXPORT QXTABLEDEF DB_DEFINEDERIVEDTABLE(QXUSER user, QXCATALOG catalog_handle,
                                             const char* table_name, const char* expression) {
  return EngineCallFor<QXTABLEDEF>(
      "DB_DefineDerivedTable", user, [&](Session& session) -> StatusOr<QXTABLEDEF> {
        StatusOr<catalog::CatalogRecord*> found = catalog::CheckCatalog(catalog_handle);
        if (!found.ok()) return found.status();
        StatusOr<catalog::TableDef*> table = catalog::AddDerivedTable(
            *found.value(), catalog::TextArg(table_name), catalog::TextArg(expression));
        if (!table.ok()) {
          // The table's name comes from the argument, since after a failure there is no TableDef
          // to ask, unlike in the key and index calls below.
          return catalog::WithEntry(session, table.status(),
                                    catalog::FillNames(catalog::msg::kErrorInForDerivedTable,
                                                       {{"function", "DB_DefineDerivedTable"},
                                                        {"table", quil::TextIn(table_name)}}));
        }
        return table.value()->self();
      });
}

QUIL_EXPORT int16_t DB_DEFINECOLUMN(QXUSER user, QXTABLEDEF table, const char* column_name,
                                    int16_t type, int16_t width, int16_t decimals,
                                    const char* default_text, int32_t column_id) {
  // A failure of AddColumn is returned as it is, without the second entry that the key and index
  // definitions add.
  return EngineCall("DB_DefineColumn", user, [&](Session&) -> Status {
    StatusOr<catalog::TableDef*> found = catalog::CheckTableDef(table);
    if (!found.ok()) return found.status();
    // Type, width and decimals go on unchanged. Only the id is converted: -1 becomes 4294967295.
    return catalog::AddColumn(*found.value(), catalog::TextArg(column_name), type, width, decimals,
                              catalog::TextArg(default_text),
                              static_cast<std::uint32_t>(column_id));
  });
}

QUIL_EXPORT int16_t DB_DEFINEPK(QXUSER user, QXTABLEDEF table, const char* columns) {
  return EngineCall("DB_DefinePK", user, [&](Session& session) -> Status {
    StatusOr<catalog::TableDef*> found = catalog::CheckTableDef(table);
    if (!found.ok()) return found.status();
    const Status defined = catalog::SetPrimaryKey(*found.value(), quil::TextIn(columns));
    // Success must leave before the wrapping below, which would turn any status into a reported
    // error.
    if (defined.ok()) return defined;
    return catalog::ErrorInForTable(session, defined, "DB_DefinePK", found.value()->name());
  });
}

QUIL_EXPORT int16_t DB_DEFINEFK(QXUSER user, QXTABLEDEF table, const char* columns,
                                const char* referenced_table, int16_t options) {
  return EngineCall("DB_DefineFK", user, [&](Session& session) -> Status {
    StatusOr<catalog::TableDef*> found = catalog::CheckTableDef(table);
    if (!found.ok()) return found.status();
    // `options` is a set of bits to the layer, so it is passed as an unsigned word with the same
    // bits.
    const Status defined = catalog::AddForeignKey(*found.value(), catalog::TextArg(columns),
                                                  catalog::TextArg(referenced_table),
                                                  static_cast<std::uint16_t>(options));
    if (defined.ok()) return defined;
    return catalog::ErrorInForTable(session, defined, "DB_DefineFK", found.value()->name());
  });
}

QUIL_EXPORT int16_t DB_DEFINEINDEX(QXUSER user, QXTABLEDEF table, const char* columns) {
  return EngineCall("DB_DefineIndex", user, [&](Session& session) -> Status {
    StatusOr<catalog::TableDef*> found = catalog::CheckTableDef(table);
    if (!found.ok()) return found.status();
    // The catalog reader adds its indexes through this same function, so one defined by a program
    // and one read from a file are built alike.
    const Status defined = catalog::AddIndex(*found.value(), "", quil::TextIn(columns));
    if (defined.ok()) return defined;
    return catalog::ErrorInForTable(session, defined, "DB_DefineIndex", found.value()->name());
  });
}

QUIL_EXPORT int16_t DB_SETCHARACTEROVERFLOWS(QXUSER user, QXTABLEDEF table, int16_t value) {
  return EngineCall("DB_SetCharacterOverflows", user, [&](Session&) -> Status {
    StatusOr<catalog::TableDef*> found = catalog::CheckTableDef(table);
    if (!found.ok()) return found.status();
    // The only way to fail is a bad handle. The two settings below go through SetErrorOrDefault
    // instead, which refuses values.
    found.value()->set_character_overflows(value);  // Any value is kept.
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_SETNUMERICOVERFLOWS(QXUSER user, QXTABLEDEF table, int16_t value) {
  return EngineCall("DB_SetNumericOverflows", user, [&](Session&) {
    // The member function passed last decides which setting is changed, so number and setter must
    // be kept as a pair.
    return catalog::SetErrorOrDefault(table, value, catalog::kFatalNumericOverflows,
                                      &catalog::TableDef::set_numeric_overflows);
  });
}

QUIL_EXPORT int16_t DB_SETCONVERSIONERRORS(QXUSER user, QXTABLEDEF table, int16_t value) {
  return EngineCall("DB_SetConversionErrors", user, [&](Session&) {
    return catalog::SetErrorOrDefault(table, value, catalog::kFatalConversionErrors,
                                      &catalog::TableDef::set_conversion_errors);
  });
}

QUIL_EXPORT int16_t DB_WRITECATALOG(QXUSER user, QXCATALOG catalog_handle) {
  return EngineCall("DB_WriteCatalog", user, [&](Session&) -> Status {
    // The handle is resolved before anything is written, so a bad one cannot touch a file.
    StatusOr<catalog::CatalogRecord*> found = catalog::CheckCatalog(catalog_handle);
    if (!found.ok()) return found.status();
    return catalog::WriteCatalog(*found.value());
  });
}

QUIL_EXPORT int16_t DB_CREATEINDEX(QXUSER user, const char* catalog_name, const char* table_name,
                                   const char* index_name, const char* columns) {
  // The catalog is found by name, and the session goes along, which DB_DROPINDEX does not need.
  return EngineCall("DB_CreateIndex", user, [&](Session& session) {
    return catalog::CreateIndex(session, catalog::TextArg(catalog_name),
                                catalog::TextArg(table_name), catalog::TextArg(index_name),
                                catalog::TextArg(columns));
  });
}

QUIL_EXPORT int16_t DB_DROPINDEX(QXUSER user, const char* catalog_name, const char* table_name,
                                 const char* index_name) {
  // Takes no list of columns: catalog, table and index name together say which index is meant.
  return EngineCall("DB_DropIndex", user, [&](Session&) {
    return catalog::DropIndex(catalog::TextArg(catalog_name), catalog::TextArg(table_name),
                              catalog::TextArg(index_name));
  });
}

QUIL_EXPORT int16_t DB_WRITESCHEMATEXTFILE(QXUSER user, const char* catalog_name,
                                           const char* file_name) {
  return EngineCall("DB_WriteSchemaTextFile", user, [&](Session&) -> Status {
    // Looks only among the catalogs that are loaded and opens none itself. The record is const
    // here, since writing its text must not change it.
    const catalog::CatalogRecord* found = catalog::FindLoadedCatalog(quil::TextIn(catalog_name));
    if (found == nullptr) {
      // The message repeats the name as the caller gave it, as there is no record to take it from.
      return Status::NotFound(
          quil::Fill(catalog::msg::kSchemaCatalogNotOpen, "catalog", quil::TextIn(catalog_name)));
    }
    return catalog::WriteSchemaTextFile(*found, quil::TextIn(file_name));
  });
}
