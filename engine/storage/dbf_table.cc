// DbfTable: the header and descriptors, the record count, moves, record
// writes and the column encodings.
//
// What holds, also when a write fails:
//
//  (1) The record count comes from the file size, never from the header, so
//      a header that counts too many or too few rows never makes a read run
//      off the file or miss a record.
//  (2) An append writes the record and the end marker after it in one write,
//      over a trailing end marker or partial record, and the header after
//      it: the header never counts a record the file lacks.
//  (3) A rewrite writes exactly the record's bytes at its place, never its
//      neighbours or the end marker; a record number the file no longer has
//      appends instead of leaving a gap.
//  (4) A header whose lengths or descriptors do not describe its records is
//      refused at Init, before any record is read.
//
// dbf_table_test.cc checks (1) (TheRecordCountComesFromTheFileSizeNotTheHeader),
// the placing of (2) (AnAppendOverwritesATrailingEndMarkerOrPartialRecord),
// (3) byte for byte (DeleteAndRecallRewriteTheFlag,
// AWriteAfterTheFileShrankAppendsInsteadOfLeavingAGap) and (4)
// (DamagedHeadersAreFaultsNamingTheFile); file_write_fault_test.cc fails
// every write of a run of appends in turn and checks (2)
// (AppendsFailingAtAnyWriteLeaveAHeaderThatCountsOnlyWholeRecords).
#include "storage/dbf_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "frame/frame.h"
#include "platform/api/clock.h"
#include "storage/dbf_format.h"
#include "storage/io_errors.h"
#include "storage/le_bytes.h"
#include "storage/messages.h"
#include "storage/page_cache.h"

namespace quil::storage {
namespace {

// Where each fault is raised (for people reading the code).
enum Location : int {
  kAtInit = 1,
  kAtHeader,
  kAtDescriptors,
  kAtGoRecord,
  kAtTypedAccess,
  kAtPut,
};

// Anything else, a blank or "?" included, reads as false.
bool ReadsTrue(char c) {
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// Types stored left-aligned and cut on the right.
bool LeftAligned(char type) {
  return type == 'C' || type == 'D' || type == 'L';
}

}  // namespace

// A destructor cannot report a failed header write, so the result is dropped; a caller who needs
// to know must call Close first.
DbfTable::~DbfTable() {
  if (state_ == State::kModified) (void)WriteHeader();
}

Status DbfTable::Init(std::string_view table_path) {
  Begin();
  state_ = State::kNoFile;
  columns_.clear();
  // current_column_ points into columns_, so it has to be dropped whenever that vector is emptied
  // or replaced.
  current_column_ = nullptr;
  current_ = 0;
  if (!Assign(std::string(table_path) + ".DBF").ok()) return status();
  if (!exists()) return Error(kFaultFileNotFound, kAtInit);
  if (!Reset(1).ok()) return status();
  const Status checked = ReadHeader();
  // The code is saved before the file is closed, because closing sets an outcome of its own.
  // SetOutcome then puts the header's failure back; a failure of the close itself is reported only
  // when the header was good.
  const int code = status_code();
  (void)BlockFile::Close();  // Init leaves the file closed, whatever the outcome.
  if (!checked.ok()) return SetOutcome(checked, code);
  if (!status().ok()) return status();
  state_ = State::kKnown;
  return status();
}

Status DbfTable::ReadHeader() {
  QUIL_ASSIGN_OR_RETURN(std::uint64_t size, FileSize());
  std::array<std::uint8_t, dbf::kHeaderSize> header{};
  QUIL_RETURN_IF_ERROR(ReadAt(0, header));
  if (transferred() < dbf::kHeaderSize) return Error(kFaultBadHeader, kAtHeader);
  const std::uint8_t version = header[dbf::kVersionAt];
  if (version == dbf::kVersionUnsupported) return Error(kFaultNoMemoLayout, kAtHeader);
  if (version != dbf::kVersionPlain && version != dbf::kVersionMemo3 &&
      version != dbf::kVersionMemo4) {
    return Error(kFaultNotADataFile, kAtHeader);
  }
  const std::uint16_t header_length = LoadU16(header, dbf::kHeaderLengthAt);
  const std::uint16_t record_length = LoadU16(header, dbf::kRecordLengthAt);
  // A record length of 0 would divide by zero; a header that does not fit
  // the file, or that cannot hold its terminator, describes no records.
  if (record_length == 0 || header_length < dbf::kHeaderSize + 1 || header_length > size) {
    return Error(kFaultBadHeader, kAtHeader);
  }
  header_.assign(header.begin(), header.end());
  version_ = version;
  has_memo_ = version == dbf::kVersionMemo3 || version == dbf::kVersionMemo4;
  header_length_ = header_length;
  record_length_ = record_length;
  QUIL_RETURN_IF_ERROR(ReadDescriptors(size));
  buffer_.assign(std::size_t{record_length_} + 1, dbf::kLiveFlag);
  buffer_.back() = dbf::kFileEnd;
  return Recount();
}

// Relies on ReadHeader having checked that the header length is at least 33; otherwise the
// subtractions here would wrap around.
Status DbfTable::ReadDescriptors(std::uint64_t file_size) {
  const std::size_t area = header_length_ - dbf::kHeaderSize;  // Descriptors and terminator.
  std::vector<std::uint8_t> bytes(area, 0);
  QUIL_RETURN_IF_ERROR(ReadAt(static_cast<std::int64_t>(dbf::kHeaderSize), bytes));
  if (dbf::kHeaderSize + transferred() > file_size || transferred() < area) {
    return Error(kFaultBadHeader, kAtDescriptors);
  }
  // The number of whole descriptors that fit before the terminator: a header of 97 bytes gives (97
  // - 33) / 32 = 2, and one of 98 bytes also gives 2. This keeps each subspan below inside
  // `bytes`.
  const std::size_t most = (header_length_ - dbf::kHeaderSize - 1) / dbf::kDescriptorSize;
  std::vector<ColumnDescriptor> columns;
  std::size_t offset = 1;  // After the deletion flag.
  for (std::size_t i = 0; i < most; ++i) {
    const std::span<const std::uint8_t> d =
        std::span(bytes).subspan(i * dbf::kDescriptorSize, dbf::kDescriptorSize);
    // Other writers leave room after the descriptors (a header of 32 x n + 34
    // bytes, or padding): the terminator ends them wherever it is.
    if (d[0] == dbf::kHeaderEnd) break;
    ColumnDescriptor column;
    for (std::size_t k = 0; k < dbf::kNameBytes && d[k] != 0; ++k) {
      column.name.push_back(static_cast<char>(d[k]));
    }
    column.type = static_cast<char>(d[dbf::kTypeAt]);
    column.width = d[dbf::kWidthAt];
    column.decimals = d[dbf::kDecimalsAt];
    column.offset = offset;
    column.number = static_cast<int>(i + 1);
    // Offsets are running sums of the widths. Columns of 30 and 10 bytes start at 1 and 31 and end
    // at 41, which is allowed when the record length is exactly 41. FieldText and StoreField
    // depend on this check and make none themselves.
    offset += column.width;
    // A column past the end of the record would be read from outside it.
    if (offset > record_length_) return Error(kFaultBadHeader, kAtDescriptors);
    columns.push_back(std::move(column));
  }
  // Replaced only once every descriptor has passed, so a bad one leaves no partial column list.
  columns_ = std::move(columns);
  return Status::Ok();
}

Status DbfTable::Recount() {
  QUIL_ASSIGN_OR_RETURN(std::uint64_t size, FileSize());
  const std::uint64_t bytes = size;
  const std::uint64_t count =
      bytes > header_length_ ? (bytes - header_length_) / record_length_ : 0;
  known_count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0x7FFFFFFF));
  counted_generation_ = file_generation();
  return Status::Ok();
}

// Saves asking for the file size while the generation is the one the count was taken at.
Status DbfTable::RecountIfStale() {
  if (counted_generation_ == file_generation()) return Status::Ok();
  return Recount();
}

Status DbfTable::Open() {
  Begin();
  if (state_ == State::kNoFile) return Error(kFaultFileNotFound, kAtInit);
  // Opening a table that is already open changes nothing, so the current record stays where it is.
  if (state_ != State::kKnown) return status();
  if (!Reset(1).ok()) return status();
  state_ = State::kOpen;
  current_ = 0;
  return status();
}

// The header has to be written while the file is still open. The file is closed even if that
// fails, and the table can be opened again, but the header's failure is what the caller gets
// rather than the outcome of the close.
Status DbfTable::Close() {
  Status header_written;
  int code = 0;
  if (state_ == State::kModified) {
    header_written = WriteHeader();
    code = status_code();
  }
  (void)BlockFile::Close();
  if (state_ != State::kNoFile) state_ = State::kKnown;
  if (!header_written.ok()) return SetOutcome(header_written, code);
  return status();
}

StatusOr<std::uint32_t> DbfTable::RecordCount() {
  Begin();
  QUIL_RETURN_IF_ERROR(Recount());
  return known_count_;
}

Status DbfTable::GoRecord(std::int32_t n) {
  Begin();
  QUIL_RETURN_IF_ERROR(RecountIfStale());
  if (known_count_ == 0) {
    at_end_ = at_start_ = true;
    return status();
  }
  at_end_ = at_start_ = false;
  std::int64_t target = n;
  switch (n) {
    case kNext: target = std::int64_t{current_} + 1; break;
    case kPrevious: target = std::int64_t{current_} - 1; break;
    case kFirst: target = 1; break;
    case kLast:
      QUIL_RETURN_IF_ERROR(Recount());
      target = known_count_;
      break;
    default:
      if (n < 1) return Error(kFaultRecordNumber, kAtGoRecord);
  }
  if (target < 1) {  // Before the first record (also from no current record).
    at_start_ = true;
    return status();
  }
  if (target > known_count_) {
    QUIL_RETURN_IF_ERROR(Recount());
    if (target > known_count_) {
      at_end_ = true;
      return status();
    }
  }
  const std::uint64_t at =
      header_length_ + static_cast<std::uint64_t>(target - 1) * std::uint64_t{record_length_};
  // Read aside first: a short read leaves the record buffer as it was.
  std::span<const std::uint8_t> row;
  if (read_ahead_depth_ > 0) {
    if (!read_ahead_failure_.ok()) return std::exchange(read_ahead_failure_, Status::Ok());
    StatusOr<std::span<const std::uint8_t>> held =
        blocks_->Record(*this, static_cast<std::uint32_t>(target));
    if (!held.ok()) return held.status();
    row = held.value();
  } else {
    read_scratch_.resize(record_length_);
    QUIL_RETURN_IF_ERROR(ReadAt(static_cast<std::int64_t>(at), read_scratch_));
    if (transferred() >= record_length_) row = read_scratch_;
  }
  if (row.size() < record_length_) {
    at_end_ = true;
    return status();
  }
  std::copy(row.begin(), row.end(), buffer_.begin());
  current_ = static_cast<std::int32_t>(target);
  deleted_ = buffer_[0] == dbf::kDeletedFlag;
  return status();
}

void DbfTable::StartReadAhead() {
  if (read_ahead_depth_++ > 0) return;
  if (blocks_ == nullptr) blocks_ = std::make_unique<RecordBlocks>();
  read_ahead_failure_ = Status::Ok();
  // Inside a call the page cache looks at the file once, at its first use;
  // asking for the size is that use, and a change by another program then
  // shows as a new generation. Outside any call nothing tells.
  if (!InScope()) {
    blocks_->Forget();
    return;
  }
  if (StatusOr<std::uint64_t> size = FileSize(); !size.ok()) {
    blocks_->Forget();
    read_ahead_failure_ = size.status();
  }
}

Status DbfTable::WriteRecordBytes(std::uint64_t offset, std::size_t length) {
  return WriteAt(static_cast<std::int64_t>(offset), std::span(buffer_).first(length));
}

Status DbfTable::AppendRecord() {
  Begin();
  QUIL_ASSIGN_OR_RETURN(std::uint64_t size, FileSize());
  const std::uint64_t bytes = size;
  // Over a trailing end marker or a partial record.
  const std::uint64_t at =
      bytes <= header_length_ ? header_length_ : bytes - (bytes - header_length_) % record_length_;
  buffer_.back() = dbf::kFileEnd;
  // Modified once the record is written: a write that failed inside a call
  // left nothing to count, and a header written at Close would change the
  // file after the call's rollback.
  QUIL_RETURN_IF_ERROR(WriteRecordBytes(at, buffer_.size()));
  state_ = State::kModified;
  current_ = static_cast<std::int32_t>((at - header_length_) / record_length_ + 1);
  deleted_ = buffer_[0] == dbf::kDeletedFlag;
  return WriteHeader();
}

Status DbfTable::WriteRecord(std::int32_t n) {
  Begin();
  QUIL_RETURN_IF_ERROR(RecountIfStale());
  if (n < 1 || static_cast<std::uint32_t>(n) > known_count_) return AppendRecord();
  current_ = n;
  const std::uint64_t at =
      header_length_ + static_cast<std::uint64_t>(n - 1) * std::uint64_t{record_length_};
  QUIL_RETURN_IF_ERROR(WriteRecordBytes(at, record_length_));
  state_ = State::kModified;
  counted_generation_ = file_generation();  // Our own write leaves the count.
  return status();
}

// The whole buffer is written back and not just the flag, so field changes not yet written go to
// the file with it. RecallCurrent does the same.
Status DbfTable::DeleteCurrent() {
  deleted_ = true;
  buffer_[0] = dbf::kDeletedFlag;
  return WriteRecord(current_);
}

Status DbfTable::RecallCurrent() {
  deleted_ = false;
  buffer_[0] = dbf::kLiveFlag;
  return WriteRecord(current_);
}

// Clears the buffer only. The first byte becomes the live flag and the end marker behind the
// record is left alone; a write call is needed to store the blank record.
void DbfTable::BlankRecord() {
  std::fill(buffer_.begin(), buffer_.begin() + record_length_, dbf::kLiveFlag);
  deleted_ = false;
}

// Sets today's date and a fresh count in the header copy, then writes its first 8 bytes, so the
// lengths and the descriptors in the file are not touched. It needs an open file, and success
// takes the table from modified back to open.
Status DbfTable::WriteHeader() {
  Begin();
  const LocalDateTime today = GetLocalDateTime();
  header_[dbf::kYearAt] = static_cast<std::uint8_t>(std::clamp(today.year - 1900, 0, 255));
  header_[dbf::kMonthAt] = static_cast<std::uint8_t>(today.month);
  header_[dbf::kDayAt] = static_cast<std::uint8_t>(today.day);
  QUIL_RETURN_IF_ERROR(Recount());
  StoreU32(header_, dbf::kRecordCountAt, known_count_);
  QUIL_RETURN_IF_ERROR(WriteAt(0, std::span(header_).first(dbf::kStampSize)));
  // Taken after the write, so that the stamp itself does not make the count look stale.
  counted_generation_ = file_generation();
  state_ = State::kOpen;
  return status();
}

const ColumnDescriptor* DbfTable::FindColumn(std::string_view name) const {
  const std::string wanted = UpperAscii(TrimTrailingSpaces(name));
  for (const ColumnDescriptor& column : columns_) {
    if (column.name == wanted) return &column;
  }
  return nullptr;
}

const ColumnDescriptor* DbfTable::Column(int number) const {
  if (number < 1 || number > column_count()) return nullptr;
  return &columns_[static_cast<std::size_t>(number - 1)];
}

std::string DbfTable::ColumnName(int number) const {
  const ColumnDescriptor* column = Column(number);
  // Gives at most 10 characters, although a stored name can have 11; FindColumn compares the full
  // name.
  return column == nullptr ? std::string() : column->name.substr(0, 10);
}

char DbfTable::ColumnType(int number) const {
  const ColumnDescriptor* column = Column(number);
  return column == nullptr ? '\0' : column->type;
}

int DbfTable::ColumnWidth(int number) const {
  const ColumnDescriptor* column = Column(number);
  return column == nullptr ? 0 : column->width;
}

int DbfTable::ColumnDecimals(int number) const {
  const ColumnDescriptor* column = Column(number);
  return column == nullptr ? 0 : column->decimals;
}

std::string DbfTable::FieldText(const ColumnDescriptor& column) const {
  const auto* first = reinterpret_cast<const char*>(buffer_.data() + column.offset);
  return std::string(first, column.width);
}

// `bytes` must be exactly as long as the column: more would run into the next field, and less
// would leave old characters behind.
void DbfTable::StoreField(const ColumnDescriptor& column, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(),
            buffer_.begin() + static_cast<std::ptrdiff_t>(column.offset));
}

Status DbfTable::PutRawTo(const ColumnDescriptor& column, std::string_view text) {
  current_column_ = &column;
  const std::size_t width = column.width;
  std::string field(width, ' ');
  if (LeftAligned(column.type)) {
    text = text.substr(0, std::min(text.size(), width));
    std::copy(text.begin(), text.end(), field.begin());
  } else {
    const std::string_view value = TrimSpaces(text);
    if (value.size() > width) {
      std::string message = Fill(msg::kValueTooWide, "column", column.name);
      message = Fill(message, "value", value);
      message = Fill(message, "width", std::to_string(width));
      return SetOutcome(Status::InvalidInput(std::move(message)), kStatusInvalidFunction);
    }
    std::copy(value.begin(), value.end(),
              field.begin() + static_cast<std::ptrdiff_t>(width - value.size()));
  }
  StoreField(column, field);
  return Status::Ok();
}

std::string DbfTable::GetRaw(std::string_view name) {
  const ColumnDescriptor* column = FindColumn(name);
  if (column == nullptr) return {};
  current_column_ = column;
  return FieldText(*column);
}

std::string DbfTable::GetRaw(int number) {
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return {};
  current_column_ = column;
  return FieldText(*column);
}

Status DbfTable::PutRaw(std::string_view name, std::string_view text) {
  Begin();
  const ColumnDescriptor* column = FindColumn(name);
  if (column == nullptr) return Error(kFaultNoSuchColumn, kAtPut);
  return PutRawTo(*column, text);
}

// An unknown number is passed over without a fault, while an unknown name is reported as one. The
// other putters by number and by name differ in the same way.
Status DbfTable::PutRaw(int number, std::string_view text) {
  Begin();
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return status();
  return PutRawTo(*column, text);
}

std::string_view DbfTable::DisplayView(const ColumnDescriptor& column,
                                       std::span<const std::uint8_t> record, std::string& scratch) {
  const std::string_view text = FieldBytes(column, record);
  switch (column.type) {
    case 'D': {
      const std::int32_t day = frame::ParseStorageDateText(text);
      scratch = day > 0 ? frame::StorageDateText(day) : std::string("00/00/00") + "00";
      return scratch;
    }
    case 'L': return !text.empty() && ReadsTrue(text[0]) ? "T" : "F";
    case 'M': return TrimLeadingSpaces(text) <= std::string_view("0") ? "---memo---" : "---MEMO---";
    default: return TrimTrailingSpaces(text);
  }
}

bool DbfTable::DateShownAsStored(std::string_view field) {
  if (field.size() != 8) return false;
  int parts[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 8; ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    int& part = parts[i < 4 ? 0 : (i < 6 ? 1 : 2)];
    part = part * 10 + (field[i] - '0');
  }
  // What DisplayView does, without its texts: the day number of the date
  // and back to the same date. For a year of four digits the way back gives
  // every calendar date as it was, so a calendar date with a day number is
  // shown as stored.
  if (!frame::IsStorageDate(parts[0], parts[1], parts[2])) return false;
  return frame::JulianDayNumber(parts[0], parts[1], parts[2]) > 0;
}

std::string DbfTable::DisplayOf(const ColumnDescriptor& column) const {
  std::string scratch;
  return std::string(DisplayView(column, record(), scratch));
}

std::string DbfTable::GetDisplay(std::string_view name) {
  const ColumnDescriptor* column = FindColumn(name);
  if (column == nullptr) return {};
  current_column_ = column;
  return DisplayOf(*column);
}

std::string DbfTable::GetDisplay(int number) {
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return {};
  current_column_ = column;
  return DisplayOf(*column);
}

Status DbfTable::PutDisplayTo(const ColumnDescriptor& column, std::string_view text) {
  if (column.type != 'D') return PutRawTo(column, text);
  const std::int32_t day = frame::ParseStorageDateText(text);
  return PutRawTo(column, day > 0 ? frame::DateStringOfJulianDay(day) : std::string(8, ' '));
}

Status DbfTable::PutDisplay(std::string_view name, std::string_view text) {
  Begin();
  const ColumnDescriptor* column = FindColumn(name);
  if (column == nullptr) return Error(kFaultNoSuchColumn, kAtPut);
  return PutDisplayTo(*column, text);
}

Status DbfTable::PutDisplay(int number, std::string_view text) {
  Begin();
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return status();
  return PutDisplayTo(*column, text);
}

// The type must match exactly. Only access by name is checked this way; the overloads by number
// take a column of any type.
StatusOr<const ColumnDescriptor*> DbfTable::TypedColumn(std::string_view name, char type) {
  const ColumnDescriptor* column = FindColumn(name);
  if (column == nullptr) return Error(kFaultNoSuchColumn, kAtTypedAccess);
  if (column->type != type) return Error(kFaultColumnType, kAtTypedAccess);
  current_column_ = column;
  return column;
}

StatusOr<std::int32_t> DbfTable::GetDate(std::string_view name) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, TypedColumn(name, 'D'));
  return GetDate(column->number);
}

std::int32_t DbfTable::GetDate(int number) {
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return 0;
  current_column_ = column;
  return std::max(frame::ParseStorageDateText(FieldText(*column)), std::int32_t{0});
}

Status DbfTable::PutDate(std::string_view name, std::int32_t day) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, TypedColumn(name, 'D'));
  return PutDate(column->number, day);
}

Status DbfTable::PutDate(int number, std::int32_t day) {
  Begin();
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return status();
  return PutRawTo(*column, frame::DateStringOfJulianDay(day));
}

StatusOr<bool> DbfTable::GetLogical(std::string_view name) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, TypedColumn(name, 'L'));
  return GetLogical(column->number);
}

bool DbfTable::GetLogical(int number) {
  const ColumnDescriptor* column = Column(number);
  // A column of width 0 owns no byte, and its offset is that of whatever follows it.
  if (column == nullptr || column->width == 0) return false;
  current_column_ = column;
  return ReadsTrue(static_cast<char>(buffer_[column->offset]));
}

Status DbfTable::PutLogical(std::string_view name, bool value) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, TypedColumn(name, 'L'));
  return PutLogical(column->number, value);
}

Status DbfTable::PutLogical(int number, bool value) {
  Begin();
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return status();
  return PutRawTo(*column, value ? "T" : "F");
}

StatusOr<double> DbfTable::GetNumber(std::string_view name) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, TypedColumn(name, 'N'));
  return GetNumber(column->number);
}

double DbfTable::GetNumber(int number) {
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return 0.0;
  current_column_ = column;
  return ParseNumber(FieldText(*column));
}

Status DbfTable::PutNumberTo(const ColumnDescriptor& column, double value) {
  // Refused before formatting, because infinity and NaN have no digits to store and would come out
  // as words.
  if (!std::isfinite(value)) {
    return SetOutcome(Status::InvalidInput(Fill(msg::kNotANumber, "column", column.name)),
                      kStatusInvalidFunction);
  }
  return PutRawTo(column, FormatNumber(value, column.decimals));
}

Status DbfTable::PutNumber(std::string_view name, double value) {
  Begin();
  QUIL_ASSIGN_OR_RETURN(const ColumnDescriptor* column, TypedColumn(name, 'N'));
  return PutNumberTo(*column, value);
}

Status DbfTable::PutNumber(int number, double value) {
  Begin();
  const ColumnDescriptor* column = Column(number);
  if (column == nullptr) return status();
  return PutNumberTo(*column, value);
}

std::string DbfTable::FormatNumber(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 255);
  // Halves go away from zero, as people round: 2.5 in a column without
  // decimals is 3. Values too large for that are printed as they are.
  if (decimals <= 15) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // 0.125 with two decimals becomes 12.5, rounds to 13 and is printed as 0.13. The limit is 2 to
    // the power 53, from which a double has no fraction left to round.
    if (std::fabs(scaled) < 9007199254740992.0) value = std::round(scaled) / scale;
  }
  std::array<char, 700> text{};  // 309 digits, the point, 255 decimals.
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  std::string out(text.data(), end);
  if (!out.empty() && out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos) {
    out.erase(0, 1);  // Rounded to zero: no "-0.00".
  }
  return out;
}

double DbfTable::ParseNumber(std::string_view text) {
  text = TrimSpaces(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissa_at = i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    const std::size_t exponent_digits_at = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9')
      ++k;
    if (k == exponent_digits_at) return 0.0;
    i = k;
  }
  if (i != text.size()) return 0.0;
  double value = 0.0;
  const std::string_view number = text.substr(mantissa_at);
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return 0.0;
  return negative ? -value : value;
}

}  // namespace quil::storage
