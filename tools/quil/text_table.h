// Rows of text laid out in aligned columns for a terminal, and the other
// output forms of `show` (CSV and JSON). Cells are Windows-1252 text, as the
// engine gives it; widths count characters.
#pragma once

#include <string>
#include <vector>

namespace quil::cli {

struct TextTable {
  std::vector<std::string> headers;
  std::vector<bool> right_aligned;  // One per column: numbers line up on the right.
  std::vector<std::vector<std::string>> rows;
};

// The table with a header line and a rule under it. When `max_width` is
// above 0 and the lines would be wider, the widest columns are narrowed
// (to no less than 8 characters) and their cut cells end in "~".
std::string FormatTextTable(const TextTable& table, std::size_t max_width);

// RFC 4180 CSV: a header record, then one record per row, CR LF.
std::string FormatCsv(const TextTable& table);

// Text as a JSON string literal (the bytes are Windows-1252: each
// character above 127 becomes its UTF-8 form when printed).
std::string JsonString(const std::string& text);

}  // namespace quil::cli
