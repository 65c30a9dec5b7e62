/*
 * Reads a table file of the older layout front to back and appends its live rows to a new data
 * file opened through TableRows. Two seeks fetch the counter and the column count; from there on
 * every read starts where the last one ended, so column records, skipped texts and rows must each
 * consume exactly their own bytes. The column records also fix the row length, so they have to be
 * read before any row can be.
 */
#include "catalog/convert_previous.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/messages.h"
#include "catalog/table_rows.h"
#include "platform/api/file.h"
#include "platform/api/memory.h"
#include "query/query.h"
#include "schema/schema.h"

namespace quil::catalog {
namespace {

constexpr DWORD kConversionMemory = 2000;
constexpr std::int64_t kCounterOffset = 4;
constexpr std::int64_t kColumnCountOffset = 199;
// Size of the name field and of the default text field in a column record.
constexpr std::size_t kNameField = 41;
// Bytes that follow each foreign-key text and are not counted in its length word.
constexpr std::size_t kForeignKeyTail = 43;

// The old file, read in order; every short read is "File read error.".
class OldFile {
 public:
  // Takes over the open handle; the destructor closes it, which is why copying is deleted.
  explicit OldFile(HFILE file) : file_(file) {}
  ~OldFile() { FileClose(file_); }
  OldFile(const OldFile&) = delete;
  OldFile& operator=(const OldFile&) = delete;

  Status Seek(std::int64_t offset) {
    std::uint64_t position = 0;
    if (FileSeek(file_, offset, FILE_BEGIN, &position) != kDosOk) {
      return Status::IoError(kDosDiskReadError, std::string(msg::kSeekError));
    }
    return Status::Ok();
  }
  // Exactly `count` bytes.
  Status Read(void* buffer, std::size_t count) {
    std::uint32_t got = 0;
    if (FileRead(file_, buffer, static_cast<std::uint32_t>(count), &got) != kDosOk ||
        got != count) {
      return ShortRead();
    }
    return Status::Ok();
  }
  // Up to `count` bytes; *got says how many (0 at the end of the file).
  Status ReadSome(void* buffer, std::size_t count, std::size_t* got) {
    // Unlike Read(), a short count is no error here, so the row loop can tell the end of the file
    // from a failed read.
    std::uint32_t arrived = 0;
    if (FileRead(file_, buffer, static_cast<std::uint32_t>(count), &arrived) != kDosOk) {
      return ShortRead();
    }
    *got = arrived;
    return Status::Ok();
  }
  StatusOr<std::uint32_t> U32() {
    std::array<std::uint8_t, 4> bytes;
    QUIL_RETURN_IF_ERROR(Read(bytes.data(), bytes.size()));
    // Low byte first: 01 02 00 00 gives 513. The top byte is made unsigned before the shift,
    // because shifting it as an int could reach the sign bit.
    return static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16)) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
  }
  StatusOr<std::uint16_t> U16() {
    std::array<std::uint8_t, 2> bytes;
    QUIL_RETURN_IF_ERROR(Read(bytes.data(), bytes.size()));
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  }
  // A zero-terminated text in a field of `size` bytes.
  StatusOr<std::string> Text(std::size_t size) {
    std::string field(size, '\0');
    QUIL_RETURN_IF_ERROR(Read(field.data(), size));
    // The whole field has been consumed whatever the text's length, so the next read stays
    // aligned. A field without a zero byte is kept at full size.
    field.resize(field.find('\0') == std::string::npos ? size : field.find('\0'));
    return field;
  }
  Status Skip(std::size_t count) {
    // Reads the bytes and discards them instead of seeking, so a file that ends inside the skipped
    // part fails here.
    std::vector<char> bytes(count);
    return Read(bytes.data(), count);
  }

 private:
  static Status ShortRead() {
    return Status::IoError(kDosDiskReadError, std::string(msg::kFileReadError));
  }
  HFILE file_;
};

// One column of the old file and the width its text fills in a row.
struct OldColumn {
  std::unique_ptr<schema::ColumnDef> column;
  std::size_t stored_width = 0;
  std::size_t offset = 0;  // In the row, after the deletion mark.
};

// Assigns to a variable that already exists. The do/while makes it a single statement, so it can
// be the body of an if without braces, as in ReadColumn().
#define QUIL_ASSIGN(target, expr)                       \
  do {                                                  \
    auto quil_value_ = (expr);                          \
    if (!quil_value_.ok()) return quil_value_.status(); \
    target = std::move(quil_value_).value();            \
  } while (false)

// A record's length depends on its type, so a field read or left out wrongly would shift
// everything after it. An AutoKey record takes 2+41+4+2 = 49 bytes, a Date 2+41+4+41 = 88, a
// Numeric 92 with its width and decimals.
StatusOr<OldColumn> ReadColumn(OldFile& file, const schema::TableDef& owner) {
  std::uint16_t type = 0;
  std::string name;
  std::uint32_t id = 0;
  std::string default_text;
  std::uint16_t width = 0;
  std::uint16_t decimals = 0;
  QUIL_ASSIGN(type, file.U16());
  if (type < 1 || type > 4) return Status::Corruption(std::string(msg::kInvalidColumnTypeOld));
  QUIL_ASSIGN(name, file.Text(kNameField));
  QUIL_ASSIGN(id, file.U32());
  if (type != static_cast<int>(schema::ColumnType::kAutoKey))
    QUIL_ASSIGN(default_text, file.Text(kNameField));
  if (type != static_cast<int>(schema::ColumnType::kDate)) QUIL_ASSIGN(width, file.U16());
  if (type == static_cast<int>(schema::ColumnType::kNumeric)) QUIL_ASSIGN(decimals, file.U16());
  OldColumn old;
  old.column =
      schema::ColumnDef::Make(owner, static_cast<schema::ColumnType>(type), std::move(name),
                              static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals),
                              std::move(default_text), id);
  // A Date record carries no width; its text takes 8 bytes in the row.
  old.stored_width = type == static_cast<int>(schema::ColumnType::kDate) ? 8 : width;
  return old;
}

// The key, foreign-key and index texts between the columns and the rows.
Status SkipKeysAndIndexes(OldFile& file) {
  std::uint16_t length = 0;
  QUIL_ASSIGN(length, file.U16());
  QUIL_RETURN_IF_ERROR(file.Skip(length));
  std::uint32_t count = 0;
  QUIL_ASSIGN(count, file.U32());
  for (std::uint32_t i = 0; i < count; ++i) {
    QUIL_ASSIGN(length, file.U16());
    // A text of length 10 skips 53 bytes here, its tail included.
    QUIL_RETURN_IF_ERROR(file.Skip(length + kForeignKeyTail));
  }
  QUIL_ASSIGN(count, file.U32());
  for (std::uint32_t i = 0; i < count; ++i) {
    QUIL_ASSIGN(length, file.U16());
    QUIL_RETURN_IF_ERROR(file.Skip(length));
  }
  return Status::Ok();
}

// One live row into the new file.
Status ConvertRow(frame::Session& session, const schema::TableDef& table,
                  const std::vector<OldColumn>& old_columns, std::string_view row,
                  TableRows& rows) {
  rows.Blank();
  for (const auto& column : table.columns()) {
    const OldColumn* old = nullptr;
    for (const OldColumn& each : old_columns) {
      // There is no break, so if two old columns share an id the last one is used.
      if (each.column->id() == column->id()) old = &each;
    }
    if (old == nullptr) {
      // These keep what Blank() left in them; other columns without an old counterpart get their
      // default text.
      if (column->type() == schema::ColumnType::kAutoKey ||
          column->type() == schema::ColumnType::kBinary)
        continue;
      QUIL_RETURN_IF_ERROR(rows.Put(*column, column->default_text()));
      continue;
    }
    // The 1 steps over the deletion mark. The row length is the sum of the same widths plus that
    // mark, so the range lies inside the row.
    const std::string text(TrimTrailingBlanks(row.substr(1 + old->offset, old->stored_width)));
    QUIL_ASSIGN_OR_RETURN(std::string converted,
                          query::ConvertValue(session, *old->column, *column, text));
    QUIL_RETURN_IF_ERROR(rows.Put(*column, converted));
  }
  return rows.Append();
}

Status Convert(frame::Session& session, const schema::TableDef& table, TableRows& rows,
               OldFile& file) {
  std::uint32_t counter = 0;
  QUIL_RETURN_IF_ERROR(file.Seek(kCounterOffset));
  QUIL_ASSIGN(counter, file.U32());
  QUIL_RETURN_IF_ERROR(file.Seek(kColumnCountOffset));
  std::uint32_t count = 0;
  QUIL_ASSIGN(count, file.U32());
  // The old columns belong to no table of the catalog; this one owns them.
  const schema::TableDef owner(schema::TableKind::kBase, frame::kNoHandle, table.name());
  std::vector<OldColumn> old_columns;
  // Starts at 1 for the deletion mark. Widths 10, 8 and 5 give offsets 0, 10 and 18 and a row
  // length of 24.
  std::size_t row_length = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    QUIL_ASSIGN_OR_RETURN(OldColumn column, ReadColumn(file, owner));
    column.offset = row_length - 1;
    row_length += column.stored_width;
    old_columns.push_back(std::move(column));
  }
  QUIL_RETURN_IF_ERROR(SkipKeysAndIndexes(file));

  std::string row(row_length, '\0');
  for (;;) {
    std::size_t got = 0;
    QUIL_RETURN_IF_ERROR(file.ReadSome(row.data(), row.size(), &got));
    if (got == 0) break;
    // A row cut off by the end of the file fails the conversion instead of being dropped.
    if (got != row.size())
      return Status::IoError(kDosDiskReadError, std::string(msg::kFileReadError));
    // Only "*" marks a deleted row; any other first byte counts as live.
    if (row[0] == '*') continue;
    if (Status converted = ConvertRow(session, table, old_columns, row, rows); !converted.ok()) {
      return frame::Chain(session, converted,
                          Status::Reported(std::string(msg::kErrorConvertingOldTable)));
    }
  }
  if (HasBinaryFile(table)) {
    QUIL_RETURN_IF_ERROR(rows.WriteAutoKey(static_cast<std::int32_t>(counter)));
  }
  return Status::Ok();
}

#undef QUIL_ASSIGN

}  // namespace

Status ConvertPreviousTable(frame::Session& session, const schema::TableDef& table,
                            std::string_view new_file, std::string_view old_file) {
  // Checked before either file is opened.
  if (GetFreeSpace(0) < kConversionMemory) {
    return Status::OutOfMemory(std::string(frame::msg::kOutOfMemory));
  }
  QUIL_ASSIGN_OR_RETURN(std::unique_ptr<TableRows> rows,
                        TableRows::Open(session.self(), new_file, table));
  HFILE handle;
  // Any failure to open is reported as a missing file, whatever its cause.
  if (FileOpen(old_file, OF_READ, &handle) != kDosOk) {
    return Status::NotFound(FillNames(msg::kOldTableFileMissing, {{"file", old_file}}));
  }
  OldFile file(handle);
  QUIL_RETURN_IF_ERROR(Convert(session, table, *rows, file));
  // Closed explicitly so that an error while closing reaches the caller.
  return rows->Close();
}

}  // namespace quil::catalog
