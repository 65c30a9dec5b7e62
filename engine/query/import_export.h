// ASCII import and export: the rows of an open table to and from text files,
// one row per line, in a fixed-width or a delimited layout.
//
// Files. Lines end in CR LF; the last line of an imported file may end
// without them. There is no header line, no quoting and no escape: bytes
// move unchanged in both directions (no character conversion), so a field
// is exactly the bytes between its bounds. Fields follow the column order of
// the table definition, every column included (also those a PROJECT hid).
//
//   layout       export                              import
//   fixed width  text form, blank-padded to the      exactly the field width,
//                field width (longer: whole)         trailing blanks removed
//   delimited    text form, trailing blanks          up to the next delimiter
//                removed, joined by the delimiter    or the line end, trailing
//                                                    blanks removed
//
// The field width of a column is its width, except for Date columns: their
// width is that of a date in the session's default date picture (the
// length of 19500416 written in it), both ways. A date is exported as
// YYYYMMDD and imported through the default picture, so with the initial
// picture "YYYYMMDD" a fixed-width export reads back column for column.
// (The column's reported width, 10, would leave a fixed-width file two
// bytes out of step after every date.)
//
// A delimiter of blank (32) selects the fixed-width layout.
//
// Import adds every line as a new row through the add path of the row
// changes (defaults, auto keys, key checks): only non-empty fields are
// given, each taken whole as a ^ literal's text. Lines of any length are
// read whole; text past the last column's field is not read. The first line
// whose row cannot be added stops the import; rows added before it stay (the
// import runs in the caller's transaction state). Export writes the text
// form of every row in the table handle's order and leaves the cursor after
// the last row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "query/open_table.h"

namespace quil::query {

inline constexpr char kFixedWidthLayout = ' ';

// DB_IMPORTASCII's work (`delimiter` kFixedWidthLayout) and
// DB_IMPORTASCIIDELIMITED's. Failures carry the cause ("Could not
// find/open Ascii file "{file}".", "Disk error reading Ascii file
// "{file}".", or after the add's own entries "Error adding row from Ascii
// file "{file}"."); the export adds its "Error in" entry. Shows the busy
// notification "Importing Ascii file..." with a tick per row added; when a
// program's notify window closes the table or ends the session meanwhile,
// the import stops with the table-handle check's failure for `function`.
Status ImportAscii(frame::Session& session, OpenTable& table, std::string_view file, char delimiter,
                   std::string_view function);

// DB_EXPORTASCII's work and DB_EXPORTASCIIDELIMITED's: refuses tables with
// Memo or Binary columns before the file is made, then writes every row to
// a temporary file beside `file`, which replaces `file` only when complete:
// after any failure an existing file is as it was and no temporary remains.
// Failures: "Disk write error in Ascii export." (the file cannot be made or
// replaced: a read-only file included), "Disk error writing Ascii file
// "{file}"." (a write or the close failed), or a fetch's failure.
Status ExportAscii(frame::Session& session, OpenTable& table, std::string_view file,
                   char delimiter);

}  // namespace quil::query
