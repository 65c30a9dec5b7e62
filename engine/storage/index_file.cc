/*
 * Keeps an index's in-memory view in step with its file: Open and Refresh drop the path, read the
 * header and only then Settle, so after a failed read the next Refresh tries again.
 */
#include "storage/index_file.h"

#include <string>

#include "storage/io_errors.h"

namespace quil::storage {

Status IndexFile::Open() {
  DropPath();
  QUIL_RETURN_IF_ERROR(Reset(1));
  if (Status header = ReadHeader(); !header.ok()) {
    // The caller gets the header's failure; the result of the close is discarded.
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
  Settle();
  return Status::Ok();
}

Status IndexFile::AssignExisting(std::string_view path, std::string_view extension, int location) {
  std::string name(path);
  name += extension;
  QUIL_RETURN_IF_ERROR(Assign(name));
  if (!exists()) return Error(kFaultFileNotFound, location);
  SetShortName(path);
  return Status::Ok();
}

void IndexFile::SetShortName(std::string_view path) {
  // Either slash ends the directory part: "data/customer_names" gives "CUSTOMER_N".
  const auto slash = path.find_last_of("/\\");
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (base.size() > 10) base.resize(10);
  for (char& c : base) {
    // Only ASCII letters change, whatever the locale; other bytes stay.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  short_name_ = base;
}

}  // namespace quil::storage
