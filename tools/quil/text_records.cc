/*
 * Reads lines or CSV records from a stream and splits plain lines into fields. RecordReader keeps
 * one line count for both kinds of reading: next_line_ is the line to be read next, first_line_
 * the one the last record began on. SplitLine knows nothing of quotes and takes a delimiter of 0
 * to mean fixed widths.
 */
#include "text_records.h"

#include <algorithm>

namespace quil::cli {

bool RecordReader::NextLine(std::string* line) {
  if (!std::getline(in_, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  first_line_ = next_line_++;
  return true;
}

// A malformed record returns true with the error set, so the caller must look at the error before
// using the fields, which then hold just those completed before it.
bool RecordReader::NextCsvRecord(std::vector<CsvField>* fields, std::string* error) {
  fields->clear();
  error->clear();
  if (in_.peek() == std::char_traits<char>::eof()) return false;
  first_line_ = next_line_;
  std::string field;
  bool quoted = false;      // Inside a quoted field.
  bool was_quoted = false;  // The field began with a quote.
  for (int got; (got = in_.get()) != std::char_traits<char>::eof();) {
    const char c = static_cast<char>(got);
    if (quoted) {
      if (c == '"') {
        // Looking one character ahead tells a doubled quote from a closing one: "a""b" reads as
        // a"b.
        if (in_.peek() == '"') {
          field += static_cast<char>(in_.get());
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++next_line_;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      if (!field.empty() || was_quoted) {
        *error = "a quote inside a field that is not quoted";
        return true;
      }
      quoted = was_quoted = true;
    } else if (c == ',') {
      fields->push_back({std::move(field), was_quoted});
      field.clear();
      was_quoted = false;
    } else if (c == '\n') {
      ++next_line_;
      // A CR still at the end of a quoted field was inside the quotes and belongs to the value, so
      // it stays.
      if (!field.empty() && field.back() == '\r' && !was_quoted) field.pop_back();
      fields->push_back({std::move(field), was_quoted});
      return true;
    } else if (c == '\r' && was_quoted) {
      // The CR of a CR LF after a closing quote.
    } else {
      if (was_quoted) {
        *error = "text after the closing quote of a field";
        return true;
      }
      field += c;
    }
  }
  if (quoted) {
    *error = "a quoted field is not closed";
    return true;
  }
  if (!field.empty() && field.back() == '\r' && !was_quoted) field.pop_back();
  fields->push_back({std::move(field), was_quoted});
  return true;
}

std::vector<LineField> SplitLine(const std::string& line, char delimiter,
                                 const std::vector<std::size_t>& widths) {
  std::vector<LineField> fields;
  std::size_t at = 0;
  for (std::size_t column = 0; column < widths.size() && at < line.size(); ++column) {
    std::size_t end = 0;
    std::size_t next = 0;
    if (delimiter == 0) {
      end = next = std::min(line.size(), at + widths[column]);
    } else {
      // Without a further delimiter the piece runs to the end of the line, and the next start lies
      // beyond it, which ends the loop. With three widths, "a;;c" split at ";" gives "a", "" and
      // "c" at positions 1, 3 and 4.
      end = std::min(line.find(delimiter, at), line.size());
      next = end + 1;
    }
    std::string text = line.substr(at, end - at);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    fields.push_back({std::move(text), at + 1});
    at = next;
  }
  return fields;
}

char DelimiterNamed(const std::string& text) {
  if (text == "\\t" || text == "tab") return '\t';
  // Empty text gives 0, which SplitLine reads as fixed widths.
  return text.empty() ? '\0' : text[0];
}

std::string DelimiterProblem(const std::string& text) {
  return text.size() == 1 || text == "\\t" || text == "tab" ? std::string()
                                                            : "one character expected";
}

}  // namespace quil::cli
