// The records of a text file as `quil import` reads them: lines that end in
// LF or CR LF (the last one may end without either), split into fields in
// fixed widths or at a delimiter as the engine's text imports split them,
// or CSV records (RFC 4180: a quoted field may hold the delimiter, doubled
// quotes and line breaks).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace quil::cli {

class RecordReader {
 public:
  explicit RecordReader(std::istream& in) : in_(in) {}

  // The next line without its line end into `line`; false at the end.
  bool NextLine(std::string* line);
  // The next CSV record into `fields`; false at the end, or with `error`
  // set when a quoted field is not closed (or a quote stands inside an
  // unquoted field). A field says whether it was quoted: "" is an empty
  // value, nothing at all none.
  struct CsvField {
    std::string text;
    bool quoted = false;
  };
  bool NextCsvRecord(std::vector<CsvField>* fields, std::string* error);

  // The line the last record started on, from 1.
  long line() const { return first_line_; }

 private:
  std::istream& in_;
  long next_line_ = 1;
  long first_line_ = 0;
};

// The character a --delimiter option names (one character, or "\\t" or
// "tab" for a tab), and why a text names none ("" when it names one), for
// the option's check.
char DelimiterNamed(const std::string& text);
std::string DelimiterProblem(const std::string& text);

// One field of a line: its text, trailing blanks removed, and the 1-based
// character position it starts at.
struct LineField {
  std::string text;
  std::size_t position = 0;
};

// The fields of `line`, one per width of `widths` while the line has text
// left (fixed widths), or one per delimited piece up to as many as
// `widths` has entries (the delimiter is not 0).
std::vector<LineField> SplitLine(const std::string& line, char delimiter,
                                 const std::vector<std::size_t>& widths);

}  // namespace quil::cli
