// The schema text: a catalog listed for people, as a text file with CR LF
// line ends. Each table and column type writes its own lines.
#pragma once

#include <string>
#include <string_view>

#include "frame/frame.h"
#include "schema/records.h"

namespace quil::schema {

// The whole listing: the title, then every table in catalog order with its
// columns, primary key, foreign keys and user-defined indexes.
std::string SchemaText(const CatalogRecord& catalog);

// Creates (or truncates) the text file and writes the listing into it.
Status WriteSchemaTextFile(const CatalogRecord& catalog, std::string_view file);

}  // namespace quil::schema
