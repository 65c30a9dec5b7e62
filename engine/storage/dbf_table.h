// DbfTable: one data (".DBF") file, record by record. Init() reads and
// checks the header and the column descriptors; Open() opens the file for
// records. Records are numbered from 1.
//
// The record count is never taken from the header: it is (file size -
// header length) div record length, computed at Init, when a move asks for a
// record past the known count or for the last record, when the header is
// written, and whenever file_generation() says the file changed under the
// object (a write through another object, a commit or rollback).
//
// Column encodings (text, one byte per character):
//  C  left-aligned, padded with spaces; a longer text keeps its left part.
//  N  (and every other letter but D, L, M) right-aligned, padded with
//     spaces. A text or number wider than the column is refused (kInvalidInput)
//     and the column keeps its bytes: cutting digits would store another
//     number.
//  D  "YYYYMMDD", eight spaces for no date.
//  L  "T" or "F"; T, t, Y and y read as true.
//  M  the first memo block as decimal text, right-aligned.
//
// Faults (see block_file.h): 2 the file does not exist, 1001 an unknown
// version byte, 1007 version 0xF5 (memo columns of a layout no memo file
// reads), 1008 lengths in the header that do not describe its records, 1002
// a record number below 1 that is no move, 1003 / 1004 typed access by a name
// that is no column / a column of another type.
//
// Table stores (the next layer) derive from this and replace the virtual
// operations: a record written through any of them goes through WriteRecord
// or AppendRecord.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "storage/block_file.h"
#include "storage/record_blocks.h"

namespace quil::storage {

// One column as its descriptor gives it, placed in the record buffer.
struct ColumnDescriptor {
  std::string name;  // The name bytes up to the first 0x00, at most 11.
  char type = 0;     // The type letter as stored.
  std::uint8_t width = 0;
  std::uint8_t decimals = 0;
  std::size_t offset = 0;  // Of its first byte in the record (the flag is byte 0).
  int number = 0;          // 1-based.
};

class DbfTable : public BlockFile {
 public:
  enum class State : std::uint8_t { kNoFile, kKnown, kOpen, kModified };
  // Moves for GoRecord.
  static constexpr std::int32_t kNext = -1;
  static constexpr std::int32_t kPrevious = -2;
  static constexpr std::int32_t kFirst = -3;
  static constexpr std::int32_t kLast = -4;

  DbfTable() = default;
  ~DbfTable() override;

  // Names the file "<table_path>.DBF", reads and checks its header and
  // descriptors, counts its records and closes it again: state kKnown.
  // A missing file is state kNoFile and fault 2.
  Status Init(std::string_view table_path);
  // In state kKnown only: opens the file (record size 1); state kOpen,
  // current record 0.
  virtual Status Open();
  // In state kModified first writes the header; closes the file; kKnown.
  Status Close() override;

  // (file size - header length) div record length; also kept as the known
  // count.
  virtual StatusOr<std::uint32_t> RecordCount();
  // Reads record `n`, or moves by kNext, kPrevious, kFirst or kLast; sets
  // at_end() / at_start() instead when there is no such record, keeping the
  // buffer and current record.
  virtual Status GoRecord(std::int32_t n);
  // Writes the buffer as a new last record followed by the end marker 0x1A,
  // over a trailing end marker or partial record; then the header.
  virtual Status AppendRecord();
  // Writes the buffer as record `n`; a number below 1 or past the count
  // appends instead.
  virtual Status WriteRecord(std::int32_t n);
  Status RewriteCurrent() { return WriteRecord(current_); }
  // Mark / unmark the current record deleted and write it.
  Status DeleteCurrent();
  Status RecallCurrent();
  // Spaces over the whole record, flag included.
  void BlankRecord();
  // Stamps today's date and the record count into header bytes 0-7 and
  // writes them; state kOpen.
  virtual Status WriteHeader();

  // The first column whose name equals `name` upper-cased and without
  // trailing spaces, or nullptr. Names compare exactly as stored.
  const ColumnDescriptor* FindColumn(std::string_view name) const;
  // The column by number; nullptr outside 1..column_count().
  const ColumnDescriptor* Column(int number) const;
  // The first 10 name bytes; "", 0, 0, 0 outside 1..column_count().
  std::string ColumnName(int number) const;
  char ColumnType(int number) const;
  int ColumnWidth(int number) const;
  int ColumnDecimals(int number) const;

  // The column's bytes as stored; "" for an unknown name or number.
  std::string GetRaw(std::string_view name);
  std::string GetRaw(int number);
  // Stores `text` by the rules of the column's type (see the top). An
  // unknown name is fault 1003; a number outside the columns does nothing.
  Status PutRaw(std::string_view name, std::string_view text);
  Status PutRaw(int number, std::string_view text);
  // Display forms: D "YYYY/MM/DD" ("00/00/0000" for no valid date), L "T" /
  // "F", M "---MEMO---" with a block number, "---memo---" without; others the
  // stored text without trailing spaces.
  std::string GetDisplay(std::string_view name);
  std::string GetDisplay(int number);
  // D reads the display form back ("YYYY/MM/DD", or "YYYYMMDD"), eight
  // spaces when it is no date; others as PutRaw.
  Status PutDisplay(std::string_view name, std::string_view text);
  Status PutDisplay(int number, std::string_view text);
  // Julian day numbers (dates.h): 0 for blanks and texts that are no date.
  // PutDate of 0 stores "00000000", of a negative number eight spaces.
  StatusOr<std::int32_t> GetDate(std::string_view name);
  std::int32_t GetDate(int number);
  Status PutDate(std::string_view name, std::int32_t day);
  Status PutDate(int number, std::int32_t day);
  StatusOr<bool> GetLogical(std::string_view name);
  bool GetLogical(int number);
  Status PutLogical(std::string_view name, bool value);
  Status PutLogical(int number, bool value);
  // N columns: text that does not read completely as a number is 0.
  StatusOr<double> GetNumber(std::string_view name);
  double GetNumber(int number);
  // Fixed-point with the column's decimals, rounded, right-aligned; a
  // number too wide for the column is refused (see the top).
  Status PutNumber(std::string_view name, double value);
  Status PutNumber(int number, double value);

  State state() const { return state_; }
  std::uint8_t version() const { return version_; }
  bool has_memo() const { return has_memo_; }
  std::uint16_t header_length() const { return header_length_; }
  std::uint16_t record_length() const { return record_length_; }
  int column_count() const { return static_cast<int>(columns_.size()); }
  const std::vector<ColumnDescriptor>& columns() const { return columns_; }
  std::uint32_t known_count() const { return known_count_; }
  std::int32_t current_record() const { return current_; }
  bool at_end() const { return at_end_; }
  bool at_start() const { return at_start_; }
  bool deleted() const { return deleted_; }
  const ColumnDescriptor* current_column() const { return current_column_; }
  // The record buffer: record_length() bytes, flag first.
  std::span<const std::uint8_t> record() const { return std::span(buffer_).first(record_length_); }
  std::span<std::uint8_t> mutable_record() { return std::span(buffer_).first(record_length_); }
  std::span<const std::uint8_t> header_image() const { return header_; }

  // The bytes of `column` in `record` (a record as record() gives it, flag
  // first), without a copy.
  static std::string_view FieldBytes(const ColumnDescriptor& column,
                                     std::span<const std::uint8_t> record) {
    return {reinterpret_cast<const char*>(record.data() + column.offset), column.width};
  }
  // The display form of `column` in `record` (see GetDisplay) without
  // building a text where it is the stored bytes: a view of `record` (the
  // stored text without trailing spaces), of a constant (L, M), or of
  // `scratch` (D). Valid while those are.
  static std::string_view DisplayView(const ColumnDescriptor& column,
                                      std::span<const std::uint8_t> record, std::string& scratch);
  // Whether a D field's display form is its own bytes with "/" after the
  // year and the month: eight digits of a date the display shows as it is
  // stored (so that its date string is the stored text itself).
  static bool DateShownAsStored(std::string_view field);

  // Formats `value` as the text PutNumber stores: fixed-point with
  // `decimals` places, "." as the point, no exponent, "-" for negatives
  // (never "-0").
  static std::string FormatNumber(double value, int decimals);
  // Reads the text GetNumber accepts: leading and trailing spaces, an
  // optional sign, digits with at most one point, an optional exponent. 0
  // for anything else.
  static double ParseNumber(std::string_view text);

 protected:
  friend class ReadAhead;
  // Read-ahead (record_blocks.h): GoRecord reads through the block while
  // the depth is above 0.
  void StartReadAhead();
  void EndReadAhead() { --read_ahead_depth_; }

  // Sets the known count from the file size and notes the generation seen.
  Status Recount();
  // Recounts when the file changed under the object since it last counted.
  Status RecountIfStale();
  void set_current_record(std::int32_t n) { current_ = n; }
  // The end and start flags, for moves of a derived type (a table store's
  // moves in index order end where its index ends).
  void set_flags(bool at_end, bool at_start) {
    at_end_ = at_end;
    at_start_ = at_start;
  }

 private:
  Status ReadHeader();
  Status ReadDescriptors(std::uint64_t file_size);
  std::string FieldText(const ColumnDescriptor& column) const;
  void StoreField(const ColumnDescriptor& column, std::string_view bytes);
  Status PutRawTo(const ColumnDescriptor& column, std::string_view text);
  Status PutDisplayTo(const ColumnDescriptor& column, std::string_view text);
  std::string DisplayOf(const ColumnDescriptor& column) const;
  Status PutNumberTo(const ColumnDescriptor& column, double value);
  // By-name typed access: fault 1003 / 1004 unless a column of `type`.
  StatusOr<const ColumnDescriptor*> TypedColumn(std::string_view name, char type);
  Status WriteRecordBytes(std::uint64_t offset, std::size_t length);

  State state_ = State::kNoFile;
  std::vector<std::uint8_t> header_ = std::vector<std::uint8_t>(32, 0);
  std::uint8_t version_ = 0;
  bool has_memo_ = false;
  std::uint16_t header_length_ = 0;
  std::uint16_t record_length_ = 0;
  std::vector<ColumnDescriptor> columns_;
  std::uint32_t known_count_ = 0;
  std::uint64_t counted_generation_ = 0;
  std::int32_t current_ = 0;
  std::vector<std::uint8_t> buffer_;        // Record, then 0x1A.
  std::vector<std::uint8_t> read_scratch_;  // A record as read, before it is taken.
  std::unique_ptr<RecordBlocks> blocks_;
  int read_ahead_depth_ = 0;
  // The failure of the file check a read-ahead began with, given by the
  // next read: the call must not go on as if the check had been made.
  Status read_ahead_failure_;
  bool at_end_ = false;
  bool at_start_ = false;
  bool deleted_ = false;
  const ColumnDescriptor* current_column_ = nullptr;
};

}  // namespace quil::storage
