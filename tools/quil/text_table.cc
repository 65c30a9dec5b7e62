#include "text_table.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "text.h"

namespace quil::cli {
namespace {

constexpr std::size_t kGap = 2;
constexpr std::size_t kNarrowest = 8;

// Cells show on one line: line breaks and tabs of memo texts become blanks.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return line;
}

std::string Fit(const std::string& text, std::size_t width, bool right) {
  if (text.size() > width) return text.substr(0, width - 1) + "~";
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

std::string FormatTextTable(const TextTable& table, std::size_t max_width) {
  const std::size_t count = table.headers.size();
  std::vector<std::size_t> widths(count);
  for (std::size_t c = 0; c < count; ++c) {
    widths[c] = table.headers[c].size();
    for (const auto& row : table.rows)
      widths[c] = std::max(widths[c], OneLine(row[c]).size());
  }
  const auto total = [&] {
    return std::accumulate(widths.begin(), widths.end(), std::size_t{0}) +
           kGap * (count == 0 ? 0 : count - 1);
  };
  while (max_width > 0 && total() > max_width) {
    auto widest = std::max_element(widths.begin(), widths.end());
    if (*widest <= kNarrowest) break;
    *widest -= std::min(*widest - kNarrowest, total() - max_width);
  }
  std::string out;
  const auto line = [&](const std::vector<std::string>& cells, bool header) {
    std::string text;
    for (std::size_t c = 0; c < count; ++c) {
      if (c > 0) text += std::string(kGap, ' ');
      text += Fit(OneLine(cells[c]), widths[c], !header && table.right_aligned[c]);
    }
    out.append(TrimRight(text)).append("\n");
  };
  line(table.headers, true);
  std::vector<std::string> rule;
  for (const std::size_t width : widths)
    rule.emplace_back(width, '-');
  line(rule, true);
  for (const auto& row : table.rows)
    line(row, false);
  return out;
}

std::string FormatCsv(const TextTable& table) {
  const auto field = [](const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
      quoted += c;
      if (c == '"') quoted += '"';
    }
    return quoted + "\"";
  };
  std::string out;
  const auto record = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += ",";
      out += field(cells[c]);
    }
    out += "\r\n";
  };
  record(table.headers);
  for (const auto& row : table.rows)
    record(row);
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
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
