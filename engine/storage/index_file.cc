/*
 * Keeps the file side of an index in step with its in-memory state, leaving the page layout to the
 * format through ReadHeader and DropPath. Open and Refresh read the header and then call Settle,
 * which notes the file generation that header belongs to. Refresh compares that number later to
 * decide whether the cached header and path still hold.
 */
#include "storage/index_file.h"

#include <string>

#include "storage/messages.h"

namespace quil::storage {

Status IndexFile::Open() {
  DropPath();
  QUIL_RETURN_IF_ERROR(Reset(1));
  if (Status header = ReadHeader(); !header.ok()) {
    const Status failure = header;
    (void)BlockFile::Close();
    return failure;
  }
  Settle();
  return Status::Ok();
}

Status IndexFile::Close() {
  DropPath();
  return BlockFile::Close();
}

Status IndexFile::Refresh() {
  if (generation_seen_ == file_generation()) return Status::Ok();
  DropPath();
  QUIL_RETURN_IF_ERROR(ReadHeader());
  // Reached only after a good read: a failed ReadHeader leaves the old generation noted, so the
  // next Refresh reads again.
  Settle();
  return Status::Ok();
}

// Unlike Refresh, this also clears the remembered key and record, so a following Next or Previous
// starts at the first entry.
void IndexFile::ForgetPosition() {
  DropPath();
  current_key_.clear();
  current_record_ = 0;
  at_end_ = at_start_ = false;
}

Status IndexFile::InitExisting(std::string_view path, std::string_view extension) {
  Begin();
  ForgetPosition();
  key_set_ = false;
  key_type_ = 'C';
  std::string name(path);
  name += extension;
  QUIL_RETURN_IF_ERROR(Assign(name));
  if (!exists()) return Error(kFaultFileNotFound, kLocInit);
  SetShortName(path);
  QUIL_RETURN_IF_ERROR(Reset(1));
  QUIL_RETURN_IF_ERROR(ReadHeader());
  return BlockFile::Close();
}

// The first limit broken gives the message; a length equal to its limit passes.
Status IndexFile::RefuseNewKey(bool empty, std::size_t key_length, std::size_t max_key_length,
                               std::size_t expression_length, std::size_t max_expression) {
  if (empty) return Status::InvalidInput(std::string(msg::kIndexKeyEmpty));
  if (key_length > max_key_length) {
    return Status::InvalidInput(
        Fill(msg::kIndexKeyTooLong, "limit", std::to_string(max_key_length)));
  }
  if (expression_length > max_expression) {
    return Status::InvalidInput(
        Fill(msg::kIndexExpressionTooLong, "limit", std::to_string(max_expression)));
  }
  return Status::Ok();
}

Status IndexFile::WriteNewFile(std::string_view path, std::string_view extension,
                               std::span<const std::uint8_t> bytes) {
  std::string name(path);
  name += extension;
  QUIL_RETURN_IF_ERROR(Assign(name));
  QUIL_RETURN_IF_ERROR(Rewrite(1));
  QUIL_RETURN_IF_ERROR(WriteAt(0, bytes));
  QUIL_RETURN_IF_ERROR(BlockFile::Close());
  SetShortName(path);
  return Status::Ok();
}

void IndexFile::SetShortName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // "data/customers_by_name" becomes "CUSTOMERS_".
  if (base.size() > 10) base.resize(10);
  short_name_ = UpperAscii(base);
}

}  // namespace quil::storage
