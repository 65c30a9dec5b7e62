/*
 * Reads a schema listing into a Schema and, the other way, extends a listing with option lines
 * made from a catalog's facts. Parser walks the lines once through a shared index: six title
 * lines, then for each table a heading, columns up to an empty line, and key or option lines until
 * the next heading. Mistakes are added with their line number to the caller's list and reading
 * goes on, so one pass can report several. The lines OptionLines writes use the keywords
 * ParseOptionLine reads, so a change to one needs the same change in the other.
 */
#include "schema_text.h"

#include <charconv>

#include "quilbase.h"
#include "text.h"

namespace quil::cli {
namespace {

constexpr std::string_view kIndent = "   ";
// Counted from 0, so 44 is the 45th character, where the type starts.
constexpr std::size_t kTypeColumn = 3 + 41;  // Indent and name field.
constexpr std::string_view kBaseMarker = "   (data in ";
constexpr std::string_view kBaseEnd = " in Vantor format)";
constexpr std::string_view kDerivedEnd = "   (Derived Table)";
constexpr std::string_view kDefaultStart = "  Default \"";

// The lines are views into `text`, which must outlive them. A final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b", and "a\n\n" gives "a" and "".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads a whole number at the start of `text` (after blanks) and moves past it.
template <typename Int>
bool TakeNumber(std::string_view& text, Int* value) {
  // from_chars skips no blanks itself. It also fails on a number too large for Int, such as 40000
  // for a 16-bit one, and stops at the first character that is no digit: "12,3" gives 12 and
  // leaves ",3".
  text = TrimLeft(text);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (result.ec != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()));
  return true;
}

// The text between the first and the last double quote of `text`, which
// must hold nothing else.
bool TakeQuoted(std::string_view text, std::string* value) {
  text = Trim(text);
  // The size test keeps a lone quote from serving as both ends. Quotes further in are kept as
  // text, so "a"b" between its outer quotes yields a"b.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  *value = std::string(text.substr(1, text.size() - 2));
  return true;
}

// Good for one Parse only, since that moves the schema out and leaves the position at the end. The
// error list belongs to the caller and must not be null.
class Parser {
 public:
  explicit Parser(std::vector<SchemaError>* errors) : errors_(errors) {}

  Schema Parse(std::string_view text) {
    lines_ = SplitLines(text);
    ParseTitle();
    // ParseTitle leaves at_ at 6, the first line after the title block. ParseHeading may move it
    // one further.
    for (; at_ < lines_.size(); ++at_) {
      const std::string_view line = lines_[at_];
      if (line.empty()) {
        // From here to the next heading, indented lines are keys and options. More empty lines
        // between those groups change nothing.
        in_columns_ = false;
        continue;
      }
      if (!line.starts_with(kIndent)) {
        // No indent means a heading, whatever part of a table came before.
        ParseHeading(line);
      } else if (schema_.tables.empty()) {
        // Stopping here also protects Table(), which may not be called while the table list is
        // empty.
        Error(
            "a table heading such as \"Calls   (data in CALLS.DBF in Vantor format)\" was "
            "expected");
      } else if (in_columns_) {
        ParseColumn(line);
      } else {
        ParseGroupLine(line.substr(kIndent.size()));
      }
    }
    // Said only when nothing else was reported; a refused heading has already explained why there
    // is no table.
    if (schema_.tables.empty() && errors_->empty()) Error("the schema lists no tables");
    return std::move(schema_);
  }

 private:
  // at_ counts from 0, people count lines from 1.
  int LineNumber() const { return static_cast<int>(at_) + 1; }
  void Error(std::string message) { errors_->push_back({LineNumber(), std::move(message)}); }
  // The table being filled, the last one whose heading was accepted. Needs at least one.
  SchemaTable& Table() { return schema_.tables.back(); }

  void ParseTitle() {
    constexpr std::string_view kTitle = "Schema For Catalog \"";
    const std::string_view title = lines_.empty() ? std::string_view() : lines_[0];
    // kTitle itself ends in a quote, so without the size test a title cut off right after it would
    // pass, and the length below would wrap. An empty name in two quotes is accepted.
    if (!title.starts_with(kTitle) || !title.ends_with('"') || title.size() <= kTitle.size()) {
      Error("the first line must be Schema For Catalog \"NAME\"");
    } else {
      schema_.catalog_name =
          std::string(title.substr(kTitle.size(), title.size() - kTitle.size() - 1));
    }
    const std::string_view expected[] = {{}, {}, "", "Tables", "======", ""};
    // Runs on at_ itself so that Error names the right line.
    for (at_ = 1; at_ < std::size(expected); ++at_) {
      const std::string_view line = at_ < lines_.size() ? lines_[at_] : std::string_view();
      if (at_ == 1) {
        if (line.empty() || line.find_first_not_of('=') != std::string_view::npos)
          Error("a line of \"=\" was expected under the title");
      } else if (line != expected[at_]) {
        Error(expected[at_].empty() ? "an empty line was expected"
                                    : "\"" + std::string(expected[at_]) + "\" was expected");
      }
    }
  }

  void ParseHeading(std::string_view line) {
    SchemaTable table;
    table.line = LineNumber();
    // A derived table has no data file, so its file_name stays unset.
    if (line.ends_with(kDerivedEnd)) {
      table.derived = true;
      table.name = std::string(line.substr(0, line.size() - kDerivedEnd.size()));
    } else if (const std::size_t marker = line.find(kBaseMarker);
               marker != std::string_view::npos && line.ends_with(kBaseEnd)) {
      // "Calls   (data in CALLS.DBF in Vantor format)" gives the name "Calls" and the file
      // "CALLS.DBF".
      table.name = std::string(line.substr(0, marker));
      const std::size_t from = marker + kBaseMarker.size();
      table.file_name = std::string(line.substr(from, line.size() - kBaseEnd.size() - from));
    } else {
      Error(
          "a table heading ends in \"   (data in FILE in Vantor format)\" or "
          "\"   (Derived Table)\"");
      return;
    }
    schema_.tables.push_back(std::move(table));
    // The empty line after the heading is stepped over here because Parse would take it as the end
    // of the columns.
    in_columns_ = true;
    // The heading is followed by an empty line, then the columns.
    if (at_ + 1 < lines_.size() && lines_[at_ + 1].empty()) ++at_;
  }

  void ParseColumn(std::string_view line) {
    // Character 44 must be a blank between name and type, which leaves at most 40 characters for
    // the name.
    if (line.size() <= kTypeColumn || line[kTypeColumn - 1] != ' ') {
      Error("a column line has the name in characters 4 to 44 and its type from character 45");
      return;
    }
    SchemaColumn column;
    column.line = LineNumber();
    column.name = std::string(TrimRight(line.substr(3, 41)));
    std::string_view rest = line.substr(kTypeColumn);
    struct TypeWord {
      std::string_view word;
      std::int16_t type;
    };
    constexpr TypeWord kTypes[] = {
        {"Character ", QXType_Character}, {"Numeric ", QXType_Numeric},
        {"AutoKey ", QXType_AutoKey},     {"Date ", QXType_Date},
        {"Logical ", QXType_Logical},     {"Memo ", QXType_Memo},
        {"Binary ", QXType_Binary},
    };
    for (const TypeWord& t : kTypes) {
      // The second test takes a type word that ends the line, such as "Date" without its blank.
      if (rest.starts_with(t.word) || rest == TrimRight(t.word)) {
        column.type = t.type;
        // The min matters for such a word: "Date" has 4 characters, the table's entry 5, and
        // removing more than is there is undefined.
        rest.remove_prefix(std::min(rest.size(), t.word.size()));
        break;
      }
    }
    // Still 0 means that no word matched; this needs SchemaColumn to start with type 0 and every
    // listed type to be nonzero.
    if (column.type == 0) {
      Error("unknown column type \"" + std::string(TrimRight(rest.substr(0, rest.find(' ')))) +
            "\" (Character, Numeric, AutoKey, Date, Logical, Memo or Binary)");
      return;
    }
    const bool sized = column.type == QXType_Character || column.type == QXType_Numeric ||
                       column.type == QXType_AutoKey;
    // Each TakeNumber moves `rest` on: after the type word, "10 2  Default "0"" gives width 10,
    // then decimals 2, and leaves the default with its leading blanks.
    if (sized && !TakeNumber(rest, &column.width)) {
      Error("the width of column \"" + column.name + "\" is missing");
      return;
    }
    if (column.type == QXType_Numeric && !TakeNumber(rest, &column.decimals)) {
      Error("the decimals of column \"" + column.name + "\" are missing");
      return;
    }
    // Only the right end is trimmed, because kDefaultStart begins with two blanks that must still
    // be there.
    rest = TrimRight(rest);
    // Only blanks may stand before the default, and the size test demands a closing quote apart
    // from the opening one. AutoKey and Binary columns take no default here, so such text is
    // reported as unexpected; a Binary default has its own option line.
    if (const std::size_t at = rest.find(kDefaultStart);
        !rest.empty() && column.type != QXType_AutoKey && column.type != QXType_Binary &&
        at != std::string_view::npos && TrimLeft(rest.substr(0, at)).empty() &&
        rest.ends_with('"') && rest.size() > at + kDefaultStart.size()) {
      const std::size_t from = at + kDefaultStart.size();
      column.default_text = std::string(rest.substr(from, rest.size() - from - 1));
    } else if (!TrimLeft(rest).empty()) {
      Error("unexpected text \"" + std::string(TrimLeft(rest)) + "\" after column \"" +
            column.name + "\"");
      return;
    }
    // Reached only by a line read to its end; a faulty one leaves an error and no column.
    Table().columns.push_back(std::move(column));
  }

  // The key groups and the optional lines.
  void ParseGroupLine(std::string_view line) {
    if (line.starts_with("Primary Key (") && line.ends_with(')')) {
      // A second key is reported and then replaces the first.
      if (Table().primary_key) Error("table \"" + Table().name + "\" lists a second primary key");
      Table().primary_key = SchemaKey{LineNumber(), std::string(Between(line, "(", ")")), {}};
    } else if (line.starts_with("Foreign Key (")) {
      constexpr std::string_view kReferences = ") references ";
      const std::size_t at = line.find(kReferences);
      if (at == std::string_view::npos) {
        Error("a foreign key reads Foreign Key (COLUMNS) references TABLE");
        return;
      }
      // 13 is the length of "Foreign Key (". With "Foreign Key (Client) references CLIENTS", `at`
      // is 19, so the columns are the 6 characters "Client" and the table is "CLIENTS".
      Table().foreign_keys.push_back(
          {LineNumber(), std::string(line.substr(13, at - 13)),
           std::string(TrimRight(line.substr(at + kReferences.size())))});
    } else if (line.starts_with("Index (") && line.ends_with(')')) {
      Table().indexes.push_back({LineNumber(), std::string(Between(line, "(", ")")), {}});
    } else {
      // "Foreign Key Options" also ends up here, since the test above includes the opening
      // parenthesis.
      ParseOptionLine(line);
    }
  }

  // From the first `open` to the last `close`, so parentheses inside a key text survive. Both must
  // be in the line; the callers test that first.
  static std::string_view Between(std::string_view line, std::string_view open,
                                  std::string_view close) {
    const std::size_t from = line.find(open) + open.size();
    return line.substr(from, line.rfind(close) - from);
  }

  // Each Option call that matches cuts its keyword off `line`, leaving the value. A repeated line
  // replaces the earlier value, except that Binary Default lines add up, one for each column.
  void ParseOptionLine(std::string_view line) {
    SchemaTable& table = Table();
    std::string text;
    if (Option(line, "Index Name ")) {
      if (!TakeQuoted(line, &text)) return QuoteError("Index Name");
      table.index_name = text;
    } else if (Option(line, "Format ")) {
      ParseFormat(line);
    } else if (Option(line, "Previous Extension ")) {
      if (!TakeQuoted(line, &text)) return QuoteError("Previous Extension");
      table.previous_extension = text;
    } else if (Option(line, "Character Overflows ")) {
      table.character_overflows = Setting(line, "Character Overflows");
    } else if (Option(line, "Numeric Overflows ")) {
      table.numeric_overflows = Setting(line, "Numeric Overflows");
    } else if (Option(line, "Conversion Errors ")) {
      table.conversion_errors = Setting(line, "Conversion Errors");
    } else if (Option(line, "Column Ids ")) {
      table.column_ids = NumberList<std::int32_t>(line, "Column Ids");
      table.column_ids_line = LineNumber();
    } else if (Option(line, "Foreign Key Options ")) {
      table.foreign_key_options = NumberList<std::int16_t>(line, "Foreign Key Options");
      table.foreign_key_options_line = LineNumber();
    } else if (Option(line, "Binary Default ")) {
      // The column's name runs to the first quote, so it may contain blanks; the text then runs to
      // the last quote.
      const std::size_t quote = line.find('"');
      if (quote == std::string_view::npos || !TakeQuoted(line.substr(quote), &text))
        return QuoteError("Binary Default COLUMN");
      table.binary_defaults.emplace_back(std::string(TrimRight(line.substr(0, quote))), text);
    } else if (Option(line, "Expression ")) {
      if (!TakeQuoted(line, &text)) return QuoteError("Expression");
      table.expression = text;
    } else {
      Error("unexpected line \"" + std::string(line) +
            "\" (expected Primary Key, Foreign Key, Index or one of the optional lines)");
    }
  }

  // Changes `line` only on a match, so the next keyword and the final error message see it whole.
  static bool Option(std::string_view& line, std::string_view keyword) {
    if (!line.starts_with(keyword)) return false;
    line.remove_prefix(keyword.size());
    return true;
  }
  void QuoteError(std::string_view keyword) {
    Error(std::string(keyword) + " takes its text in double quotes");
  }

  // Takes one number and nothing after it. An empty result keeps a refused setting apart from a
  // real 0.
  std::optional<std::int16_t> Setting(std::string_view text, std::string_view keyword) {
    std::int16_t value = 0;
    if (!TakeNumber(text, &value) || !TrimLeft(text).empty()) {
      Error(std::string(keyword) + " takes a number");
      return std::nullopt;
    }
    return value;
  }

  // Reads "3, 1, 2" as 3, 1, 2. A number must follow each comma and the list may not be empty, so
  // "3," is refused as a whole; OptionLines therefore writes no line for an empty list.
  template <typename Int>
  std::optional<std::vector<Int>> NumberList(std::string_view text, std::string_view keyword) {
    std::vector<Int> values;
    while (true) {
      Int value = 0;
      if (!TakeNumber(text, &value)) {
        Error(std::string(keyword) + " takes numbers separated by \",\"");
        return std::nullopt;
      }
      values.push_back(value);
      text = TrimLeft(text);
      if (text.empty()) return values;
      if (text.front() != ',') {
        Error(std::string(keyword) + " takes numbers separated by \",\"");
        return std::nullopt;
      }
      text.remove_prefix(1);
    }
  }

  void ParseFormat(std::string_view text) {
    const std::string_view words = Trim(text);
    const std::size_t space = words.find(' ');
    const std::string_view data = words.substr(0, space);
    // Everything after the data format counts as the index word, so a third word makes it match
    // nothing and the line is refused.
    const std::string_view index =
        space == std::string_view::npos ? std::string_view() : TrimLeft(words.substr(space));
    std::int16_t data_format = 0;
    std::int16_t index_format = 0;
    if (data == "dBase3") data_format = QXFormat_dBase3;
    if (data == "dBase4") data_format = QXFormat_dBase4;
    if (index == "NDX") index_format = QXIndex_NDX;
    if (index == "NTX") index_format = QXIndex_NTX;
    if (data_format == 0 || index_format == 0) {
      Error("Format takes a data format (dBase3 or dBase4) and an index format (NDX or NTX)");
      return;
    }
    // One number carries both: the data format plus 256 times the index format.
    Table().format = static_cast<std::int16_t>(data_format + 256 * index_format);
  }

  std::vector<SchemaError>* errors_;
  // Views into the text given to Parse, usable only while that text lives.
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
  bool in_columns_ = false;
  Schema schema_;
};

std::string Join(const auto& values) {
  std::string text;
  for (const auto& value : values) {
    if (!text.empty()) text += ", ";
    text += std::to_string(value);
  }
  return text;
}

// The lines begin with the same three blanks as kIndent; without them the reader would take them
// for headings.
std::vector<std::string> OptionLines(const dbcheck::CatalogTable& table) {
  // A table of any other kind gets its expression and none of the settings below.
  if (table.kind != 1) return {"   Expression \"" + table.expression + "\""};
  std::vector<std::string> lines;
  lines.push_back("   Index Name \"" + table.index_name + "\"");
  const int data = table.data_format;
  const int index = table.index_format;
  // Any data format but dBase4 is written as dBase3, and any index format but NTX as NDX.
  lines.push_back(std::string("   Format ") + (data == QXFormat_dBase4 ? "dBase4" : "dBase3") +
                  (index == QXIndex_NTX ? " NTX" : " NDX"));
  if (!table.previous_extension.empty())
    lines.push_back("   Previous Extension \"" + table.previous_extension + "\"");
  // These three are written even when 0, unlike the lines that are left out when empty.
  lines.push_back("   Character Overflows " + std::to_string(table.character_overflows));
  lines.push_back("   Numeric Overflows " + std::to_string(table.numeric_overflows));
  lines.push_back("   Conversion Errors " + std::to_string(table.conversion_errors));
  // The ids stand in column order and carry no names, so their position alone ties them to the
  // columns. The foreign key options below work the same way.
  std::vector<std::uint32_t> ids;
  for (const dbcheck::CatalogColumn& column : table.columns) {
    ids.push_back(column.id);
  }
  if (!ids.empty()) lines.push_back("   Column Ids " + Join(ids));
  std::vector<std::uint16_t> options;
  for (const dbcheck::CatalogForeignKey& key : table.foreign_keys)
    options.push_back(key.options);
  if (!options.empty()) lines.push_back("   Foreign Key Options " + Join(options));
  // Binary defaults are written here because ParseColumn accepts none on a Binary column's own
  // line.
  for (const dbcheck::CatalogColumn& column : table.columns) {
    if (column.type == QXType_Binary && !column.default_text.empty())
      lines.push_back("   Binary Default " + column.name + " \"" + column.default_text + "\"");
  }
  return lines;
}

}  // namespace

Schema ParseSchemaText(std::string_view text, std::vector<SchemaError>* errors) {
  return Parser(errors).Parse(text);
}

std::string FullSchemaText(std::string_view listing, const dbcheck::CatalogFile& facts) {
  // Each table's block ends with an empty line; its optional lines follow
  // as one more group, before the next table's heading.
  std::string out;
  // Headings seen so far, so the open table is facts.tables[table - 1]. Tables are paired by
  // position, not by name: the listing and the facts must have the same order.
  std::size_t table = 0;
  const auto close_table = [&] {
    // Nothing is open before the first heading, and a listing with more tables than the facts gets
    // no option lines for the extra ones.
    if (table == 0 || table > facts.tables.size()) return;
    for (const std::string& line : OptionLines(facts.tables[table - 1]))
      out += line + "\r\n";
    out += "\r\n";
  };
  const std::vector<std::string_view> lines = SplitLines(listing);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // The first 6 lines are the title block, whose unindented "Tables" would otherwise count as a
    // heading and shift the pairing by one.
    if (i >= 6 && !line.empty() && !line.starts_with(kIndent)) {
      close_table();
      ++table;
    }
    out += std::string(line) + "\r\n";
  }
  // No heading follows the last table, so its lines are added here.
  close_table();
  return out;
}

}  // namespace quil::cli
