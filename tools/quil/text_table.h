// Rows of text laid out in aligned columns for a terminal, and the other
// output forms of `show` (CSV and JSON). Cells are Windows-1252 text, as the
// engine gives it; widths count characters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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

// The same layout for rows as they come, so that a long table is printed
// while it is read: the first `sample` rows decide the widths, then every
// row goes out at once. A later cell wider than its column is cut with "~"
// when `max_width` is above 0, and written whole otherwise. `emit` gets the
// text line by line and returns false when nobody reads it any more; Add
// and Finish then return false.
class TableStreamer {
 public:
  using Emit = std::function<bool(std::string_view)>;
  TableStreamer(std::vector<std::string> headers, std::vector<bool> right_aligned,
                std::size_t max_width, Emit emit, std::size_t sample = 500);
  // The widest a cell of each column can be, 0 for no bound worth keeping
  // (numbers have their column's width): when more rows follow the sample,
  // such a column is made as wide, so that later rows line up.
  void SetBounds(std::vector<std::size_t> bounds) { bounds_ = std::move(bounds); }
  bool Add(std::vector<std::string> row);
  bool Finish();

 private:
  bool Flush(bool more_follow);
  void DecideWidths(bool more_follow);
  bool Line(const std::vector<std::string>& cells, bool header);

  std::vector<std::string> headers_;
  std::vector<bool> right_aligned_;
  std::size_t max_width_;
  Emit emit_;
  std::size_t sample_;
  std::vector<std::vector<std::string>> waiting_;
  std::vector<std::size_t> widths_;
  std::vector<std::size_t> bounds_;
  bool decided_ = false;
};

// RFC 4180 CSV: a header record, then one record per row, CR LF.
std::string FormatCsv(const TextTable& table);
// One CSV record with its CR LF: a field that holds a ",", a quote, a CR
// or an LF is quoted, its quotes doubled; so is an empty one whose
// `quote_empty` entry is true (an empty value, as against none).
std::string CsvRecord(const std::vector<std::string>& cells,
                      const std::vector<bool>& quote_empty = {});

// Text as a JSON string literal (the bytes are Windows-1252: each
// character above 127 becomes its UTF-8 form when printed).
std::string JsonString(const std::string& text);

}  // namespace quil::cli
