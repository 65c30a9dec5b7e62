// The index files of one table: NDX (512-byte pages, page numbers, keys in
// leaves only) and NTX (1024-byte pages, byte offsets, every key once).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "check/table_check.h"

namespace quil::check {
namespace {

// Tests the index files of one table against its data file. The key expression stored in an index
// is compiled against the data file's fields, and the page layout that follows from it must agree
// with the header before the tree is walked. A recursive walk then gathers the entries in tree
// order into one IndexWalk and reports structural damage on the way. Last, the entries are tested
// for ascending keys and compared with the keys computed from the rows. The DataFile must be
// loaded beforehand, since fields, record count and deletion flags come from it.
constexpr std::size_t kNdxPage = 512;
constexpr std::size_t kNtxPage = 1024;
// Bounds the recursion on a long chain of distinct pages. The root has depth 0, so depth 64 is
// still walked and 65 is refused.
constexpr int kMaxDepth = 64;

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

// Text of another length than eight bytes decodes as 0.
double DecodeDouble(std::string_view bytes) {
  double value = 0;
  if (bytes.size() == 8) std::memcpy(&value, bytes.data(), 8);
  return value;
}

struct Entry {
  // Counts from 1; it comes straight from the file and is not range-checked until CheckEntries.
  uint32_t record = 0;
  std::string key;  // As stored in the file.
  // A page number for NDX, a byte offset for NTX.
  std::size_t page = 0;
};

// What both formats share once their trees have been walked.
struct IndexWalk {
  std::string file;
  const DataFile* data = nullptr;
  CompiledKey key;
  bool numeric = false;        // Keys compared as doubles (NDX numeric and date keys).
  std::vector<Entry> entries;  // In tree order.
  // Pages already walked. One met again is reported and not followed, which also ends cycles.
  std::set<std::size_t> visited;
  // Depth of the first leaf met, -1 before that; later leaves are measured against it.
  int leaf_depth = -1;
  Findings* findings = nullptr;

  void Add(std::string what) { findings->Add(file, std::move(what)); }
  // The raw bytes of a double do not sort by value, so numeric keys are decoded first. Other keys
  // compare as unsigned bytes.
  int Compare(std::string_view a, std::string_view b) const {
    if (numeric) {
      const double x = DecodeDouble(a);
      const double y = DecodeDouble(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  void Leaf(int depth, std::size_t page) {
    if (leaf_depth < 0) leaf_depth = depth;
    if (depth != leaf_depth)
      Add("leaf page " + std::to_string(page) + " lies at depth " + std::to_string(depth) +
          ", other leaves at " + std::to_string(leaf_depth));
  }
};

std::string Printable(std::string_view key, bool numeric) {
  if (numeric) {
    char text[40];
    // Seventeen significant digits are enough to tell two unequal doubles apart in a message.
    std::snprintf(text, sizeof text, "%.17g", DecodeDouble(key));
    return text;
  }
  std::string text = "\"";
  // The cast keeps bytes from 0x80 up from counting as negative and being replaced by "?".
  for (const char c : key)
    text += (static_cast<unsigned char>(c) < ' ') ? '?' : c;
  return text + "\"";
}

// Key order along the tree, then every record of the data file once, with
// the key its expression gives.
void CheckEntries(const IndexWalk& walk, const std::function<std::string(uint32_t)>& key_of) {
  const DataFile& data = *walk.data;
  // Neighbours suffice: if no adjacent pair is out of order, the whole list ascends. Equal keys
  // pass, so several records may share one.
  for (std::size_t i = 1; i < walk.entries.size(); ++i) {
    const Entry& before = walk.entries[i - 1];
    const Entry& after = walk.entries[i];
    if (walk.Compare(before.key, after.key) > 0) {
      walk.findings->Add(walk.file, "keys out of order: " + Printable(before.key, walk.numeric) +
                                        " (record " + std::to_string(before.record) +
                                        ") comes before " + Printable(after.key, walk.numeric) +
                                        " (record " + std::to_string(after.record) + ", page " +
                                        std::to_string(after.page) + ")");
    }
  }
  std::map<uint32_t, int> seen;
  for (const Entry& entry : walk.entries) {
    // Comes before key_of, which reads the row: a number outside 1..record_count has none.
    if (entry.record < 1 || entry.record > data.record_count) {
      walk.findings->Add(walk.file, "an entry on page " + std::to_string(entry.page) +
                                        " names record " + std::to_string(entry.record) +
                                        ", the data file holds " +
                                        std::to_string(data.record_count));
      continue;
    }
    // Testing for exactly 2 reports a record once, even if it has three or more entries.
    if (++seen[entry.record] == 2) {
      walk.findings->Add(walk.file,
                         "record " + std::to_string(entry.record) + " has more than one entry");
    }
    const std::string expected = key_of(entry.record);
    // Compares the stored bytes rather than using Compare, so padding and bit patterns must match
    // too.
    if (expected != entry.key) {
      walk.findings->Add(walk.file, "the entry of record " + std::to_string(entry.record) +
                                        " holds the key " + Printable(entry.key, walk.numeric) +
                                        ", the key expression gives " +
                                        Printable(expected, walk.numeric));
    }
  }
  // A deleted row keeps its entry until the table is packed, but one that
  // lost it is never reached through the index anyway: only live rows must
  // be there.
  for (uint32_t record = 1; record <= data.record_count; ++record) {
    // An entry with a wrong key is in `seen` as well, so its record is not also called missing.
    if (!data.Deleted(record) && seen.find(record) == seen.end())
      walk.findings->Add(walk.file, "live record " + std::to_string(record) + " has no entry");
  }
}

// Both stay empty when a subtree yields no key, whether it holds none or its page was refused; the
// comparisons with it are then skipped.
struct Bounds {
  std::optional<std::string> low;
  std::optional<std::string> high;
};

// Walks an NDX subtree; returns the smallest and greatest keys under it.
Bounds WalkNdx(IndexWalk& walk, const FileBytes& file, uint32_t page, uint32_t page_count,
               int entry_size, int max_keys, int key_length, int depth) {
  Bounds bounds;
  const std::size_t at = page * kNdxPage;
  // Page 0 is the header, so a link to it is refused like one past the end.
  if (page == 0 || page >= page_count || !file.Has(at, kNdxPage)) {
    walk.Add("a branch entry leads to page " + std::to_string(page) + ", outside the file");
    return bounds;
  }
  if (depth > kMaxDepth) {
    walk.Add("the tree is deeper than " + std::to_string(kMaxDepth) + " levels at page " +
             std::to_string(page));
    return bounds;
  }
  if (!walk.visited.insert(page).second) {
    walk.Add("page " + std::to_string(page) + " is reached a second time");
    return bounds;
  }
  const int keys = file.U16(at);
  // Must precede the entry reads: within this limit the entries, and the child link after the last
  // one, stay inside the page. With 16-byte entries, 4 + 31 * 16 = 500, and that link ends at byte
  // 504.
  if (keys > max_keys) {
    walk.Add("page " + std::to_string(page) + " holds " + std::to_string(keys) +
             " keys, more than the " + std::to_string(max_keys) + " a page can hold");
    return bounds;
  }
  // An entry holds a child page (4 bytes), a record number (4 bytes) and then the key.
  const auto entry = [&](int i) { return at + 4 + static_cast<std::size_t>(i * entry_size); };
  const auto key = [&](int i) {
    return std::string(file.Slice(entry(i) + 8, static_cast<std::size_t>(key_length)));
  };
  // The first child link alone decides: 0 makes the page a leaf, even when it has no keys.
  if (file.U32(entry(0)) == 0) {
    walk.Leaf(depth, page);
    for (int i = 0; i < keys; ++i) {
      if (file.U32(entry(i)) != 0)
        walk.Add("leaf page " + std::to_string(page) + " has a child in entry " +
                 std::to_string(i + 1));
      walk.entries.push_back({file.U32(entry(i) + 4), key(i), page});
    }
    // Takes the leaf to be in order; disorder within it is left to CheckEntries.
    if (keys > 0) bounds = {key(0), key(keys - 1)};
    return bounds;
  }
  // A branch has one more child than keys, hence the "<=".
  for (int i = 0; i <= keys; ++i) {
    const Bounds child = WalkNdx(walk, file, file.U32(entry(i)), page_count, entry_size, max_keys,
                                 key_length, depth + 1);
    if (!bounds.low) bounds.low = child.low;
    if (child.high) bounds.high = child.high;
    // A key must not be below its own subtree, nor above the next one. With keys 10 and 20, the
    // second child may hold 10 to 20, both included.
    if (i < keys && child.high && walk.Compare(*child.high, key(i)) > 0)
      walk.Add("branch page " + std::to_string(page) + " entry " + std::to_string(i + 1) +
               " holds " + Printable(key(i), walk.numeric) + ", below the greatest key " +
               Printable(*child.high, walk.numeric) + " of its subtree");
    if (i > 0 && child.low && walk.Compare(*child.low, key(i - 1)) < 0)
      walk.Add("branch page " + std::to_string(page) + " entry " + std::to_string(i + 1) +
               " leads to keys from " + Printable(*child.low, walk.numeric) +
               ", below the entry before it " + Printable(key(i - 1), walk.numeric));
  }
  return bounds;
}

void CheckNdx(const std::string& file_name, const FileBytes& file, const DataFile& data,
              const std::string& expected_expression, Findings* findings) {
  IndexWalk walk;
  walk.file = file_name;
  walk.data = &data;
  walk.findings = findings;
  if (!file.Has(0, 2 * kNdxPage) || file.size() % kNdxPage != 0) {
    walk.Add("the file is " + std::to_string(file.size()) +
             " bytes long, not a header and whole pages");
    if (!file.Has(0, kNdxPage)) return;
  }
  const std::string expression = Trim(file.Text(24, kNdxPage - 24));
  if (!SameName(expression, expected_expression))
    walk.Add("the key expression is \"" + expression + "\", the index needs \"" +
             expected_expression + "\"");
  // Uses the file's own expression even if it differs from the expected one, so the keys are
  // judged by what the header says they are.
  walk.key = Compile(expression, data);
  if (!walk.key.error.empty()) {
    walk.Add(walk.key.error);
    return;
  }
  walk.numeric = walk.key.type == 'N' || walk.key.type == 'F' || walk.key.type == 'D';
  const int key_length = walk.numeric ? 8 : walk.key.length;
  // Rounded up to a multiple of 4. A 10-byte key needs 18 bytes and gets 20, so 504 / 20 = 25 keys
  // fit a page; a double gets 16, which makes 31.
  const int entry_size = (key_length + 8 + 3) / 4 * 4;
  const int max_keys = 504 / entry_size;
  const uint32_t root = file.U32(0);
  const uint32_t page_count = file.U32(4);
  bool header_ok = true;
  // Notes a mismatch and goes on, so that several wrong header fields are reported together.
  const auto expect = [&](const char* what, long stored, long wanted) {
    if (stored == wanted) return;
    walk.Add(std::string("the header's ") + what + " is " + std::to_string(stored) +
             ", the key expression needs " + std::to_string(wanted));
    header_ok = false;
  };
  expect("key length", file.U16(12), key_length);
  expect("keys per page", file.U16(14), max_keys);
  expect("key type", file.U16(16), walk.numeric ? 1 : 0);
  expect("entry size", file.U16(18), entry_size);
  // With another layout the walk would read keys at wrong offsets.
  if (!header_ok) return;
  if (page_count * kNdxPage != file.size())
    walk.Add("the header counts " + std::to_string(page_count) + " pages, the file holds " +
             std::to_string(file.size() / kNdxPage));
  // The smaller count wins, so a link is refused when it passes either the header's count or the
  // real end.
  const uint32_t pages =
      std::min<uint32_t>(page_count, static_cast<uint32_t>(file.size() / kNdxPage));
  if (root == 0 || root >= pages) {
    walk.Add("the root page " + std::to_string(root) + " lies outside the file");
    return;
  }
  WalkNdx(walk, file, root, pages, entry_size, max_keys, key_length, 0);
  CheckEntries(walk, [&](uint32_t record) {
    const std::string text = KeyText(walk.key, data, record);
    // Dates come first, because `numeric` is true for them too.
    if (walk.key.type == 'D') return EncodeDouble(JulianDay(text));
    if (walk.numeric) return EncodeDouble(NumberOf(text));
    return text;
  });
}

// Walks an NTX subtree in order; returns the smallest and greatest keys.
Bounds WalkNtx(IndexWalk& walk, const FileBytes& file, std::size_t page, int item_size,
               int max_items, int key_length, int depth) {
  Bounds bounds;
  // Links are file offsets: 0 is the header, and pages start at multiples of 1024. The root offset
  // is tested here as well, since CheckNtx passes it on unchecked.
  if (page == 0 || page % kNtxPage != 0 || !file.Has(page, kNtxPage)) {
    walk.Add("a branch item leads to offset " + std::to_string(page) + ", not a page of the file");
    return bounds;
  }
  if (depth > kMaxDepth) {
    walk.Add("the tree is deeper than " + std::to_string(kMaxDepth) + " levels at offset " +
             std::to_string(page));
    return bounds;
  }
  if (!walk.visited.insert(page).second) {
    walk.Add("the page at " + std::to_string(page) + " is reached a second time");
    return bounds;
  }
  const int keys = file.U16(page);
  if (keys > max_items) {
    walk.Add("the page at " + std::to_string(page) + " holds " + std::to_string(keys) +
             " keys, more than the " + std::to_string(max_items) + " a page can hold");
    return bounds;
  }
  std::vector<std::size_t> items;
  // Reads one offset more than there are keys, for the item that carries the last child link. Item
  // 0 therefore exists even on a page without keys.
  for (int i = 0; i <= keys; ++i) {
    const std::size_t offset = file.U16(page + 2 + 2 * static_cast<std::size_t>(i));
    // An offset below 2 would fall on the key count, and the whole item must end within the page.
    if (offset < 2 || offset + static_cast<std::size_t>(item_size) > kNtxPage) {
      walk.Add("the page at " + std::to_string(page) + " places item " + std::to_string(i) +
               " at " + std::to_string(offset) + ", outside the page");
      return bounds;
    }
    items.push_back(page + offset);
  }
  const auto key = [&](int i) {
    return std::string(
        file.Slice(items[static_cast<std::size_t>(i)] + 8, static_cast<std::size_t>(key_length)));
  };
  const auto record = [&](int i) { return file.U32(items[static_cast<std::size_t>(i)] + 4); };
  const auto child = [&](int i) { return file.U32(items[static_cast<std::size_t>(i)]); };
  const auto note = [&](const std::string& k) {
    if (!bounds.low) bounds.low = k;
    bounds.high = k;
  };
  if (child(0) == 0) {
    walk.Leaf(depth, page);
    for (int i = 0; i < keys; ++i) {
      walk.entries.push_back({record(i), key(i), page});
      note(key(i));
    }
    return bounds;
  }
  // Goes child, key, next child. Branch keys are entries themselves here, so CheckEntries meets a
  // misplaced one as a neighbour out of order, and the separator tests of WalkNdx are not needed.
  for (int i = 0; i <= keys; ++i) {
    const Bounds below = WalkNtx(walk, file, child(i), item_size, max_items, key_length, depth + 1);
    if (below.low) note(*below.low);
    if (below.high) note(*below.high);
    if (i < keys) {
      walk.entries.push_back({record(i), key(i), page});
      note(key(i));
    }
  }
  return bounds;
}

void CheckNtx(const std::string& file_name, const FileBytes& file, const DataFile& data,
              const std::string& expected_expression, Findings* findings) {
  IndexWalk walk;
  walk.file = file_name;
  walk.data = &data;
  walk.findings = findings;
  if (!file.Has(0, 2 * kNtxPage) || file.size() % kNtxPage != 0) {
    walk.Add("the file is " + std::to_string(file.size()) +
             " bytes long, not a header and whole pages");
    if (!file.Has(0, kNtxPage)) return;
  }
  if (file.U16(0) != 6 || file.U16(2) != 1) {
    walk.Add("the header's signature is not that of an NTX index");
    return;
  }
  const std::string expression = Trim(file.Text(22, 256));
  if (!SameName(expression, expected_expression))
    walk.Add("the key expression is \"" + expression + "\", the index needs \"" +
             expected_expression + "\"");
  walk.key = Compile(expression, data);
  if (!walk.key.error.empty()) {
    walk.Add(walk.key.error);
    return;
  }
  // A lone field with decimals gets their count and one more on top of its width: width 10 with 2
  // decimals makes 13.
  const int key_length = walk.key.length + (walk.key.decimals > 0 ? walk.key.decimals + 1 : 0);
  // An item costs its key, 8 bytes ahead of it and a 2-byte offset, and one place is kept for the
  // extra item. A 10-byte key gives 1020 / 20 - 1 = 50; an 8-byte one gives 55, lowered to the
  // even 54.
  int max_items = 1020 / (key_length + 10) - 1;
  if (max_items % 2 != 0) --max_items;
  bool header_ok = true;
  const auto expect = [&](const char* what, long stored, long wanted) {
    if (stored == wanted) return;
    walk.Add(std::string("the header's ") + what + " is " + std::to_string(stored) +
             ", the key expression needs " + std::to_string(wanted));
    header_ok = false;
  };
  expect("item size", file.U16(12), key_length + 8);
  expect("key length", file.U16(14), key_length);
  expect("decimals", file.U16(16), walk.key.type == 'N' ? walk.key.decimals : 0);
  expect("items per page", file.U16(18), max_items);
  expect("half page", file.U16(20), max_items / 2);
  if (!header_ok) return;
  WalkNtx(walk, file, file.U32(4), key_length + 8, max_items, key_length, 0);
  CheckEntries(walk, [&](uint32_t record) {
    std::string text = KeyText(walk.key, data, record);
    if (walk.key.type != 'N') {
      text.resize(static_cast<std::size_t>(key_length), ' ');
      return text;
    }
    // Moves the number to the right end and fills with zeros: 12.50 in a 13-byte key becomes
    // 0000000012.50. A blank number becomes all zeros.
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
