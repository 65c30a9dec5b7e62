// Conversion of a table stored by the previous release into the table's new
// dBase data file, for a catalog opened for the first time without a backup
// copy (restructure status 5).
//
// The previous release kept each table in a file of its own: a header
// (the AutoKey counter at offset 4, the version words 38529 and 152 at 79),
// the table's column definitions (count at 199, records from 203), its key
// and index texts (skipped), and fixed-length text rows, "*" in the first
// byte marking a deleted one. Each live row is copied into the new file,
// each new column taking the old column of its id, converted by the
// conversion rules under the new table's switches.
#pragma once

#include <string_view>

#include "frame/frame.h"
#include "schema/schema.h"

namespace quil::catalog {

// Converts `old_file` into the new, empty data file `new_file` (with its
// memo and binary-column files) of `table`, and gives the new binary-column
// file the old file's AutoKey counter. On failure the entries are in the
// session's warning list; `old_file` is never written.
Status ConvertPreviousTable(frame::Session& session, const schema::TableDef& table,
                            std::string_view new_file, std::string_view old_file);

}  // namespace quil::catalog
