// The schema exports: catalog definition, the three conversion settings,
// writing a catalog, indexes of loaded catalogs, the schema text file and
// the printed schema.
// Each checks its handles, calls the schema layer and reports through the
// frame.
#include <cstdint>
#include <string>

#include "frame/frame.h"
#include "include/quilbase.h"
#include "schema/schema.h"

namespace quil::schema {
namespace {

// These numbers go into the fatal error text and tell the two settings apart there.
constexpr int kFatalNumericOverflows = 1;
constexpr int kFatalConversionErrors = 2;

// The cause's entry, then "Error in "{function}" for table "{table}"." as
// the call's own.
Status ErrorInForTable(frame::Session& session, const Status& cause, std::string_view function,
                       std::string_view table) {
  return frame::Chain(session, cause,
                      Status::Reported(FillNames(msg::kErrorInForTable,
                                                 {{"function", function}, {"table", table}})));
}

// Builds the status alone; the caller's setting is left for SetErrorOrDefault to protect by
// returning before it stores anything.
Status Fatal(int number) {
  return Status::InvalidInput(Fill(frame::msg::kFatalError, "number", std::to_string(number)));
}

// A setting that only takes 1 or 2.
Status SetErrorOrDefault(Handle table, std::int16_t value, int fatal,
                         void (TableDef::*set)(std::int16_t)) {
  // The handle is checked before the value, so a call with both wrong reports the handle. The
  // setter comes in as a member pointer, which lets the numeric overflow and conversion error
  // settings share one range check; a refused value leaves the table's setting as it was.
  QUIL_ASSIGN_OR_RETURN(auto* found, CheckTableDef(table));
  if (value != kOverflowError && value != kOverflowUseDefault) return Fatal(fatal);
  (found->*set)(value);
  return Status::Ok();
}

}  // namespace
}  // namespace quil::schema

using quil::Status;
using quil::StatusOr;
using quil::frame::Chain;
using quil::frame::EngineCall;
using quil::frame::ErrorIn;
using quil::frame::Session;
namespace schema = quil::schema;

QUIL_EXPORT QXCATALOG DB_CREATECATALOG(QXUSER user, const char* catalog_name,
                                       const char* file_name) {
  // The lambda returns what CreateCatalog returns, so its type can be deduced. The exports whose
  // lambdas have several kinds of return spell the type out.
  return EngineCall("DB_CreateCatalog", user, [&](Session& session) {
    return schema::CreateCatalog(session, schema::TextArg(catalog_name),
                                 schema::TextArg(file_name));
  });
}

QUIL_EXPORT QXTABLEDEF DB_DEFINETABLE(QXUSER user, QXCATALOG catalog_handle, const char* table_name,
                                      const char* file_name, const char* index_name, int16_t format,
                                      const char* previous_extension) {
  // The return type must be written out, because one path returns what Chain gives and the other a
  // table handle, and a lambda cannot deduce one type from both.
  return EngineCall("DB_DefineTable", user, [&](Session& session) -> StatusOr<QXTABLEDEF> {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckCatalog(catalog_handle));
    // The format arrives as a signed 16-bit value and is passed on as unsigned with the same bits,
    // so -1 becomes 65535 instead of a negative number.
    StatusOr<schema::TableDef*> table =
        schema::AddBaseTable(*found, schema::TextArg(table_name), schema::TextArg(file_name),
                             schema::TextArg(index_name), static_cast<std::uint16_t>(format),
                             schema::TextArg(previous_extension));
    if (!table.ok()) {
      // The cause goes in first and the call's own entry after it, so the reason for the failure
      // is kept along with the name of the function that met it.
      return Chain(session, table.status(), ErrorIn("DB_DefineTable"));
    }
    // Callers get the definition's handle, not its pointer; the later column, key, index and
    // setting calls take that handle and look the definition up again through CheckTableDef.
    return table.value()->self();
  });
}

QUIL_EXPORT QXTABLEDEF DB_DEFINEDERIVEDTABLE(QXUSER user, QXCATALOG catalog_handle,
                                             const char* table_name, const char* expression) {
  return EngineCall("DB_DefineDerivedTable", user, [&](Session& session) -> StatusOr<QXTABLEDEF> {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckCatalog(catalog_handle));
    StatusOr<schema::TableDef*> table =
        schema::AddDerivedTable(*found, schema::TextArg(table_name), schema::TextArg(expression));
    if (!table.ok()) {
      // When adding fails there is no definition to ask for its name, so the message uses the name
      // the caller passed. The key and index calls below already hold a definition and use
      // found->name().
      return Chain(session, table.status(),
                   Status::Reported(quil::FillNames(schema::msg::kErrorInForDerivedTable,
                                                    {{"function", "DB_DefineDerivedTable"},
                                                     {"table", quil::TextIn(table_name)}})));
    }
    return table.value()->self();
  });
}

QUIL_EXPORT int16_t DB_DEFINECOLUMN(QXUSER user, QXTABLEDEF table, const char* column_name,
                                    int16_t type, int16_t width, int16_t decimals,
                                    const char* default_text, int32_t column_id) {
  return EngineCall("DB_DefineColumn", user, [&](Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckTableDef(table));
    // A failure from AddColumn is returned as it stands, without the table entry that the key and
    // index calls add. The column id keeps its 32 bits but is passed on as unsigned, so -1 becomes
    // 4294967295.
    return schema::AddColumn(*found, schema::TextArg(column_name), type, width, decimals,
                             schema::TextArg(default_text), static_cast<std::uint32_t>(column_id));
  });
}

QUIL_EXPORT int16_t DB_DEFINEPK(QXUSER user, QXTABLEDEF table, const char* columns) {
  return EngineCall("DB_DefinePK", user, [&](Session& session) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckTableDef(table));
    const Status defined = schema::SetPrimaryKey(*found, quil::TextIn(columns));
    // Success must leave before the next line, since ErrorInForTable builds an error entry
    // whatever status it is given.
    if (defined.ok()) return defined;
    return schema::ErrorInForTable(session, defined, "DB_DefinePK", found->name());
  });
}

QUIL_EXPORT int16_t DB_DEFINEFK(QXUSER user, QXTABLEDEF table, const char* columns,
                                const char* referenced_table, int16_t options) {
  return EngineCall("DB_DefineFK", user, [&](Session& session) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckTableDef(table));
    // The options keep their bit pattern through the cast, so a value with the top bit set,
    // negative as int16_t, reaches AddForeignKey as 32768 or more.
    const Status defined =
        schema::AddForeignKey(*found, schema::TextArg(columns), schema::TextArg(referenced_table),
                              static_cast<std::uint16_t>(options));
    if (defined.ok()) return defined;
    return schema::ErrorInForTable(session, defined, "DB_DefineFK", found->name());
  });
}

QUIL_EXPORT int16_t DB_DEFINEINDEX(QXUSER user, QXTABLEDEF table, const char* columns) {
  return EngineCall("DB_DefineIndex", user, [&](Session& session) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckTableDef(table));
    // This call takes no index name from its caller and hands AddIndex an empty one;
    // DB_DEFINETABLE and DB_CREATEINDEX are the calls here that accept a name.
    const Status defined = schema::AddIndex(*found, "", quil::TextIn(columns));
    if (defined.ok()) return defined;
    return schema::ErrorInForTable(session, defined, "DB_DefineIndex", found->name());
  });
}

QUIL_EXPORT int16_t DB_SETCHARACTEROVERFLOWS(QXUSER user, QXTABLEDEF table, int16_t value) {
  return EngineCall("DB_SetCharacterOverflows", user, [&](Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckTableDef(table));
    // No range check stands between the caller and the table here, unlike the two settings below,
    // which go through SetErrorOrDefault and refuse values other than kOverflowError and
    // kOverflowUseDefault.
    found->set_character_overflows(value);  // Any value is kept.
    return Status::Ok();
  });
}

QUIL_EXPORT int16_t DB_SETNUMERICOVERFLOWS(QXUSER user, QXTABLEDEF table, int16_t value) {
  return EngineCall("DB_SetNumericOverflows", user, [&](Session&) {
    // The fatal number and the setter must name the same setting: the first picks the number in
    // the message, the second the field that changes.
    return schema::SetErrorOrDefault(table, value, schema::kFatalNumericOverflows,
                                     &schema::TableDef::set_numeric_overflows);
  });
}

QUIL_EXPORT int16_t DB_SETCONVERSIONERRORS(QXUSER user, QXTABLEDEF table, int16_t value) {
  return EngineCall("DB_SetConversionErrors", user, [&](Session&) {
    // Differs from DB_SETNUMERICOVERFLOWS in the fatal number and the setter alone, so a change to
    // the accepted values belongs in SetErrorOrDefault, where it reaches both.
    return schema::SetErrorOrDefault(table, value, schema::kFatalConversionErrors,
                                     &schema::TableDef::set_conversion_errors);
  });
}

QUIL_EXPORT int16_t DB_WRITECATALOG(QXUSER user, QXCATALOG catalog_handle) {
  return EngineCall("DB_WriteCatalog", user, [&](Session&) -> Status {
    QUIL_ASSIGN_OR_RETURN(auto* found, schema::CheckCatalog(catalog_handle));
    // Takes the catalog by handle, while the index and schema text calls below take it by name.
    // The status of the write goes back as it is, with no entry added for this function.
    return schema::WriteCatalog(*found);
  });
}

QUIL_EXPORT int16_t DB_CREATEINDEX(QXUSER user, const char* catalog_name, const char* table_name,
                                   const char* index_name, const char* columns) {
  return EngineCall("DB_CreateIndex", user, [&](Session& session) {
    // Works from names instead of a table definition handle, and passes the session on because
    // CreateIndex takes one; DropIndex below does not.
    return schema::CreateIndex(session, schema::TextArg(catalog_name), schema::TextArg(table_name),
                               schema::TextArg(index_name), schema::TextArg(columns));
  });
}

QUIL_EXPORT int16_t DB_DROPINDEX(QXUSER user, const char* catalog_name, const char* table_name,
                                 const char* index_name) {
  return EngineCall("DB_DropIndex", user, [&](Session&) {
    return schema::DropIndex(schema::TextArg(catalog_name), schema::TextArg(table_name),
                             schema::TextArg(index_name));
  });
}

QUIL_EXPORT int16_t DB_WRITESCHEMATEXTFILE(QXUSER user, const char* catalog_name,
                                           const char* file_name) {
  return EngineCall("DB_WriteSchemaTextFile", user, [&](Session&) -> Status {
    // The search covers loaded catalogs, so a catalog that is not loaded ends in NotFound before
    // WriteSchemaTextFile is called. The pointer is null in that case and must be tested before it
    // is dereferenced.
    const schema::CatalogRecord* found = schema::FindLoadedCatalog(quil::TextIn(catalog_name));
    if (found == nullptr) {
      return Status::NotFound(
          quil::Fill(schema::msg::kSchemaCatalogNotOpen, "catalog", quil::TextIn(catalog_name)));
    }
    return schema::WriteSchemaTextFile(*found, quil::TextIn(file_name));
  });
}

QUIL_EXPORT int16_t DB_PRINTSCHEMATEXT(QXUSER user, const char* catalog_name, HDC dc) {
  return EngineCall("DB_PrintSchema", user, [&](Session&) -> Status {
    // The lookup is the same as for the schema text file, but a miss uses a message of its own, so
    // the two calls can be told apart by their error text.
    const schema::CatalogRecord* found = schema::FindLoadedCatalog(quil::TextIn(catalog_name));
    if (found == nullptr) {
      return Status::NotFound(
          quil::Fill(schema::msg::kPrintedCatalogMissing, "catalog", quil::TextIn(catalog_name)));
    }
    // No result is taken from the printing, so Ok means that the catalog was found and the print
    // call returned, not that the output reached the device.
    schema::PrintSchemaText(*found, dc);
    return Status::Ok();
  });
}
