// Reading the system catalog file: little-endian numbers, zero-terminated
// texts in fixed fields or after a length word.
#include "catalog_file.h"

#include <span>

#include "platform/platform.h"

namespace quil::cli {
namespace {

constexpr std::uint16_t kVersionWord1 = 38530;
constexpr std::uint16_t kVersionWord2 = 152;

// A cursor over the file's bytes; any read past the end makes it fail and
// every later read give zeros.
class Reader {
 public:
  explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }

  std::uint16_t Word() {
    if (!Need(2)) return 0;
    const auto value = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return value;
  }
  std::uint32_t Long() {
    // Two statements, because the operands of | have no fixed order of evaluation and the low word
    // comes first in the file. The bytes 02 00 01 00 give 2 | (1 << 16) = 65538.
    const std::uint32_t low = Word();
    const std::uint32_t high = Word();
    return low | (high << 16);
  }
  // A field of `size` bytes holding a zero-terminated text.
  std::string Text(std::size_t size) {
    if (!Need(size)) return {};
    std::string text(reinterpret_cast<const char*>(&bytes_[at_]), size);
    // A text that fills its field without a zero byte is kept at full length; at_ still moves by
    // the whole field.
    text.resize(text.find('\0') == std::string::npos ? size : text.find('\0'));
    at_ += size;
    return text;
  }
  void Skip(std::size_t size) {
    if (Need(size)) at_ += size;
  }

 private:
  bool Need(std::size_t size) {
    // at_ moves only after this test has passed, so it never exceeds the size and the subtraction
    // cannot wrap.
    if (ok_ && bytes_.size() - at_ >= size) return true;
    ok_ = false;
    return false;
  }

  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Each type has its own record length, so a wrong branch would shift everything read after it.
// Type, name and id take 2 + 41 + 4 = 47 bytes; a Character column adds 41 + 2 and ends at 90, an
// AutoKey column adds 2 and ends at 49.
ColumnFacts ReadColumn(Reader& in) {
  ColumnFacts column;
  column.type = static_cast<std::int16_t>(in.Word());
  column.name = in.Text(41);
  column.id = in.Long();
  switch (column.type) {
    case 1:  // Character: default, width.
      column.default_text = in.Text(41);
      in.Skip(2);
      break;
    case 2:  // Numeric: default, width, decimals.
      column.default_text = in.Text(41);
      in.Skip(4);
      break;
    case 4:  // AutoKey: width.
      in.Skip(2);
      break;
    default:  // Date, Memo, Logical, Binary: default.
      column.default_text = in.Text(41);
      break;
  }
  return column;
}

void ReadBaseTableRest(Reader& in, TableFacts& table) {
  table.character_overflows = static_cast<std::int16_t>(in.Word());
  table.numeric_overflows = static_cast<std::int16_t>(in.Word());
  table.conversion_errors = static_cast<std::int16_t>(in.Word());
  const std::uint32_t columns = in.Long();
  // The count comes from the file and may be far too large; testing ok() ends the loop at the
  // first read past the end.
  for (std::uint32_t i = 0; i < columns && in.ok(); ++i)
    table.columns.push_back(ReadColumn(in));
  in.Skip(in.Word());  // Primary-key text.
  const std::uint32_t foreign_keys = in.Long();
  for (std::uint32_t i = 0; i < foreign_keys && in.ok(); ++i) {
    ForeignKeyFacts key;
    key.columns = in.Text(in.Word());
    key.options = in.Word();
    key.referenced_table = in.Text(41);
    table.foreign_keys.push_back(std::move(key));
  }
  const std::uint32_t indexes = in.Long();
  for (std::uint32_t i = 0; i < indexes && in.ok(); ++i)
    in.Skip(in.Word());
}

TableFacts ReadTable(Reader& in) {
  TableFacts table;
  table.kind = in.Word();
  table.format = in.Word();
  table.name = in.Text(41);
  table.index_name = in.Text(9);
  table.file_name = in.Text(13);
  table.previous_extension = in.Text(13);
  table.expression = in.Text(in.Word());
  in.Skip(4 + 110);  // Version stamp and reserved bytes.
  // A derived table's record ends here; reading on would consume the start of the next record.
  if (table.kind == 1) ReadBaseTableRest(in, table);
  return table;
}

std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path) {
  HFILE file;
  if (FileOpen(path, OF_READ, &file) != kDosOk) return std::nullopt;
  std::uint64_t size = 0;
  std::vector<unsigned char> bytes;
  // The limit of 16 MiB bounds the allocation and keeps the size within the 32-bit count that
  // FileRead takes.
  bool ok = FileSize(file, &size) == kDosOk && size < (1u << 24);
  if (ok) {
    bytes.resize(size);
    std::uint32_t done = 0;
    ok = FileRead(file, bytes.data(), static_cast<std::uint32_t>(size), &done) == kDosOk &&
         done == size;
  }
  FileClose(file);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<CatalogFacts> ReadCatalogFacts(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  // The reader only views the bytes, so the vector must outlive it.
  Reader in(*bytes);
  if (in.Word() != kVersionWord1 || in.Word() != kVersionWord2) return std::nullopt;
  CatalogFacts catalog;
  catalog.name = in.Text(9);
  in.Skip(101);
  // The header is 4 + 9 + 101 = 114 bytes before this number, so table records start at offset
  // 118. Only the low word counts: 0x00020003 means 3 tables.
  const std::uint32_t tables = in.Long() & 0xFFFF;
  for (std::uint32_t i = 0; i < tables && in.ok(); ++i)
    catalog.tables.push_back(ReadTable(in));
  // One read past the end rejects the whole catalog, since the last entries would hold zeros and
  // empty texts.
  if (!in.ok()) return std::nullopt;
  return catalog;
}

}  // namespace quil::cli
