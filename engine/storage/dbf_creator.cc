/*
 * Builds the bytes of an empty table in memory and writes them to disk. AddColumn checks each
 * column and adds its width to the running record length; Create then lays out header, descriptors
 * and end marks from that state, so columns must be added before it runs. The memo file comes last
 * and only if some column needs one.
 */
#include "storage/dbf_creator.h"

#include <algorithm>

#include "platform/api/clock.h"
#include "storage/block_file.h"
#include "storage/dbf_format.h"
#include "storage/le_bytes.h"
#include "storage/memo_file.h"
#include "storage/messages.h"

namespace quil::storage {
namespace {

// Cuts at the first dot, not the last: "/DATA/CUST.A.B" gives "CUST". Without a dot, find returns
// npos and min keeps the whole name.
std::string BaseNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, std::min(name.find('.'), name.size()));
  return std::string(name.substr(0, std::min<std::size_t>(name.size(), 8)));
}

}  // namespace

DbfCreator::DbfCreator(std::string_view table_path, MemoVariant variant)
    : path_(UpperAscii(table_path)), base_name_(BaseNameOf(path_)), variant_(variant) {}

// The variant counts only once a memo column has been added.
std::uint8_t DbfCreator::version() const {
  if (!has_memo_) return dbf::kVersionPlain;
  return variant_ == MemoVariant::kDbase4 ? dbf::kVersionMemo4 : dbf::kVersionMemo3;
}

Status DbfCreator::AddColumn(std::string_view name, char type, int width, int decimals) {
  Column column;
  column.name = UpperAscii(name.substr(0, std::min<std::size_t>(name.size(), dbf::kNameBytes)));
  column.type = UpperAscii(type);
  // Fixed widths replace the caller's before the range check, so a bad width passed for a D, L or
  // M column is not refused.
  switch (column.type) {
    case 'D': width = dbf::kDateWidth, decimals = 0; break;
    case 'L': width = dbf::kLogicalWidth, decimals = 0; break;
    case 'M': width = dbf::kMemoWidth, decimals = 0; break;
    case 'C': decimals = 0; break;
    default: break;
  }
  if (width < 0 || width > static_cast<int>(dbf::kMaxWidth) || decimals < 0 ||
      decimals > static_cast<int>(dbf::kMaxWidth)) {
    std::string message = Fill(msg::kBadColumn, "column", column.name);
    message = Fill(message, "type", std::string(1, column.type));
    message = Fill(message, "width", std::to_string(width));
    return Status::InvalidInput(Fill(message, "decimals", std::to_string(decimals)));
  }
  // The record length starts at 1 for the deletion flag, so the widths can add up to 65534 at
  // most.
  if (columns_.size() + 1 > dbf::kMaxColumns ||
      record_length_ + static_cast<std::uint32_t>(width) > dbf::kMaxRecordLength) {
    return Status::InvalidInput(Fill(msg::kTooManyColumns, "table", base_name_));
  }
  column.width = static_cast<std::uint8_t>(width);
  column.decimals = static_cast<std::uint8_t>(decimals);
  // Members change only from here on, after every check, so a refused column leaves no trace.
  if (column.type == 'M') has_memo_ = true;
  record_length_ += column.width;
  columns_.push_back(std::move(column));
  return Status::Ok();
}

Status DbfCreator::Create() {
  const std::size_t header_length = dbf::HeaderLength(columns_.size());
  // Zero filling also pads names shorter than 11 bytes. Two columns give a header of 32 + 64 + 1 =
  // 97 bytes and a file of 98.
  std::vector<std::uint8_t> bytes(header_length + 1, 0);
  const LocalDateTime today = GetLocalDateTime();
  bytes[dbf::kVersionAt] = version();
  bytes[dbf::kYearAt] = static_cast<std::uint8_t>(std::clamp(today.year - 1900, 0, 255));
  bytes[dbf::kMonthAt] = static_cast<std::uint8_t>(today.month);
  bytes[dbf::kDayAt] = static_cast<std::uint8_t>(today.day);
  StoreU32(bytes, dbf::kRecordCountAt, 0);
  StoreU16(bytes, dbf::kHeaderLengthAt, static_cast<std::uint16_t>(header_length));
  StoreU16(bytes, dbf::kRecordLengthAt, static_cast<std::uint16_t>(record_length_));
  std::size_t at = dbf::kHeaderSize;
  for (const Column& column : columns_) {
    std::copy(column.name.begin(), column.name.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + dbf::kTypeAt] = static_cast<std::uint8_t>(column.type);
    bytes[at + dbf::kWidthAt] = column.width;
    bytes[at + dbf::kDecimalsAt] = column.decimals;
    at += dbf::kDescriptorSize;
  }
  // The loop left this offset just past the last descriptor: 96 with two columns, so the end
  // marker lands at 97.
  bytes[at] = dbf::kHeaderEnd;
  bytes[at + 1] = dbf::kFileEnd;

  BlockFile file(path_ + ".DBF");
  QUIL_RETURN_IF_ERROR(file.Rewrite(1));
  QUIL_RETURN_IF_ERROR(file.WriteAt(0, bytes));
  // Closed explicitly so that a failure here reaches the caller.
  QUIL_RETURN_IF_ERROR(file.Close());
  // Passes the same version byte as the header, so both files name one memo layout.
  if (has_memo_) QUIL_RETURN_IF_ERROR(MemoFile::Create(path_, version(), base_name_));
  return Status::Ok();
}

}  // namespace quil::storage
