// The index files of one table against its catalog definition and its data
// file. The files themselves are read by dbcheck's index reader, which
// reports the rules of their layout they break; what is checked here is
// what the reader cannot know: the key expression the catalog asks for, the
// header fields that expression needs, and every live record with its key.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "check/table_check.h"
#include "dbcheck/index_file.h"

namespace quil::check {
namespace {

// A key expression compiled against the data file's fields: a sum of
// fields, a single unwrapped non-character field making a typed key.
struct CompiledKey {
  // Stays 'C' for joined or wrapped terms; otherwise the type of the lone field.
  char type = 'C';
  int decimals = 0;
  // Sum of the field widths, before each format turns it into its own stored key length.
  int length = 0;
  // These point into the DataFile's vector, so they hold only while that vector is neither changed
  // nor destroyed.
  std::vector<const Field*> fields;
  std::string error;  // A term that names no field.
};

// Strips blanks but no other white space; text of blanks alone gives an empty string.
std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Looks up each upper-cased term among the field names. With a character field NAME of width 20
// and a date field BORN of width 8, NAME+DTOS(BORN) gives type C and length 28, while plain BORN
// gives type D and length 8. An unknown name returns at once with `error` set, which callers must
// test before they use the rest.
CompiledKey Compile(std::string_view expression, const DataFile& data) {
  CompiledKey key;
  // A typed key ends the loop, so a term after it is not read.
  while (!expression.empty() && key.fields.size() < 32 && key.type == 'C') {
    const std::size_t plus = expression.find('+');
    std::string term = Upper(Trim(expression.substr(0, plus)));
    expression = plus == std::string_view::npos ? std::string_view() : expression.substr(plus + 1);
    bool wrapped = false;
    for (const std::string_view prefix : {"STR(", "DTOC(", "DTOS("}) {
      if (term.starts_with(prefix)) {
        // Without a ")" the count wraps to a huge value and substr simply runs to the end of the
        // term.
        term = Trim(term.substr(prefix.size(), term.find(')') - prefix.size()));
        wrapped = true;
        break;
      }
    }
    const auto field = std::find_if(data.fields.begin(), data.fields.end(),
                                    [&term](const Field& f) { return f.name == term; });
    if (field == data.fields.end()) {
      key.error = "the key expression names " + term + ", which is not a field of the table";
      return key;
    }
    // A wrapper turns the value into text, and a field after the first is joined as text, so both
    // leave the type at C.
    if (!wrapped && field->type != 'C' && key.fields.empty()) {
      key.type = field->type;
      key.decimals = field->decimals;
    }
    key.length += field->width;
    key.fields.push_back(&*field);
  }
  return key;
}

// Joins the stored text of the fields in expression order, with nothing trimmed or put between
// them; CheckNdx and CheckNtx convert it to their own key form.
std::string KeyText(const CompiledKey& key, const DataFile& data, uint32_t record) {
  std::string text;
  for (const Field* field : key.fields)
    text += data.FieldOf(record, *field);
  return text;
}

// The storage layer's Julian day number, -1 for a blank or invalid date.
double JulianDay(std::string_view text) {
  // The digit loop reads exactly eight characters, YYYYMMDD, so a shorter text must be turned away
  // here.
  if (text.size() < 8) return -1;
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < widths[i]; ++j, ++at) {
      if (text[at] < '0' || text[at] > '9') return -1;
      parts[i] = parts[i] * 10 + (text[at] - '0');
    }
  }
  const long y = parts[0];
  const long m = parts[1];
  const long d = parts[2];
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) && y % 4000 != 0;
  // The month is tested before it indexes kDays. Under the leap rule above, 2000 has a 29
  // February, but 1900 and 4000 do not.
  if (m < 1 || m > 12 || d < 1 || d > (m == 2 && leap ? 29 : kDays[m - 1])) return -1;
  if (y == 0 && m < 3) return -1;
  // January and February count as months 10 and 11 of the year before. The leap day then falls at
  // the end of the shifted year, and one formula gives the days before any month.
  const long a = m < 3 ? 1 : 0;
  const long year = y - a;
  const long month = m + 12 * a - 3;
  const long q = year / 4000;
  const long r = year % 4000;
  // For 2000-01-01 the shifted year is 1999 and the month 10: 1 + 306 + 36159 + 693960 + 0 +
  // 1721119 = 2451545. A span of 4000 years has 1460969 days, one less than ten times 146097,
  // because year 4000 has no leap day.
  const long jdn = d + (153 * month + 2) / 5 + 1461 * (r % 100) / 4 + 146097 * (r / 100) / 4 +
                   1460969 * q + 1721119;
  return jdn > 1721119 && jdn < 25657576 ? static_cast<double>(jdn) : -1;
}

// A blank field counts as 0. The trimmed copy also supplies the terminating zero that strtod needs
// and a string_view need not have.
double NumberOf(std::string_view text) {
  const std::string trimmed = Trim(text);
  return trimmed.empty() ? 0.0 : std::strtod(trimmed.c_str(), nullptr);
}

// Keeps the bytes in the host's own order, so that a computed key can be compared with a stored
// one byte for byte.
std::string EncodeDouble(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);
  return bytes;
}

// The checks of one index file against the catalog and the data file.
class IndexCheck {
 public:
  IndexCheck(std::string file, const DataFile& data, Findings* findings)
      : file_(std::move(file)), data_(data), findings_(findings) {}

  void Add(std::string what) { findings_->Add(file_, std::move(what)); }

  // The layout rules first (the reader's), then the header against the
  // index's key expression; false when the entries cannot be judged.
  bool Read(const FileBytes& bytes, dbcheck::IndexFormat format,
            const std::string& expected_expression) {
    tree_ = dbcheck::ReadIndex(bytes, format, {.one_leaf_depth = true});
    for (std::string& problem : tree_.problems)
      Add(std::move(problem));
    if (!tree_.header_read) return false;
    const std::string expression = Trim(tree_.header.expression);
    if (!SameName(expression, expected_expression))
      Add("the key expression is \"" + expression + "\", the index needs \"" + expected_expression +
          "\"");
    key_ = Compile(expression, data_);
    if (!key_.error.empty()) {
      Add(key_.error);
      return false;
    }
    return true;
  }

  // A header field against what the key expression needs.
  void Expect(const char* what, long stored, long wanted) {
    if (stored == wanted) return;
    Add(std::string("the header's ") + what + " is " + std::to_string(stored) +
        ", the key expression needs " + std::to_string(wanted));
    header_ok_ = false;
  }

  // Every record of the data file once, with the key its expression gives.
  void CheckEntries(const std::function<std::string(uint32_t)>& key_of) {
    if (!header_ok_ || !tree_.walked) return;
    std::map<uint32_t, int> seen;
    for (const dbcheck::IndexEntry& entry : tree_.entries) {
      if (entry.record < 1 || entry.record > data_.record_count) {
        Add("an entry on page " + std::to_string(entry.page) + " names record " +
            std::to_string(entry.record) + ", the data file holds " +
            std::to_string(data_.record_count));
        continue;
      }
      if (++seen[entry.record] == 2)
        Add("record " + std::to_string(entry.record) + " has more than one entry");
      const std::string expected = key_of(entry.record);
      if (expected != entry.key)
        Add("the entry of record " + std::to_string(entry.record) + " holds the key " +
            dbcheck::PrintableKey(entry.key, tree_.numeric) + ", the key expression gives " +
            dbcheck::PrintableKey(expected, tree_.numeric));
    }
    // A deleted row keeps its entry until the table is packed, but one that
    // lost it is never reached through the index anyway: only live rows must
    // be there.
    uint32_t live = 0;
    uint32_t reached = 0;
    for (uint32_t record = 1; record <= data_.record_count; ++record) {
      if (data_.Deleted(record)) continue;
      ++live;
      if (seen.find(record) != seen.end()) {
        ++reached;
      } else {
        Add("live record " + std::to_string(record) + " has no entry");
      }
    }
    // What a walk in this index's order would count as the table's rows.
    if (reached != live)
      Add("the index reaches " + std::to_string(reached) + " of the " + std::to_string(live) +
          " live records of the data file");
  }

  const CompiledKey& key() const { return key_; }
  const dbcheck::IndexTree& tree() const { return tree_; }

 private:
  std::string file_;
  const DataFile& data_;
  Findings* findings_;
  dbcheck::IndexTree tree_;
  CompiledKey key_;
  bool header_ok_ = true;
};

void CheckNdx(const std::string& file_name, const FileBytes& file, const DataFile& data,
              const std::string& expected_expression, Findings* findings) {
  IndexCheck check(file_name, data, findings);
  if (!check.Read(file, dbcheck::IndexFormat::kNdx, expected_expression)) return;
  const CompiledKey& key = check.key();
  const bool numeric = key.type == 'N' || key.type == 'F' || key.type == 'D';
  const int key_length = numeric ? 8 : key.length;
  const int entry_size = (key_length + 8 + 3) / 4 * 4;
  const dbcheck::IndexHeader& header = check.tree().header;
  check.Expect("key length", header.key_length, key_length);
  check.Expect("keys per page", header.max_keys, 504 / entry_size);
  check.Expect("key type", header.key_type, numeric ? 1 : 0);
  check.Expect("entry size", header.entry_size, entry_size);
  // The reader refuses a page count beyond the file; one that falls short
  // leaves pages no count reaches.
  if (header.page_count * dbcheck::kNdxPageSize < file.size())
    check.Add("the header counts " + std::to_string(header.page_count) + " pages, the file holds " +
              std::to_string(file.size() / dbcheck::kNdxPageSize));
  check.CheckEntries([&](uint32_t record) {
    const std::string text = KeyText(key, data, record);
    if (key.type == 'D') return EncodeDouble(JulianDay(text));
    if (numeric) return EncodeDouble(NumberOf(text));
    return text;
  });
}

void CheckNtx(const std::string& file_name, const FileBytes& file, const DataFile& data,
              const std::string& expected_expression, Findings* findings) {
  IndexCheck check(file_name, data, findings);
  if (!check.Read(file, dbcheck::IndexFormat::kNtx, expected_expression)) return;
  const CompiledKey& key = check.key();
  const int key_length = key.length + (key.decimals > 0 ? key.decimals + 1 : 0);
  int max_items = 1020 / (key_length + 10) - 1;
  if (max_items % 2 != 0) --max_items;
  const dbcheck::IndexHeader& header = check.tree().header;
  check.Expect("item size", header.entry_size, key_length + 8);
  check.Expect("key length", header.key_length, key_length);
  check.Expect("decimals", header.decimals, key.type == 'N' ? key.decimals : 0);
  check.Expect("items per page", header.max_keys, max_items);
  check.Expect("half page", header.half_page, max_items / 2);
  check.CheckEntries([&](uint32_t record) {
    std::string text = KeyText(key, data, record);
    if (key.type != 'N') {
      text.resize(static_cast<std::size_t>(key_length), ' ');
      return text;
    }
    text = Trim(text);
    if (text.size() < static_cast<std::size_t>(key_length))
      text.insert(0, static_cast<std::size_t>(key_length) - text.size(), ' ');
    std::replace(text.begin(), text.end(), ' ', '0');
    return text;
  });
}

}  // namespace

// Index files are numbered from 1 in catalog order. One that is missing or unreadable is reported
// and passed over, so the rest are still checked. Format 2 selects NTX, any other value NDX.
void CheckIndexFiles(const CatalogTable& table, const std::string& directory, const DataFile& data,
                     Findings* findings) {
  for (std::size_t i = 0; i < table.indexes.size(); ++i) {
    const std::string name = IndexFileName(table, static_cast<int>(i + 1));
    const std::optional<std::string> path = FindFile(directory, name);
    if (!path) {
      findings->Add(name, "the index file is missing");
      continue;
    }
    // Later findings carry the name on disk, which may differ in case from the expected one.
    const std::string file_name = BaseName(*path);
    const std::optional<FileBytes> file = ReadWholeFile(*path);
    if (!file) {
      findings->Add(file_name, "the index file cannot be read");
      continue;
    }
    const std::string expression = KeyExpression(table, table.indexes[i]);
    if (table.index_format == 2) {
      CheckNtx(file_name, *file, data, expression, findings);
    } else {
      CheckNdx(file_name, *file, data, expression, findings);
    }
  }
}

}  // namespace quil::check
