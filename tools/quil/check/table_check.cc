// The data, memo and binary-column files of one table.
#include "check/table_check.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace quil::check {
namespace {

// Checks a table's data file against the catalog, then the memo and binary-column files its rows
// point into. CheckDataFile has to run first: it loads the bytes, derives the expected layout from
// the columns and fills the DataFile whose fields, version and record count the other two checks
// rely on. Those follow the block references held in the rows and test that they stay inside the
// file and end properly. Results pass through Findings, which lists a limited number per file and,
// on destruction, adds how many more there were.
constexpr std::size_t kMemoBlock = 512;
constexpr std::size_t kBinaryHeader = 128;
constexpr std::size_t kBinaryBlock = 512;

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string RecordText(uint32_t record, const Field& field) {
  return "record " + std::to_string(record) + " field " + field.name;
}

// The descriptor the catalog's column makes in the data file.
Field ExpectedField(const CatalogColumn& column) {
  Field field;
  field.name = FieldName(column);
  field.width = column.width;
  switch (column.type) {
    case kCharacter:
    // A binary column keeps its reference in a character field, so the type letter in the data
    // file does not tell the two apart.
    case kBinary: field.type = 'C'; break;
    case kNumeric:
      field.type = 'N';
      field.decimals = column.decimals;
      break;
    // The catalog's decimals are not copied for an AutoKey; the field keeps its default.
    case kAutoKey: field.type = 'N'; break;
    case kDate: field.type = 'D'; break;
    case kMemo: field.type = 'M'; break;
    case kLogical: field.type = 'L'; break;
    default: break;
  }
  return field;
}

bool HasColumnOfType(const CatalogTable& table, int type) {
  return std::any_of(table.columns.begin(), table.columns.end(),
                     [type](const CatalogColumn& column) { return column.type == type; });
}

// Also true for empty text, so a test for blanks covers a field without any bytes.
bool AllAre(std::string_view text, char c) {
  return std::all_of(text.begin(), text.end(), [c](char x) { return x == c; });
}

// False for empty text, so the std::stoi and std::stoul calls behind it have digits to convert.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The storage layer's date rule: month 1..12, a day the month has, no
// January or February of year 0, years divisible by 4000 not leap years.
bool ValidDate(std::string_view text) {
  // The fixed length and the digit test come before std::stoi, which throws on text without a
  // number.
  if (text.size() != 8 || !IsDigits(text)) return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(4, 2)));
  const int day = std::stoi(std::string(text.substr(6, 2)));
  if (month < 1 || month > 12 || day < 1) return false;
  if (year == 0 && month < 3) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // By this rule 20000229 is a date, while 19000229 and 40000229 are not.
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) && year % 4000 != 0;
  const int days = month == 2 && leap ? 29 : kDays[month - 1];
  return day <= days;
}

// A stored number: blanks, or right-aligned text of an optional sign,
// digits and at most one point.
bool ValidNumber(std::string_view text) {
  // Blanks are skipped in front only. "  -12.5" and "5." pass; "-", "." and "12 " fail, the last
  // for its trailing blank. A field of blanks counts as a number not filled in.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  text.remove_prefix(first);
  if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Chooses the test by the type letter. Types without a case of their own, character fields among
// them, are accepted whatever they hold.
void CheckFieldContents(const DataFile& data, uint32_t record, Findings* findings) {
  for (const Field& field : data.fields) {
    const std::string_view value = data.FieldOf(record, field);
    switch (field.type) {
      case 'D':
        // A date of eight zeros passes as a blank one does.
        if (!AllAre(value, ' ') && !AllAre(value, '0') && !ValidDate(value))
          findings->Add(data.file, RecordText(record, field) + " holds " + Quote(value) +
                                       ", which is neither a date nor blank");
        break;
      case 'N':
        if (!ValidNumber(value))
          findings->Add(data.file, RecordText(record, field) + " holds " + Quote(value) +
                                       ", which is not a number");
        break;
      case 'L':
        if (std::string_view("TtFfYyNn? ").find(value) == std::string_view::npos)
          findings->Add(data.file, RecordText(record, field) + " holds " + Quote(value) +
                                       ", which is not a logical value");
        break;
      case 'M':
        // The blank test must stand first: on blanks find_first_not_of gives npos, and substr
        // would throw.
        if (!AllAre(value, ' ') && !IsDigits(value.substr(value.find_first_not_of(' '))))
          findings->Add(data.file, RecordText(record, field) + " holds " + Quote(value) +
                                       ", which is not a memo block number");
        break;
      default: break;
    }
  }
}

// The memo block number a record's memo field names, 0 for none.
std::optional<uint32_t> MemoBlock(std::string_view value) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::string_view digits = value.substr(first);
  // Nine digits make at most 999999999, which fits 32 bits. Longer or non-numeric text gives no
  // value, as distinct from the 0 of a blank field.
  if (!IsDigits(digits) || digits.size() > 9) return std::nullopt;
  return static_cast<uint32_t>(std::stoul(std::string(digits)));
}

// The blocks one memo takes, `first` and `last` both included, with its owner for the messages.
// They are collected because overlaps and free runs can be judged only once the rows have been
// read.
struct MemoUse {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t record = 0;
  std::string field;
};

}  // namespace

// The closing line for a file over the limit is written when the object goes, so the list behind
// out_ must outlive it. Three findings past the limit make it say 3. This line is not counted in
// the total.
Findings::~Findings() {
  for (const PerFile& file : per_file_) {
    if (file.count > kMaxPerFile)
      out_->push_back({file.file, table_,
                       std::to_string(file.count - kMaxPerFile) + " more findings in this file"});
  }
}

// Counts the finding in the total and for its file even when the limit is reached and the text is
// dropped. Files are told apart by exact name, so two spellings of one name would be counted
// separately.
void Findings::Add(const std::string& file, std::string what) {
  ++*total_;
  auto it = std::find_if(per_file_.begin(), per_file_.end(),
                         [&file](const PerFile& entry) { return entry.file == file; });
  if (it == per_file_.end()) it = per_file_.insert(per_file_.end(), PerFile{file, 0});
  if (++it->count <= kMaxPerFile) out_->push_back({file, table_, std::move(what)});
}

// Returns true when the header lengths and field descriptors match the catalog; findings about the
// version byte, the record count or the contents leave the result unchanged. After false, `data`
// may be filled in part, so its rows must not be relied on.
bool CheckDataFile(const CatalogTable& table, const std::string& directory, DataFile* data,
                   Findings* findings) {
  const std::optional<std::string> path = FindFile(directory, table.file_name);
  data->file = table.file_name;
  if (!path) {
    findings->Add(data->file, "the data file is missing");
    return false;
  }
  data->file = BaseName(*path);
  std::optional<FileBytes> bytes = ReadWholeFile(*path);
  if (!bytes) {
    findings->Add(data->file, "the data file cannot be read");
    return false;
  }
  // The bytes stay in `data`, because the later checks read rows from it; `file` is just another
  // name for them.
  data->bytes = std::move(*bytes);
  const FileBytes& file = data->bytes;
  if (!file.Has(0, 32)) {
    findings->Add(data->file, "the file is " + std::to_string(file.size()) +
                                  " bytes long, shorter than a data file header");
    return false;
  }
  data->version = file.U8(0);
  data->header_length = file.U16(8);
  data->record_length = file.U16(10);
  const bool has_memo = HasColumnOfType(table, kMemo);
  // Without a memo column 0x03 is expected in either format; with one, data format 2 needs 0x83
  // and other formats 0x8B.
  const uint8_t expected_version = !has_memo ? 0x03 : table.data_format == 2 ? 0x83 : 0x8B;
  if (data->version != expected_version) {
    char text[80];
    std::snprintf(text, sizeof text, "version byte 0x%02X, the table's format needs 0x%02X",
                  data->version, expected_version);
    findings->Add(data->file, text);
  }
  const int columns = static_cast<int>(table.columns.size());
  // 32 bytes of header, 32 for a column's descriptor and one end byte: 5 columns need 193.
  const int expected_header = 32 * columns + 33;
  // Starts at 1 for the deletion flag in front of the first field.
  int expected_record = 1;
  for (const CatalogColumn& column : table.columns)
    expected_record += ExpectedField(column).width;
  // Lets both lengths be reported before the check gives up.
  bool usable = true;
  if (data->header_length != expected_header) {
    findings->Add(data->file, "header length " + std::to_string(data->header_length) +
                                  ", the table's " + std::to_string(columns) + " columns need " +
                                  std::to_string(expected_header));
    usable = false;
  }
  if (data->record_length != expected_record) {
    findings->Add(data->file, "record length " + std::to_string(data->record_length) +
                                  ", the table's columns need " + std::to_string(expected_record));
    usable = false;
  }
  // From here on record_length equals the expected length, which is at least 1, so the divisions
  // below cannot be by zero.
  if (!usable) return false;
  if (!file.Has(0, static_cast<std::size_t>(expected_header))) {
    findings->Add(data->file, "the file is " + std::to_string(file.size()) +
                                  " bytes long, shorter than its header of " +
                                  std::to_string(expected_header));
    return false;
  }
  if (file.U8(static_cast<std::size_t>(expected_header - 1)) != 0x0D)
    findings->Add(data->file, "the header does not end with 0x0D");
  int offset = 1;
  for (int i = 0; i < columns; ++i) {
    const std::size_t at = 32 + 32 * static_cast<std::size_t>(i);
    Field field;
    field.name = file.Text(at, 11);
    field.type = static_cast<char>(file.U8(at + 11));
    field.width = file.U8(at + 16);
    field.decimals = file.U8(at + 17);
    const Field expected = ExpectedField(table.columns[static_cast<std::size_t>(i)]);
    if (field.name != expected.name || field.type != expected.type ||
        field.width != expected.width || field.decimals != expected.decimals) {
      findings->Add(data->file,
                    "field descriptor " + std::to_string(i + 1) + " is " + Quote(field.name) + " " +
                        std::string(1, field.type) + " " + std::to_string(field.width) + "." +
                        std::to_string(field.decimals) + ", the column needs " +
                        Quote(expected.name) + " " + std::string(1, expected.type) + " " +
                        std::to_string(expected.width) + "." + std::to_string(expected.decimals));
      // The loop goes on, so that later wrong descriptors are reported as well.
      usable = false;
    }
    // Offsets add up the catalog's widths, not those the file states.
    field.offset = offset;
    offset += expected.width;
    data->fields.push_back(field);
  }
  // The file is known to be at least as long as its header, so the subtraction cannot wrap.
  const std::size_t body = file.size() - static_cast<std::size_t>(data->header_length);
  // The count comes from the file's length, and the header's own count is merely compared with it.
  // With 50-byte records, 501 bytes behind the header are 10 records and one byte over, which is
  // accepted if it is 0x1A.
  data->record_count = static_cast<uint32_t>(body / static_cast<std::size_t>(data->record_length));
  const std::size_t rest = body % static_cast<std::size_t>(data->record_length);
  if (rest > 1 || (rest == 1 && file.U8(file.size() - 1) != 0x1A)) {
    findings->Add(data->file, "the file ends in a partial record of " + std::to_string(rest) +
                                  " bytes after " + std::to_string(data->record_count) +
                                  " whole records");
  }
  const uint32_t stated = file.U32(4);
  if (stated != data->record_count) {
    findings->Add(data->file, "the header counts " + std::to_string(stated) +
                                  " records, the file holds " + std::to_string(data->record_count));
  }
  // Rows are not read under a wrong descriptor. CheckBinaryFile also pairs fields with columns by
  // position, which holds only when they agree.
  if (!usable) return false;
  for (uint32_t record = 1; record <= data->record_count; ++record) {
    const char flag = data->Record(record)[0];
    if (flag != ' ' && flag != '*') {
      findings->Add(data->file, "record " + std::to_string(record) + " has the deletion flag " +
                                    Quote(std::string(1, flag)));
    }
    CheckFieldContents(*data, record, findings);
  }
  return true;
}

// Works in three steps: it finds the blocks of each memo the rows name, compares these extents
// with one another, and then tests the next available block or, for dBase IV, the free list.
// Deleted rows take part too, since the loop does not look at their flag.
void CheckMemoFile(const CatalogTable& table, const std::string& directory, const DataFile& data,
                   Findings* findings) {
  if (!HasColumnOfType(table, kMemo)) return;
  // Built from the data file's name as found on disk, not from the catalog's spelling.
  const std::string name = Stem(data.file) + ".DBT";
  const std::optional<std::string> path = FindFile(directory, name);
  if (!path) {
    findings->Add(name, "the memo file is missing");
    return;
  }
  const std::string file_name = BaseName(*path);
  const std::optional<FileBytes> read = ReadWholeFile(*path);
  if (!read) {
    findings->Add(file_name, "the memo file cannot be read");
    return;
  }
  const FileBytes& memo = *read;
  // The version byte in the data file decides how memos are read, not the catalog's format.
  const bool dbase4 = data.version == 0x8B;
  // Rounded up, so that a partial last block counts: 1300 bytes are 3 blocks.
  const uint32_t blocks = static_cast<uint32_t>((memo.size() + kMemoBlock - 1) / kMemoBlock);
  if (dbase4) {
    if (!memo.Has(0, 24) || memo.U8(18) != 2 || memo.U8(19) != 1 || memo.U16(20) != 512) {
      findings->Add(file_name, "the header is not that of a dBase IV memo file");
      return;
    }
    // A file of 24 bytes is a bare header without any memo, and is accepted.
    if (memo.size() != 24 && memo.size() % kMemoBlock != 0)
      findings->Add(file_name, "the file is " + std::to_string(memo.size()) +
                                   " bytes long, not a whole number of blocks");
  } else if (!memo.Has(0, kMemoBlock)) {
    findings->Add(file_name, "the file is " + std::to_string(memo.size()) +
                                 " bytes long, shorter than a memo header block");
    return;
  }
  // Read in two ways: for dBase IV it is the first block of the free list, otherwise the block
  // after those in use.
  const uint32_t next_available = memo.U32(0);
  std::vector<MemoUse> uses;
  for (uint32_t record = 1; record <= data.record_count; ++record) {
    for (const Field& field : data.fields) {
      if (field.type != 'M') continue;
      const std::optional<uint32_t> first = MemoBlock(data.FieldOf(record, field));
      if (!first || *first == 0) continue;  // A bad number is the data file's finding.
      const std::string where = "the memo of " + RecordText(record, field);
      if (*first >= blocks) {
        findings->Add(file_name, where + " starts at block " + std::to_string(*first) +
                                     ", beyond the file's " + std::to_string(blocks) + " blocks");
        continue;
      }
      const std::size_t start = *first * kMemoBlock;
      uint32_t last = *first;
      if (dbase4) {
        const uint32_t length = memo.U32(start + 4);
        // The length includes the 8 bytes ahead of the text, so a smaller one cannot be right, and
        // `length - 8` in the message below cannot wrap.
        if (memo.U16(start) != 0xFFFF || memo.U16(start + 2) != 8 || length < 8) {
          findings->Add(file_name, where + " points to block " + std::to_string(*first) +
                                       ", which does not start a memo text");
          continue;
        }
        // A length of 1300 starting at block 4 ends in block 6, as 1300 / 512 is 2.
        last = *first + length / static_cast<uint32_t>(kMemoBlock);
        if (last >= blocks) {
          findings->Add(file_name, where + " of " + std::to_string(length - 8) +
                                       " bytes runs past the end of the file");
          continue;
        }
      } else {
        // Without a stored length, the text runs to the first 0x1A. From block 3, byte 1536, to a
        // marker at byte 2100 it ends in block 4, so the next available block must be 5 or higher.
        const std::size_t end = memo.bytes().find('\x1A', start);
        if (end == std::string::npos) {
          findings->Add(file_name, where + " from block " + std::to_string(*first) +
                                       " runs to the end of the file without its end marker");
          continue;
        }
        last = static_cast<uint32_t>(end / kMemoBlock);
        if (last >= next_available) {
          findings->Add(file_name, where + " ends in block " + std::to_string(last) +
                                       ", at or after the next available block " +
                                       std::to_string(next_available));
        }
      }
      // A memo past the next available block is still recorded, because its extent is known. Those
      // left by `continue` have no usable extent and take no part in the tests below.
      uses.push_back({*first, last, record, field.name});
    }
  }
  std::sort(uses.begin(), uses.end(),
            [](const MemoUse& a, const MemoUse& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < uses.size(); ++i) {
    // Sorted by first block, a memo overlaps the one before it when it starts no later than that
    // one ends. If two memos overlap anywhere in the list, at least one neighbouring pair does, so
    // there is a finding.
    if (uses[i].first <= uses[i - 1].last) {
      findings->Add(file_name, "the memos of record " + std::to_string(uses[i - 1].record) +
                                   " field " + uses[i - 1].field + " and record " +
                                   std::to_string(uses[i].record) + " field " + uses[i].field +
                                   " share block " + std::to_string(uses[i].first));
    }
  }
  if (!dbase4) {
    // The block count itself is allowed: it names the block just behind the file's last one.
    if (next_available < 1 || next_available > std::max<uint32_t>(blocks, 1))
      findings->Add(file_name, "the next available block " + std::to_string(next_available) +
                                   " is not at the end of the file's " + std::to_string(blocks) +
                                   " blocks");
    return;
  }
  // The free list ends at the block number equal to the file's size in
  // blocks; every run on it must lie inside the file and hold no memo.
  const uint32_t end = std::max<uint32_t>(static_cast<uint32_t>(memo.size() / kMemoBlock), 1);
  // Blocks already visited; without them a list that leads back to itself would never end.
  std::set<uint32_t> seen;
  // `end` is at least 1, so in a file of a bare header, which has no whole block, an empty list is
  // one that starts at 1.
  for (uint32_t free = next_available; free != end;) {
    if (free == 0 || free > end || !seen.insert(free).second) {
      findings->Add(file_name,
                    "the free list reaches block " + std::to_string(free) +
                        (free != 0 && free <= end ? " a second time" : ", outside the file"));
      break;
    }
    // A free run opens with the number of the next free block and then its own length in blocks, 4
    // bytes each.
    const uint32_t run = memo.U32(free * kMemoBlock + 4);
    for (const MemoUse& use : uses) {
      // The run's end is exclusive, the memo's last block inclusive. A run of 3 at block 5 covers
      // 5 to 7: it meets a memo in blocks 7 to 8, but not one that starts at 8.
      if (use.first < free + run && free <= use.last) {
        findings->Add(file_name, "the free run at block " + std::to_string(free) +
                                     " holds the memo of record " + std::to_string(use.record) +
                                     " field " + use.field);
      }
    }
    free = memo.U32(free * kMemoBlock);
  }
}

// Tests the header's counter against the AutoKey values, and the block chains of the binary
// values. It needs a DataFile for which CheckDataFile returned true, because field i is taken to
// belong to catalog column i. Deleted rows are included.
void CheckBinaryFile(const CatalogTable& table, const std::string& directory, const DataFile& data,
                     Findings* findings) {
  if (!HasColumnOfType(table, kAutoKey) && !HasColumnOfType(table, kBinary)) return;
  const std::string name = Stem(data.file) + ".DBB";
  const std::optional<std::string> path = FindFile(directory, name);
  if (!path) {
    findings->Add(name, "the binary-column file is missing");
    return;
  }
  const std::string file_name = BaseName(*path);
  const std::optional<FileBytes> read = ReadWholeFile(*path);
  // An unreadable file must be ruled out first, as the other tests use its bytes. The length test
  // also keeps the subtraction of the header size below from wrapping.
  if (!read || !read->Has(0, kBinaryHeader) || read->U16(4) != 0xFFFF || read->U16(6) != 0xFFFF) {
    findings->Add(file_name, "the header is not that of a binary-column file");
    return;
  }
  const FileBytes& bin = *read;
  if ((bin.size() - kBinaryHeader) % kBinaryBlock != 0)
    findings->Add(file_name, "the file is " + std::to_string(bin.size()) +
                                 " bytes long, not a header and whole blocks");
  // Blocks are numbered from 0 behind the header, and a partial one at the end is not counted.
  const uint32_t blocks = static_cast<uint32_t>((bin.size() - kBinaryHeader) / kBinaryBlock);
  const uint32_t counter = bin.U32(0);
  for (std::size_t i = 0; i < data.fields.size(); ++i) {
    // The type is taken from the catalog, because the data file shows an AutoKey as N and a binary
    // value as C.
    const int type = table.columns[i].type;
    const Field& field = data.fields[i];
    if (type == kAutoKey) {
      uint64_t largest = 0;
      uint32_t at = 0;
      for (uint32_t record = 1; record <= data.record_count; ++record) {
        const std::string_view value = data.FieldOf(record, field);
        const std::size_t first = value.find_first_not_of(' ');
        // Wider values than 18 digits cannot come from the 32-bit counter.
        if (first == std::string_view::npos || !IsDigits(value.substr(first)) ||
            value.size() - first > 18)
          continue;
        const uint64_t number = std::stoull(std::string(value.substr(first)));
        // Remembers the first record with the largest value, so the finding can name it.
        if (number > largest) {
          largest = number;
          at = record;
        }
      }
      // The counter may equal the largest value. A counter of 41 with a row that holds 42 is
      // reported.
      if (largest > counter) {
        findings->Add(file_name, "the AutoKey counter " + std::to_string(counter) +
                                     " is behind the data: record " + std::to_string(at) +
                                     " field " + field.name + " holds " + std::to_string(largest));
      }
    }
    if (type != kBinary) continue;
    for (uint32_t record = 1; record <= data.record_count; ++record) {
      const std::string_view value = data.FieldOf(record, field);
      if (AllAre(value, ' ')) continue;
      // The field holds three little-endian numbers, not text, so it is wrapped to be read with
      // the same readers as a file.
      const FileBytes reference{std::string(value)};
      const uint32_t first = reference.U32(0);
      const uint32_t last = reference.U32(4);
      const uint32_t length = reference.U32(8);
      const std::string where = "the value of " + RecordText(record, field);
      uint32_t block = first;
      uint32_t copied = 0;
      std::set<uint32_t> seen;
      while (true) {
        // The range test keeps the reads inside the file, and `seen` stops a chain that loops.
        if (block >= blocks || !seen.insert(block).second) {
          findings->Add(file_name, where + " reaches block " + std::to_string(block) +
                                       (block < blocks ? " a second time" : ", outside the file"));
          break;
        }
        const std::size_t at = kBinaryHeader + block * kBinaryBlock;
        // A block carries 508 bytes of the value and 4 bytes of links. A value of 1200 bytes takes
        // 508, 508 and 184, three blocks. A value of length 0 still has one block, since the end
        // is tested after the first block is read.
        copied += std::min<uint32_t>(length - copied, 508);
        const uint16_t next = bin.U16(at + 508);
        // Must come before the 0xFFFF test below, because the last block of a complete value
        // carries that mark too.
        if (copied == length) {
          if (next != 0xFFFF || bin.U16(at + 510) != 0xFFFF || block != last)
            findings->Add(file_name,
                          where + " does not end in its last block " + std::to_string(last));
          break;
        }
        if (next == 0xFFFF) {
          findings->Add(file_name, where + " ends in block " + std::to_string(block) +
                                       " before its " + std::to_string(length) + " bytes");
          break;
        }
        // 0xFFFE leads to the block right after this one; a smaller number is the next block
        // itself.
        block = next == 0xFFFE ? block + 1 : next;
      }
    }
  }
}

}  // namespace quil::check
