// The schema text: a catalog listed for people, as a text file with CR LF
// line ends. Each table and column type writes its own lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "platform/api/types.h"
#include "schema/records.h"

namespace quil::schema {

// The whole listing: the title, then every table in catalog order with its
// columns, primary key, foreign keys and user-defined indexes.
std::string SchemaText(const CatalogRecord& catalog);

// Creates (or truncates) the text file and writes the listing into it.
Status WriteSchemaTextFile(const CatalogRecord& catalog, std::string_view file);

// The printed listing, one block of lines per table in catalog order (no
// title; a table's block ends with two lines of one space).
std::vector<std::vector<std::string>> PrintedSchemaTables(const CatalogRecord& catalog);

// Draws the printed listing on a printer DC whose document and first page
// are started: device units, the DC's font, from line 5 of the first page; a
// table with 5 lines or fewer left on its page starts on the next one. Pages
// end and start only at page breaks, where a cancelled job stops the
// listing.
void PrintSchemaText(const CatalogRecord& catalog, HDC dc);

}  // namespace quil::schema
