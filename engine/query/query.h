// The query module: cursors over base (and derived) tables, the table
// handle record with its column bindings, navigation, row references and
// order, typed column values, and the conversion of stored values to a
// changed column definition. Registry, catalog opening and the exports
// above reach table data only through what this header includes.
#pragma once

#include "query/base_cursor.h"        // BaseCursor: a cursor over one table store.
#include "query/column_values.h"      // Typed reads and record-buffer writes.
#include "query/command_language.h"   // ParseCommand, CommandTable: DB_DO's command.
#include "query/condition.h"          // Conditions: compile, evaluate, index, WHERE.
#include "query/conversion.h"         // ConvertValue: a value to a changed column.
#include "query/cursor.h"             // Cursor: the operations of every cursor.
#include "query/derived_cursors.h"    // Derived tables, their cursors, snapshots.
#include "query/import_export.h"      // ImportAscii, ExportAscii: text files.
#include "query/messages.h"           // The module's fixed texts.
#include "query/navigation.h"         // Fetches, row references, DB_SETORDER's work.
#include "query/open_table.h"         // OpenTable: the table handle record.
#include "query/relational_parser.h"  // ParseRelational: relational expressions.
#include "query/row_changes.h"        // Adds, updates and deletes with integrity.
#include "query/transactions.h"       // DB_BEGINWORK's work, implicit transactions.

namespace quil::query {

// The query layer's part of library start (frame/upcalls.h): ending a
// session closes its table handles; the schema layer asks which session
// holds a table open and has derived tables built from their expressions.
void Start();

}  // namespace quil::query
