/*
 * Lays out rows as aligned text, CSV or JSON strings. TableStreamer holds rows back until the
 * sample is full, then fixes the widths and sends out the header, the rule and the held rows;
 * later rows go straight out in the same widths. Finish must follow the last Add, or a table
 * shorter than the sample prints nothing.
 */
#include "text_table.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <utility>

#include "text.h"

namespace quil::cli {
namespace {

constexpr std::size_t kGap = 2;
constexpr std::size_t kNarrowest = 8;

// Cells show on one line: line breaks and tabs of memo texts become blanks,
// other control characters their \xHH (data never reaches a terminal as an
// escape sequence).
std::string OneLine(const std::string& text) {
  // This has to happen before widths are measured, since an escape lengthens the text: one ESC
  // character becomes the four of \x1B.
  std::string line = text;
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return Printable(line, /*keep_line_breaks=*/false);
}

std::string Fit(const std::string& text, std::size_t width, bool right, bool cut) {
  // The mark takes the last place: "Johannesburg" in width 8 becomes "Johanne~". Uncut text pushes
  // the columns after it to the right.
  if (text.size() > width) return cut ? text.substr(0, width - 1) + "~" : text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

TableStreamer::TableStreamer(std::vector<std::string> headers, std::vector<bool> right_aligned,
                             std::size_t max_width, Emit emit, std::size_t sample)
    : headers_(std::move(headers)),
      right_aligned_(std::move(right_aligned)),
      max_width_(max_width),
      emit_(std::move(emit)),
      sample_(sample) {
  for (std::string& header : headers_)
    header = OneLine(header);
}

bool TableStreamer::Add(std::vector<std::string> row) {
  for (std::string& cell : row)
    cell = OneLine(cell);
  if (decided_) return Line(row, false);
  waiting_.push_back(std::move(row));
  // A full sample is flushed as if more rows follow, even when this row turns out to be the last.
  return waiting_.size() < sample_ || Flush(/*more_follow=*/true);
}

bool TableStreamer::Finish() {
  return decided_ || Flush(/*more_follow=*/false);
}

bool TableStreamer::Flush(bool more_follow) {
  DecideWidths(more_follow);
  decided_ = true;
  if (!Line(headers_, true)) return false;
  std::vector<std::string> rule;
  for (const std::size_t width : widths_)
    rule.emplace_back(width, '-');
  if (!Line(rule, true)) return false;
  for (const auto& row : waiting_) {
    if (!Line(row, false)) return false;
  }
  waiting_.clear();
  return true;
}

void TableStreamer::DecideWidths(bool more_follow) {
  const std::size_t count = headers_.size();
  widths_.assign(count, 0);
  for (std::size_t c = 0; c < count; ++c) {
    widths_[c] = headers_[c].size();
    for (const auto& row : waiting_)
      widths_[c] = std::max(widths_[c], row[c].size());
    // Bounds count only here, so they must be set before the sample fills. A table that ends
    // earlier keeps the narrower widths its cells need.
    if (more_follow && c < bounds_.size()) widths_[c] = std::max(widths_[c], bounds_[c]);
  }
  // The test for 0 columns keeps the unsigned count - 1 from wrapping around.
  const auto total = [&] {
    return std::accumulate(widths_.begin(), widths_.end(), std::size_t{0}) +
           kGap * (count == 0 ? 0 : count - 1);
  };
  // Each round takes the whole excess from the widest column, down to 8 at the least. Widths 40
  // and 20 with the gap make 62; for a limit of 50 the first loses 12 and becomes 28. Once the
  // widest is at 8 or less the loop gives up, and lines may stay wider than the limit.
  while (max_width_ > 0 && total() > max_width_) {
    auto widest = std::max_element(widths_.begin(), widths_.end());
    if (*widest <= kNarrowest) break;
    *widest -= std::min(*widest - kNarrowest, total() - max_width_);
  }
}

// Cells and alignments are indexed by header, so a row needs at least as many cells as there are
// headers.
bool TableStreamer::Line(const std::vector<std::string>& cells, bool header) {
  std::string text;
  for (std::size_t c = 0; c < headers_.size(); ++c) {
    if (c > 0) text += std::string(kGap, ' ');
    text += Fit(cells[c], widths_[c], !header && right_aligned_[c], max_width_ > 0 || header);
  }
  return emit_(std::string(TrimRight(text)) + "\n");
}

std::string FormatTextTable(const TextTable& table, std::size_t max_width) {
  std::string out;
  // A sample one larger than the row count never fills, so Finish does the flush and the widths
  // fit every row without bounds.
  TableStreamer streamer(
      table.headers, table.right_aligned, max_width,
      [&out](std::string_view line) {
        out.append(line);
        return true;
      },
      table.rows.size() + 1);
  for (const auto& row : table.rows)
    streamer.Add(row);
  streamer.Finish();
  return out;
}

std::string CsvRecord(const std::vector<std::string>& cells, const std::vector<bool>& quote_empty) {
  std::string out;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) out += ",";
    const std::string& text = cells[c];
    // Entries missing from quote_empty count as false. The quotes let RecordReader tell an empty
    // value from none when the record is read back.
    const bool quoted_empty = text.empty() && c < quote_empty.size() && quote_empty[c];
    if (!quoted_empty && text.find_first_of(",\"\r\n") == std::string::npos) {
      out += text;
      continue;
    }
    out += "\"";
    for (const char ch : text) {
      out += ch;
      if (ch == '"') out += '"';
    }
    out += "\"";
  }
  return out + "\r\n";
}

std::string FormatCsv(const TextTable& table) {
  std::string out = CsvRecord(table.headers);
  for (const auto& row : table.rows)
    out += CsvRecord(row);
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // As a signed char, a byte above 127 would be negative and pass for a control character below
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace quil::cli
