// BinaryColumnFile: the header with the AutoKey counter, and values in
// chains of blocks.
//
// What holds, also when a write fails:
//
//  (1) Values are only ever added after the last whole block; no block of a
//      value already given out is written again (the blocks of replaced
//      values are not reused), so a failed write cannot damage a value a
//      row refers to.
//  (2) A reference is handed out only once every block of its value is
//      written: after a failure the caller has no reference to store, and
//      the row keeps the one it had. What the failed write left is written
//      over by the next value.
//  (3) Reading follows a reference only inside the file and the caller's
//      buffer, and checks that the chain ends where the length says, so a
//      damaged reference or chain is reported, never read past.
//
// binary_column_file_test.cc checks (1) and (2)
// (AFailedValueWriteLeavesTheValuesBeforeIt,
// AValueAfterAFailedWriteStartsOnAWholeBlock) and (3)
// (BrokenChainsAndReferencesAreReported).
#include "storage/binary_column_file.h"

#include <algorithm>
#include <cassert>

#include "platform/api/file.h"
#include "storage/block_file.h"
#include "storage/le_bytes.h"
#include "storage/messages.h"

namespace quil::storage {
namespace {

// Offsets of the two words behind the value bytes of a block: 508 + 2 + 2 = 512.
constexpr std::size_t kNextAt = 508;
constexpr std::size_t kEndAt = 510;

// The file for one operation, through the page cache and the call's
// transaction like every storage file; closed when the operation ends,
// whichever way. Its failures travel in the Status only: the binary-column
// file words them itself.
class OpenFile {
 public:
  OpenFile() { file_.ReportTo(frame::kNoHandle); }
  ~OpenFile() { (void)file_.Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int Open(const std::string& path) {
    if (!file_.Assign(path).ok()) return file_.status_code();
    if (!file_.exists()) return kDosFileNotFound;
    return file_.Reset(1).ok() ? kDosOk : file_.status_code();
  }
  int Create(const std::string& path) {
    if (!file_.Assign(path).ok()) return file_.status_code();
    return file_.Rewrite(1).ok() ? kDosOk : file_.status_code();
  }
  bool Size(std::uint64_t* size) {
    StatusOr<std::uint64_t> bytes = file_.FileSize();
    if (!bytes.ok()) return false;
    *size = bytes.value();
    return true;
  }
  bool ReadAll(std::uint64_t at, std::span<std::uint8_t> out) {
    return file_.ReadAt(static_cast<std::int64_t>(at), out).ok() &&
           file_.transferred_bytes() == out.size();
  }
  bool WriteAll(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    return file_.WriteAt(static_cast<std::int64_t>(at), bytes).ok();
  }

 private:
  BlockFile file_;
};

bool IsFullPath(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Relies on IsFullPath having passed: a name without a slash then starts with a drive letter, so
// "C:T.DBB" gives "C:" and "C:\D\T.DBB" gives "C:\D\".
std::string DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos)
    return path.size() >= 2 ? std::string(path.substr(0, 2)) : "";
  return std::string(path.substr(0, slash + 1));
}

}  // namespace

void BinaryColumnFile::Assign(frame::Handle session, std::string_view table_path) {
  session_ = session;
  const std::size_t slash = table_path.find_last_of("/\\");
  const std::size_t dot = table_path.rfind('.');
  // A dot counts only behind the last slash: "C:\D\T.DBF" becomes "C:\D\T.DBB", while "C:\A.B\T"
  // has no extension and becomes "C:\A.B\T.DBB".
  const bool has_extension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  path_ = std::string(has_extension ? table_path.substr(0, dot) : table_path) + ".DBB";
}

bool BinaryColumnFile::ReadsOnly() const {
  const frame::Session* session = frame::FindSession(session_);
  return session != nullptr && session->read_only();
}

// The session is looked up by its handle at each failure. With one found, io_code is dropped and
// only the warning carries the text.
Status BinaryColumnFile::Fail(std::string_view text, int io_code) {
  if (frame::Session* session = frame::FindSession(session_); session != nullptr) {
    session->AddWarning(text);
    return Status::Reported();
  }
  return Status::IoError(io_code, std::string(text));
}

std::int32_t BinaryColumnFile::auto_key() const {
  return LoadI32(header_, 0);
}

void BinaryColumnFile::set_auto_key(std::int32_t value) {
  StoreI32(header_, 0, value);
}

Status BinaryColumnFile::Create(std::int32_t start) {
  header_.fill(0);
  StoreI32(header_, 0, start);
  StoreU16(header_, 4, 0xFFFF);
  StoreU16(header_, 6, 0xFFFF);
  if (ReadsOnly()) return Fail(msg::kBinCreateError, kDosAccessDenied);
  OpenFile file;
  if (const int code = file.Create(path_); code != kDosOk) return Fail(msg::kBinCreateError, code);
  if (!file.WriteAll(0, header_)) return Fail(msg::kBinCreateDiskFull, kDosDiskWriteError);
  return Status::Ok();
}

Status BinaryColumnFile::ReadHeader() {
  OpenFile file;
  if (const int code = file.Open(path_); code != kDosOk) return Fail(msg::kBinMissing, code);
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!file.ReadAll(0, header)) return Fail(msg::kBinReadError, kDosDiskReadError);
  header_ = header;
  return Status::Ok();
}

Status BinaryColumnFile::WriteHeader() {
  if (ReadsOnly()) return Fail(msg::kBinMissing, kDosAccessDenied);
  OpenFile file;
  if (const int code = file.Open(path_); code != kDosOk) return Fail(msg::kBinMissing, code);
  if (!file.WriteAll(0, header_)) return Fail(msg::kBinWriteDiskFull, kDosDiskWriteError);
  return Status::Ok();
}

Status BinaryColumnFile::AddData(std::span<const std::uint8_t> value, BinaryReference* reference) {
  *reference = {};
  if (!IsFullPath(path_)) return Fail(msg::kBinFullPathRequired);
  if (ReadsOnly()) return Fail(msg::kBinWriteError, kDosAccessDenied);
  std::uint64_t free_bytes = 0;
  if (DiskFree(DirectoryOf(path_), &free_bytes) != kDosOk) return Fail(msg::kBinInvalidPath);
  if (free_bytes <= value.size() + kSpareSpace) return Fail(msg::kBinDiskFull);
  OpenFile file;
  if (const int code = file.Open(path_); code != kDosOk) return Fail(msg::kBinWriteError, code);
  std::uint64_t size = 0;
  if (!file.Size(&size) || size < kHeaderSize) return Fail(msg::kBinWriteError);
  // The blocks start after the last whole block: the remains of a write that
  // failed half way are written over, so every reference names its blocks.
  const std::uint64_t first = (size - kHeaderSize) / kBlockSize;
  std::uint64_t written = 0;
  std::uint64_t blocks = 0;
  do {
    std::array<std::uint8_t, kBlockSize> block{};
    const std::size_t piece = std::min<std::size_t>(value.size() - written, kValueBytes);
    std::copy_n(value.begin() + static_cast<std::ptrdiff_t>(written), piece, block.begin());
    written += piece;
    const bool last = written == value.size();
    StoreU16(block, kNextAt, static_cast<std::uint16_t>(last ? kLastBlock : kFollowingBlock));
    StoreU16(block, kEndAt, static_cast<std::uint16_t>(kLastBlock));
    if (!file.WriteAll(kHeaderSize + (first + blocks) * kBlockSize, block)) {
      return Fail(msg::kBinWriteDiskFull, kDosDiskWriteError);
    }
    ++blocks;
  } while (written < value.size());
  reference->first = static_cast<std::uint32_t>(first);
  reference->last = static_cast<std::uint32_t>(first + blocks - 1);
  reference->length = static_cast<std::uint32_t>(value.size());
  return Status::Ok();
}

Status BinaryColumnFile::GetData(const BinaryReference& reference,
                                 std::span<std::uint8_t> destination) {
  OpenFile file;
  if (file.Open(path_) != kDosOk) return Fail(msg::kBinReadError);
  std::uint64_t size = 0;
  if (!file.Size(&size) || size < kHeaderSize) return Fail(msg::kBinReadError);
  const std::uint64_t blocks_in_file = (size - kHeaderSize) / kBlockSize;
  // A reference from a damaged row must not make us read or copy more than
  // the file could hold.
  if (reference.first >= blocks_in_file || reference.length > blocks_in_file * kValueBytes ||
      destination.size() < reference.length) {
    return Fail(msg::kBinBadReference);
  }
  std::uint64_t block = reference.first;
  std::size_t copied = 0;
  for (;;) {
    if (block >= blocks_in_file) return Fail(msg::kBinSeekError);
    std::array<std::uint8_t, kBlockSize> bytes{};
    if (!file.ReadAll(kHeaderSize + block * kBlockSize, bytes)) return Fail(msg::kBinReadError);
    const std::size_t piece = std::min<std::size_t>(reference.length - copied, kValueBytes);
    std::copy_n(bytes.begin(), piece, destination.begin() + static_cast<std::ptrdiff_t>(copied));
    copied += piece;
    const auto next = static_cast<std::int16_t>(LoadU16(bytes, kNextAt));
    const auto end = static_cast<std::int16_t>(LoadU16(bytes, kEndAt));
    if (copied == reference.length) {
      if (next != kLastBlock || end != kLastBlock) return Fail(msg::kBinUnreachableBlocks);
      return Status::Ok();
    }
    if (next == kFollowingBlock) {
      ++block;
    } else if (next == kLastBlock) {
      return Fail(msg::kBinUnexpectedEnd);
    } else {
      block = static_cast<std::uint16_t>(next);
    }
  }
}

std::array<std::uint8_t, BinaryColumnFile::kReferenceSize> BinaryColumnFile::EncodeReference(
    const BinaryReference& r) {
  std::array<std::uint8_t, kReferenceSize> bytes{};
  StoreU32(bytes, 0, r.first);
  StoreU32(bytes, 4, r.last);
  StoreU32(bytes, 8, r.length);
  return bytes;
}

std::optional<BinaryReference> BinaryColumnFile::DecodeReference(std::string_view stored) {
  if (stored.size() < kReferenceSize) return std::nullopt;
  stored = stored.substr(0, kReferenceSize);
  if (IsAllSpaces(stored)) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(stored.data());
  const std::span<const std::uint8_t> bytes(data, kReferenceSize);
  return BinaryReference{LoadU32(bytes, 0), LoadU32(bytes, 4), LoadU32(bytes, 8)};
}

// An empty stored value gives 0 as well, so the result does not tell it from a missing one.
std::uint32_t BinaryColumnFile::DataLength(std::string_view stored) {
  const std::optional<BinaryReference> reference = DecodeReference(stored);
  return reference ? reference->length : 0;
}

}  // namespace quil::storage
