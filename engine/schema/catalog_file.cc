// The catalog-file reader and writer.
//
// What the writer keeps whatever step fails (a full disk, a failed create,
// flush or rename):
//
//  (1) The catalog file is never written in place: the new contents go to
//      the temporary file {directory}{name}.@@@ beside it.
//  (2) The temporary file replaces the catalog file only after every byte
//      has been written, flushed and the file closed, and in one step
//      (FileReplace), so the catalog file holds either all the old bytes or
//      all the new ones.
//  (3) A failure deletes the temporary file; the directory is as it was.
//  (4) Nothing is written for a catalog that fails the consistency check.
//
// tests/engine/catalog/catalog_file_test.cc fails each write, the create,
// the flush and the rename in turn and compares the directory with what it
// was after each.
#include "schema/catalog_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/api/file.h"
#include "schema/catalogs.h"
#include "schema/field_bytes.h"
#include "schema/messages.h"

namespace quil::schema {
namespace {

// Numbers 7 to 13 report fields lost or invalid while reading, 200 and 201 steps that fail while
// writing. None may be 0, because Take uses 0 to mean that no fatal number was given.
constexpr int kFatalColumnType = 7;
constexpr int kFatalPrimaryKeyText = 8;
constexpr int kFatalForeignKeyText = 9;
constexpr int kFatalForeignKeyOptions = 10;
constexpr int kFatalForeignKeyReference = 11;
constexpr int kFatalIndexLength = 12;
constexpr int kFatalIndexText = 13;
constexpr int kFatalCannotCreateTemporary = 200;
constexpr int kFatalCannotRename = 201;

constexpr std::uint32_t kMaxLengthWord = 0xFFFF;

// The status kind is Corruption for all these numbers, a failed create or rename included; only
// the number in the message tells them apart.
Status Fatal(int number) {
  return Status::Corruption(Fill(frame::msg::kFatalError, "number", std::to_string(number)));
}

// "{code}" right-aligned in 9 characters.
std::string WithCode(std::string_view pattern, int code) {
  std::string digits = std::to_string(code);
  // Code 5 becomes eight spaces and "5". Digits that already fill 9 places are left uncut, and the
  // size test keeps the unsigned subtraction from wrapping.
  if (digits.size() < 9) digits.insert(0, 9 - digits.size(), ' ');
  return Fill(pattern, "code", digits);
}

// The catalog file through the file API.
class FileSource final : public ByteSource {
 public:
  // Borrows the handle and does not close it; in ReadCatalogFile an OpenFile that outlives this
  // source does that.
  explicit FileSource(HFILE file) : file_(file) {}
  int Read(void* buffer, std::uint32_t count, std::uint32_t* done) override {
    return FileRead(file_, buffer, count, done);
  }

 private:
  HFILE file_;
};

// Closes a file when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(HFILE file) : file_(file) {}
  ~OpenFile() { FileClose(file_); }
  // A copy would close the same handle a second time, so the object can be neither copied nor
  // assigned.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  HFILE get() const { return file_; }

 private:
  HFILE file_;
};

// One read of a catalog file, field by field, in the file's order.
class CatalogReader {
 public:
  CatalogReader(frame::Session& session, CatalogRecord& catalog, ByteSource& source,
                std::string_view file)
      : session_(session), catalog_(catalog), source_(source), file_(file) {}

  // Fields carry no tags or offsets, so each Take must consume exactly what the writer put there;
  // one field skipped or misread shifts everything after it. The first failure ends the read and
  // leaves the record with the tables added so far.
  Status Read() {
    std::uint8_t version[4];
    QUIL_RETURN_IF_ERROR(Take(version, sizeof version));
    catalog_.version() = {GetU16(version), GetU16(version + 2)};
    // Tested before the general version check, since the previous format also differs from
    // kVersionStamp and would otherwise be reported as not being a catalog at all. Only the first
    // word differs between the two formats.
    if (catalog_.version()[0] == kPreviousVersionWord &&
        catalog_.version()[1] == kVersionStamp[1]) {
      return Status::Corruption(Fill(msg::kOldCatalogFormat, "file", file_));
    }
    if (catalog_.version() != kVersionStamp) {
      return Status::Corruption(Fill(msg::kNotACatalog, "file", file_));
    }
    std::string name;
    QUIL_RETURN_IF_ERROR(TakeText(name, kCatalogNameSize));
    // The name in the file only has to match, whatever its case; the record keeps the spelling it
    // was given, and a later write stores that one.
    if (!EqualsIgnoreCase(name, catalog_.name())) {
      return Status::Corruption(
          FillNames(msg::kWrongCatalog, {{"file", file_}, {"catalog", catalog_.name()}}));
    }
    // The reserved bytes are kept unread so that CatalogFileBytes can put them back unchanged.
    QUIL_RETURN_IF_ERROR(Take(catalog_.reserved().data(), kCatalogReservedSize));
    std::uint32_t count = 0;
    QUIL_RETURN_IF_ERROR(TakeU32(count));
    // The high half of the count is ignored: 0x00010002 reads two tables. The counts inside a
    // table record are used in full.
    for (std::uint32_t i = 0; i < (count & 0xFFFF); ++i) {
      QUIL_RETURN_IF_ERROR(ReadTable());
    }
    return Status::Ok();
  }

 private:
  // Exactly `count` bytes, or the read error -- or fatal error `fatal` for
  // the fields whose loss is reported that way.
  Status Take(void* buffer, std::size_t count, int fatal = 0) {
    // A source may succeed and still deliver fewer bytes than asked for, as MemorySource does at
    // its end, so both the code and the count are checked. A fatal number given by the caller
    // takes precedence over both the DOS code and the short-read message.
    std::uint32_t done = 0;
    const int code = source_.Read(buffer, static_cast<std::uint32_t>(count), &done);
    if (code == kDosOk && done == count) return Status::Ok();
    if (fatal != 0) return Fatal(fatal);
    if (code != kDosOk) return Status::IoError(code, WithCode(msg::kReadError, code));
    return Status::Corruption(std::string(msg::kShortRead));
  }
  Status TakeU16(std::uint16_t& value, int fatal = 0) {
    std::uint8_t bytes[2];
    QUIL_RETURN_IF_ERROR(Take(bytes, sizeof bytes, fatal));
    value = GetU16(bytes);
    return Status::Ok();
  }
  Status TakeI16(std::int16_t& value) {
    std::uint16_t word = 0;
    QUIL_RETURN_IF_ERROR(TakeU16(word));
    // The word holds a signed value in two's complement: 0xFFFF comes back as -1. The writer's
    // cast to an unsigned word is the reverse of this.
    value = static_cast<std::int16_t>(word);
    return Status::Ok();
  }
  Status TakeU32(std::uint32_t& value) {
    std::uint8_t bytes[4];
    QUIL_RETURN_IF_ERROR(Take(bytes, sizeof bytes));
    value = GetU32(bytes);
    return Status::Ok();
  }
  Status TakeText(std::string& text, std::size_t size, int fatal = 0) {
    // Sizes are field constants or 16-bit length words, so a damaged length asks for at most 65535
    // bytes here.
    std::vector<std::uint8_t> bytes(size);
    QUIL_RETURN_IF_ERROR(Take(bytes.data(), size, fatal));
    text = GetText(bytes.data(), size);
    return Status::Ok();
  }

  Status ReadTable() {
    std::uint16_t kind = 0, format = 0, length = 0;
    std::string name, index_name, file_name, extension;
    QUIL_RETURN_IF_ERROR(TakeU16(kind));
    QUIL_RETURN_IF_ERROR(TakeU16(format));
    QUIL_RETURN_IF_ERROR(TakeText(name, kNameSize));
    QUIL_RETURN_IF_ERROR(TakeText(index_name, kIndexBaseNameSize));
    QUIL_RETURN_IF_ERROR(TakeText(file_name, kFileNameSize));
    QUIL_RETURN_IF_ERROR(TakeText(extension, kFileNameSize));
    QUIL_RETURN_IF_ERROR(TakeU16(length));
    // The table must exist before its version words and reserved bytes can be stored, so it is
    // added in the middle of its record. For a derived table AddTable also takes the expression
    // from the source, which lies between the length word and the version words; moving this call
    // would misplace every later field.
    QUIL_ASSIGN_OR_RETURN(auto* table,
                          AddTable(kind, format, name, index_name, file_name, extension, length));
    std::uint8_t version[4];
    QUIL_RETURN_IF_ERROR(Take(version, sizeof version));
    table->version() = {GetU16(version), GetU16(version + 2)};
    QUIL_RETURN_IF_ERROR(Take(table->reserved().data(), kTableReservedSize));
    // A derived table's record ends here; what follows in the file is the next table.
    if (!table->is_base()) return Status::Ok();
    return ReadBaseTableRest(*table);
  }

  StatusOr<TableDef*> AddTable(std::uint16_t kind, std::uint16_t format, const std::string& name,
                               const std::string& index_name, const std::string& file_name,
                               const std::string& extension, std::uint16_t length) {
    // The length word is not looked at for a base table; the writer stores 0 there and no
    // expression follows.
    if (kind == static_cast<std::uint16_t>(TableKind::kBase)) {
      return AddBaseTable(catalog_, name, file_name, index_name, format, extension);
    }
    if (kind != static_cast<std::uint16_t>(TableKind::kDerived)) {
      return Status::Corruption(
          FillNames(msg::kUnknownTableKind, {{"table", name}, {"kind", std::to_string(kind)}}));
    }
    // A stored length counts the terminator, so 0 can only mean that there is no expression.
    if (length == 0) return Status::Corruption(std::string(msg::kDerivedWithoutExpression));
    std::string expression;
    QUIL_RETURN_IF_ERROR(TakeText(expression, length));
    return AddDerivedTable(catalog_, name, expression);
  }

  Status ReadBaseTableRest(TableDef& table) {
    std::int16_t setting = 0;
    QUIL_RETURN_IF_ERROR(TakeI16(setting));
    table.set_character_overflows(setting);
    QUIL_RETURN_IF_ERROR(TakeI16(setting));
    table.set_numeric_overflows(setting);
    QUIL_RETURN_IF_ERROR(TakeI16(setting));
    table.set_conversion_errors(setting);

    std::uint32_t count = 0;
    QUIL_RETURN_IF_ERROR(TakeU32(count));
    // Nothing is reserved from the count. A damaged, huge count therefore allocates nothing ahead,
    // and the loop stops at the first record that cannot be read or is refused.
    for (std::uint32_t i = 0; i < count; ++i)
      QUIL_RETURN_IF_ERROR(ReadColumn(table));

    std::uint16_t length = 0;
    QUIL_RETURN_IF_ERROR(TakeU16(length));
    // Length 0 stands for a table without a primary key. The key text names columns, which is why
    // the column records come before it.
    if (length != 0) {
      std::string key;
      QUIL_RETURN_IF_ERROR(TakeText(key, length, kFatalPrimaryKeyText));
      QUIL_RETURN_IF_ERROR(SetPrimaryKey(table, key));
    }

    QUIL_RETURN_IF_ERROR(TakeU32(count));
    for (std::uint32_t i = 0; i < count; ++i)
      QUIL_RETURN_IF_ERROR(ReadForeignKey(table));

    QUIL_RETURN_IF_ERROR(TakeU32(count));
    for (std::uint32_t i = 0; i < count; ++i)
      QUIL_RETURN_IF_ERROR(ReadIndex(table));
    return Status::Ok();
  }

  Status ReadColumn(TableDef& table) {
    std::uint16_t type = 0;
    QUIL_RETURN_IF_ERROR(TakeU16(type));
    // The type is checked before anything else is read because it decides which fields follow:
    // with an unknown type the end of the record could not be found.
    if (!IsColumnType(type)) return Fatal(kFatalColumnType);
    std::string name, default_text;
    std::uint32_t id = 0;
    std::int16_t width = 0, decimals = 0;
    QUIL_RETURN_IF_ERROR(TakeText(name, kNameSize));
    QUIL_RETURN_IF_ERROR(TakeU32(id));
    const auto column_type = static_cast<ColumnType>(type);
    // With 41-byte names and defaults, a Character record takes 2 + 41 + 4 + 41 + 2 = 90 bytes, a
    // Numeric one 92 with its decimals, an AutoKey one 49 (no default, but a width) and a Date one
    // 88 (no width).
    if (column_type != ColumnType::kAutoKey) {
      QUIL_RETURN_IF_ERROR(TakeText(default_text, kNameSize));
    }
    if (column_type == ColumnType::kCharacter || column_type == ColumnType::kNumeric ||
        column_type == ColumnType::kAutoKey) {
      QUIL_RETURN_IF_ERROR(TakeI16(width));
    }
    if (column_type == ColumnType::kNumeric) QUIL_RETURN_IF_ERROR(TakeI16(decimals));
    // Fields that the type does not store are passed on as 0 or as an empty default.
    return AddColumn(table, name, type, width, decimals, default_text, id);
  }

  Status ReadForeignKey(TableDef& table) {
    std::uint16_t length = 0, options = 0;
    std::string columns, referenced;
    QUIL_RETURN_IF_ERROR(TakeU16(length));
    // The stored length is taken as it is and not compared with the number of columns; the padding
    // the writer adds is part of it.
    QUIL_RETURN_IF_ERROR(TakeText(columns, length, kFatalForeignKeyText));
    QUIL_RETURN_IF_ERROR(TakeU16(options, kFatalForeignKeyOptions));
    QUIL_RETURN_IF_ERROR(TakeText(referenced, kNameSize, kFatalForeignKeyReference));
    // Unlike the other definitions, a refused foreign key puts its own message into the session as
    // a warning, and the caller gets the general reading error with the Reported status.
    if (Status added = AddForeignKey(table, columns, referenced, options); !added.ok()) {
      session_.AddWarning(added.message());
      return Status::Reported(std::string(msg::kErrorReadingCatalog));
    }
    return Status::Ok();
  }

  Status ReadIndex(TableDef& table) {
    std::uint16_t length = 0;
    std::string columns;
    // Losing the length and losing the text have separate fatal numbers, whereas a refusal by
    // AddIndex is returned as it is.
    QUIL_RETURN_IF_ERROR(TakeU16(length, kFatalIndexLength));
    QUIL_RETURN_IF_ERROR(TakeText(columns, length, kFatalIndexText));
    return AddIndex(table, "", columns);
  }

  // The session, record and source are borrowed and must outlive the reader, which exists only
  // during one ReadCatalogFrom call. The file name is a copy, used for messages.
  frame::Session& session_;
  CatalogRecord& catalog_;
  ByteSource& source_;
  std::string file_;
};

// A length word and a text with its terminator.
Status PutLengthText(std::string& out, std::string_view text, const TableDef& table) {
  // The length includes the terminator, so the longest text that fits has 65534 characters. An
  // empty text is stored with length 1, which keeps it distinct from the length 0 of an absent
  // one.
  if (text.size() + 1 > kMaxLengthWord) {
    return Status::InvalidInput(Fill(msg::kTextTooLongToStore, "table", table.name()));
  }
  PutU16(out, static_cast<std::uint16_t>(text.size() + 1));
  out.append(text);
  out.push_back('\0');
  return Status::Ok();
}

Status AppendForeignKey(std::string& out, const ForeignKeyDef& key, const TableDef& table) {
  // The field grows with the columns, not with the text. Two 40-character names need 40 + 3 + 40 +
  // 1 = 84 bytes and just fit 41 * 2 + 2 = 84; three need 127 and do not fit 125. The length word
  // allows at most 1598 columns.
  const std::size_t field = kNameSize * key.columns.size() + 2;
  const std::string joined = JoinColumnNames(key.columns);
  // The definition refuses keys whose names do not fit; this keeps a file
  // from ever holding a cut text.
  if (field > kMaxLengthWord || joined.size() + 1 > field) {
    return Status::InvalidInput(Fill(msg::kForeignKeyNamesTooLong, "table", table.name()));
  }
  PutU16(out, static_cast<std::uint16_t>(field));
  PutText(out, joined, field);
  PutU16(out, key.options);
  PutText(out, key.referenced_table, kNameSize);
  return Status::Ok();
}

// The order here must mirror ReadBaseTableRest field by field, and each column's AppendRecord must
// mirror ReadColumn.
Status AppendBaseTableRest(std::string& out, const TableDef& table) {
  PutU16(out, static_cast<std::uint16_t>(table.character_overflows()));
  PutU16(out, static_cast<std::uint16_t>(table.numeric_overflows()));
  PutU16(out, static_cast<std::uint16_t>(table.conversion_errors()));
  PutU32(out, static_cast<std::uint32_t>(table.columns().size()));
  for (const auto& column : table.columns())
    column->AppendRecord(out);
  if (table.primary_key().empty()) {
    PutU16(out, 0);
  } else {
    QUIL_RETURN_IF_ERROR(PutLengthText(out, JoinColumnNames(table.primary_key()), table));
  }
  PutU32(out, static_cast<std::uint32_t>(table.foreign_keys().size()));
  for (const auto& key : table.foreign_keys())
    QUIL_RETURN_IF_ERROR(AppendForeignKey(out, *key, table));
  // The count stands before the records, so the user-defined indexes are counted in a pass of
  // their own. Both loops must use the same test: with three indexes of which two are
  // user-defined, a 2 and two records are written.
  std::uint32_t user_defined = 0;
  for (const auto& index : table.indexes())
    user_defined += index->user_defined ? 1 : 0;
  PutU32(out, user_defined);
  for (const auto& index : table.indexes()) {
    if (!index->user_defined) continue;
    QUIL_RETURN_IF_ERROR(PutLengthText(out, JoinColumnNames(index->key_columns), table));
  }
  return Status::Ok();
}

// Builds the whole record in memory, so a text that is too long is found before any file is
// created.
StatusOr<std::string> TableRecordBytes(const TableDef& table) {
  std::string out;
  const bool base = table.is_base();
  PutU16(out, static_cast<std::uint16_t>(table.kind()));
  PutU16(out, table.format());
  PutText(out, table.name(), kNameSize);
  // A derived table has no index or data file, but its fields are still written, blank, because
  // the reader takes them at fixed sizes before it looks at the kind.
  PutText(out, base ? table.index_name() : "", kIndexBaseNameSize);
  PutText(out, base ? table.file_name() : "", kFileNameSize);
  PutText(out, table.previous_extension(), kFileNameSize);
  if (base) {
    PutU16(out, 0);
  } else {
    QUIL_RETURN_IF_ERROR(PutLengthText(out, table.expression(), table));
  }
  PutU16(out, table.version()[0]);
  PutU16(out, table.version()[1]);
  out.append(table.reserved().begin(), table.reserved().end());
  if (base) QUIL_RETURN_IF_ERROR(AppendBaseTableRest(out, table));
  return out;
}

Status WriteError(int code) {
  // WritePieces uses this code for a write that succeeded but stored too few bytes, so both cases
  // give the same short-write message.
  if (code == kDosDiskWriteError) return Status::IoError(code, std::string(msg::kShortWrite));
  return Status::IoError(code, WithCode(msg::kWriteError, code));
}

// Writes every piece and flushes; the first failure's status.
Status WritePieces(HFILE file, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    std::uint32_t done = 0;
    const int code = FileWrite(file, piece.data(), static_cast<std::uint32_t>(piece.size()), &done);
    if (code != kDosOk) return WriteError(code);
    if (done != piece.size()) return WriteError(kDosDiskWriteError);
  }
  // Reached only when every piece was written in full. A failed flush counts as a failed write,
  // which keeps WriteCatalogFile from replacing the catalog file.
  if (const int code = FileFlush(file); code != kDosOk) return WriteError(code);
  return Status::Ok();
}

}  // namespace

int MemorySource::Read(void* buffer, std::uint32_t count, std::uint32_t* done) {
  // The position never passes the end, so the subtraction cannot wrap. At the end the read
  // succeeds with 0 bytes, and it is the caller who must notice the shortage.
  const std::size_t left = bytes_.size() - position_;
  const std::size_t n = count < left ? count : left;
  // An empty span or an empty vector may have a null data pointer, which memcpy must not be given
  // even for 0 bytes.
  if (n != 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  *done = static_cast<std::uint32_t>(n);
  return kDosOk;
}

Status ReadCatalogFrom(frame::Session& session, CatalogRecord& catalog, ByteSource& source,
                       std::string_view file) {
  // The source is left open just after the last table record; bytes beyond it are not looked at.
  return CatalogReader(session, catalog, source, file).Read();
}

Status ReadCatalogFile(frame::Session& session, CatalogRecord& catalog) {
  const std::string file = catalog.FileName();
  HFILE handle;
  // Every failure to open is reported as a catalog that cannot be found, whatever the DOS code
  // was.
  if (FileOpen(file, OF_READ, &handle) != kDosOk) {
    return Status::NotFound(
        FillNames(msg::kCannotFindCatalog, {{"catalog", catalog.name()}, {"file", file}}));
  }
  // Declared before the source that borrows its handle, so it is destroyed after it and closes the
  // file on success and failure alike.
  const OpenFile open(handle);
  FileSource source(open.get());
  return ReadCatalogFrom(session, catalog, source, file);
}

StatusOr<Handle> ReadCatalog(frame::Session& session, OptionalText name,
                             std::string_view file_name) {
  auto record = std::make_unique<CatalogRecord>();
  QUIL_RETURN_IF_ERROR(StartCatalog(*record, name, file_name));
  // The handle space takes over the record in the next step, so a plain pointer is kept for the
  // reading. It must not be used after Remove.
  CatalogRecord* catalog = record.get();
  const Handle handle = frame::GlobalHandles().Add(std::move(record));
  if (handle == frame::kNoHandle) return Status::OutOfMemory(std::string(frame::msg::kOutOfMemory));
  if (Status read = ReadCatalogFile(session, *catalog); !read.ok()) {
    frame::GlobalHandles().Remove(handle);  // With every table read so far.
    return read;
  }
  return handle;
}

StatusOr<std::vector<std::string>> CatalogFileBytes(const CatalogRecord& catalog) {
  std::vector<std::string> pieces(1);
  // This reference points into the vector, and the first push_back may move the elements. The
  // header must therefore be complete, table count included, before the loop adds a record.
  std::string& header = pieces.front();
  PutU16(header, catalog.version()[0]);
  PutU16(header, catalog.version()[1]);
  PutText(header, catalog.name(), kCatalogNameSize);
  header.append(catalog.reserved().begin(), catalog.reserved().end());
  const std::vector<TableDef*> tables = catalog.TableDefs();
  PutU32(header, static_cast<std::uint32_t>(tables.size()));
  for (const TableDef* table : tables) {
    QUIL_ASSIGN_OR_RETURN(std::string record, TableRecordBytes(*table));
    pieces.push_back(std::move(record));
  }
  return pieces;
}

std::string TemporaryCatalogFileName(const CatalogRecord& catalog) {
  return catalog.directory() + catalog.name() + ".@@@";
}

Status WriteCatalogFile(const CatalogRecord& catalog) {
  // The check and the building of all bytes come before the create, so their failures leave no
  // temporary file to delete.
  QUIL_RETURN_IF_ERROR(CheckConsistency(catalog));  // (4)
  QUIL_ASSIGN_OR_RETURN(std::vector<std::string> pieces, CatalogFileBytes(catalog));
  const std::string temporary = TemporaryCatalogFileName(catalog);  // (1)
  HFILE file;
  if (FileCreate(temporary, &file) != kDosOk) return Fatal(kFatalCannotCreateTemporary);
  const Status written = WritePieces(file, pieces);
  // Closed on both paths before the file is deleted or takes the catalog file's place; the write
  // status is kept and examined afterwards.
  FileClose(file);
  if (!written.ok()) {
    FileDelete(temporary);  // (3)
    return written;
  }
  if (FileReplace(temporary, catalog.FileName()) != kDosOk) {  // (2)
    FileDelete(temporary);                                     // (3)
    return Fatal(kFatalCannotRename);
  }
  return Status::Ok();
}

}  // namespace quil::schema
