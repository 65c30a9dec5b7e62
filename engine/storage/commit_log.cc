// CommitLog: the log file, its frames, the locks and recovery.
//
// What holds, whatever fails and wherever a process dies:
//
//  (1) A transaction is committed exactly when its commit frame lies whole
//      in the log with the log's salt and a right checksum; recovery
//      replays committed transactions in log order and nothing else. A
//      failure before the commit point removes the transaction's frames
//      (the log is cut back), so "rolled back" is true.
//  (2) The commit frame is flushed (Durability::kFull) before any byte of
//      the transaction reaches its files, and the header says "applying"
//      until every byte has: a process that finds it so, with nobody
//      applying, replays the log before it reads anything.
//  (3) The log is emptied only after every file it names (and the
//      directory, for renames) has been flushed, and a new salt makes what
//      is left of old frames unreadable, so a replay never brings back
//      older bytes over newer ones.
//  (4) Only the holder of the reserved lock appends frames; only the holder
//      of the exclusive shared-range lock writes committed changes into the
//      files, and readers hold that range shared for a whole call.
//
// commit_log_test.cc checks (1) and (3) on logs built frame by frame (torn
// and stale frames, a replay twice); crash_test.cc kills a process after
// every write of commits, spills, a pack and a reindex and checks (1) and
// (2) from the files; concurrency_test.cc runs processes against each other
// for (4).
#include "storage/commit_log.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "platform/api/charset.h"
#include "storage/io_errors.h"
#include "storage/le_bytes.h"
#include "storage/messages.h"

namespace quil::storage {
namespace {

constexpr char kMagic[8] = {'Q', 'X', 'L', 'O', 'G', '\r', '\n', '\x1A'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kFrameMagic = 0x52465851;  // "QXFR"
constexpr std::size_t kFrameHeader = 32;
constexpr std::uint32_t kSpillFrame = 1;
constexpr std::uint32_t kCommitFrame = 2;
constexpr std::uint32_t kStateIdle = 0;
constexpr std::uint32_t kStateApplying = 1;

// Record kinds inside a frame body.
constexpr std::uint8_t kRecordFile = 0;  // Names a file: id, then its name.

// The lock bytes lie far past anything the log holds.
constexpr std::uint64_t kLockBase = std::uint64_t{1} << 40;
constexpr std::uint64_t kPresenceByte = kLockBase;
constexpr std::uint64_t kReservedByte = kLockBase + 1;
constexpr std::uint64_t kSharedByte = kLockBase + 2;

std::uint32_t& LockWaitMilliseconds() {
  static std::uint32_t wait = 30000;
  return wait;
}

std::uint64_t Pad8(std::uint64_t n) {
  return (n + 7) / 8 * 8;
}

std::uint32_t Checksum(std::span<const std::uint8_t> head, std::span<const std::uint8_t> body) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, head.data(), static_cast<uInt>(head.size()));
  for (std::size_t at = 0; at < body.size();) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(body.size() - at, 1u << 30));
    crc = crc32(crc, body.data() + at, piece);
    at += piece;
  }
  return static_cast<std::uint32_t>(crc);
}

std::uint64_t NewSalt() {
  std::random_device device;
  const std::uint64_t high = device();
  const std::uint64_t low = device();
  const auto now =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t salt = (high << 32 | low) ^ now;
  return salt == 0 ? 1 : salt;
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint64_t GetU64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = v << 8 | p[i];
  return v;
}
std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// A system name as the file API takes names.
std::string EngineName(const std::string& system_name) {
  std::string ansi;
  if (!AnsiFromUtf8Exact(system_name, &ansi)) return system_name;
  return ansi;
}

// Reads a whole range; false on a failure or a short read.
bool ReadExactly(HFILE file, std::uint64_t at, std::span<std::uint8_t> out) {
  std::uint64_t done = 0;
  while (done < out.size()) {
    const auto piece =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(out.size() - done, 1u << 30));
    std::uint32_t got = 0;
    if (FileReadAt(file, at + done, out.data() + done, piece, &got) != kDosOk || got == 0) {
      return false;
    }
    done += got;
  }
  return true;
}

int WriteExactly(HFILE file, std::uint64_t at, std::span<const std::uint8_t> bytes) {
  std::uint64_t done = 0;
  while (done < bytes.size()) {
    const auto piece =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size() - done, 1u << 30));
    std::uint32_t wrote = 0;
    if (const int code = FileWriteAt(file, at + done, bytes.data() + done, piece, &wrote);
        code != kDosOk) {
      return code;
    }
    done += wrote;
  }
  return kDosOk;
}

void Pause(std::uint32_t* micros) {
  std::this_thread::sleep_for(std::chrono::microseconds(*micros));
  *micros = std::min<std::uint32_t>(*micros * 2, 10000);
}

// The files a replay writes, opened once each.
class ReplayFiles {
 public:
  ~ReplayFiles() {
    for (auto& [name, file] : open_)
      (void)FileClose(file);
  }
  HFILE Get(const std::string& system_name) {
    if (const auto it = open_.find(system_name); it != open_.end()) return it->second;
    HFILE file;
    if (FileOpen(EngineName(system_name), OF_READWRITE, &file) != kDosOk) return HFILE();
    open_.emplace(system_name, file);
    return file;
  }
  void Forget(const std::string& system_name) {
    if (const auto it = open_.find(system_name); it != open_.end()) {
      (void)FileClose(it->second);
      open_.erase(it);
    }
  }

 private:
  std::map<std::string, HFILE> open_;
};

}  // namespace

// ---- Frames being built -----------------------------------------------------------

std::uint32_t FrameBuilder::FileId(const std::string& path) {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == path) return static_cast<std::uint32_t>(i);
  }
  const auto id = static_cast<std::uint32_t>(files_.size());
  files_.push_back(path);
  body_.push_back(kRecordFile);
  PutU32(body_, id);
  PutU32(body_, static_cast<std::uint32_t>(path.size()));
  body_.insert(body_.end(), path.begin(), path.end());
  return id;
}

std::size_t FrameBuilder::Write(const std::string& path, std::uint64_t offset,
                                std::span<const std::uint8_t> bytes) {
  const std::uint32_t id = FileId(path);
  body_.push_back(static_cast<std::uint8_t>(LogOp::Kind::kWrite));
  PutU32(body_, id);
  PutU64(body_, offset);
  PutU32(body_, static_cast<std::uint32_t>(bytes.size()));
  const std::size_t at = body_.size();
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  ++ops_;
  return at;
}

void FrameBuilder::Size(const std::string& path, std::uint64_t size) {
  const std::uint32_t id = FileId(path);
  body_.push_back(static_cast<std::uint8_t>(LogOp::Kind::kSize));
  PutU32(body_, id);
  PutU64(body_, size);
  ++ops_;
}

void FrameBuilder::Rename(const std::string& from, const std::string& to) {
  const std::uint32_t from_id = FileId(from);
  const std::uint32_t to_id = FileId(to);
  body_.push_back(static_cast<std::uint8_t>(LogOp::Kind::kRename));
  PutU32(body_, from_id);
  PutU32(body_, to_id);
  ++ops_;
}

void FrameBuilder::Delete(const std::string& path) {
  const std::uint32_t id = FileId(path);
  body_.push_back(static_cast<std::uint8_t>(LogOp::Kind::kDelete));
  PutU32(body_, id);
  ++ops_;
}

void FrameBuilder::Clear() {
  body_.clear();
  files_.clear();
  ops_ = 0;
}

namespace {

// Walks the records of a frame body, calling `each` for every change; false
// when the body does not parse.
bool ForEachOp(std::span<const std::uint8_t> body, const std::function<bool(const LogOp&)>& each) {
  std::vector<std::string> files;
  std::size_t at = 0;
  const auto need = [&](std::size_t n) { return at + n <= body.size(); };
  const auto file = [&](std::uint32_t id, std::string* out) {
    if (id >= files.size()) return false;
    *out = files[id];
    return true;
  };
  while (at < body.size()) {
    const std::uint8_t kind = body[at++];
    LogOp op;
    if (kind == kRecordFile) {
      if (!need(8)) return false;
      const std::uint32_t id = GetU32(&body[at]);
      const std::uint32_t length = GetU32(&body[at + 4]);
      at += 8;
      if (id != files.size() || !need(length)) return false;
      files.emplace_back(reinterpret_cast<const char*>(&body[at]), length);
      at += length;
      continue;
    }
    switch (static_cast<LogOp::Kind>(kind)) {
      case LogOp::Kind::kWrite: {
        if (!need(16)) return false;
        op.kind = LogOp::Kind::kWrite;
        if (!file(GetU32(&body[at]), &op.path)) return false;
        op.offset = GetU64(&body[at + 4]);
        const std::uint32_t length = GetU32(&body[at + 12]);
        at += 16;
        if (!need(length)) return false;
        op.bytes = body.subspan(at, length);
        at += length;
        break;
      }
      case LogOp::Kind::kSize:
        if (!need(12)) return false;
        op.kind = LogOp::Kind::kSize;
        if (!file(GetU32(&body[at]), &op.path)) return false;
        op.offset = GetU64(&body[at + 4]);
        at += 12;
        break;
      case LogOp::Kind::kRename:
        if (!need(8)) return false;
        op.kind = LogOp::Kind::kRename;
        if (!file(GetU32(&body[at]), &op.path) || !file(GetU32(&body[at + 4]), &op.to)) {
          return false;
        }
        at += 8;
        break;
      case LogOp::Kind::kDelete:
        if (!need(4)) return false;
        op.kind = LogOp::Kind::kDelete;
        if (!file(GetU32(&body[at]), &op.path)) return false;
        at += 4;
        break;
      default: return false;
    }
    if (!each(op)) return false;
  }
  return true;
}

}  // namespace

// ---- The log ------------------------------------------------------------------------

struct CommitLog::Header {
  bool present = false;  // The file holds a header (a new log file is empty).
  std::uint64_t salt = 0;
  std::uint64_t counter = 0;
  std::uint64_t commit_end = kHeaderSize;
  std::uint32_t state = kStateIdle;
  std::uint32_t pending = 0;
  std::uint64_t apply_from = kHeaderSize;
};

struct CommitLog::Frame {
  std::uint32_t type = 0;
  std::uint64_t tx = 0;
  std::uint64_t body_at = 0;
  std::uint32_t body_length = 0;
  std::uint64_t next = 0;
};

std::shared_ptr<CommitLog> CommitLog::Of(const std::string& system_directory) {
  static auto* logs = new std::map<std::string, std::weak_ptr<CommitLog>>();  // Never destroyed.
  // The log lies beside the files it keeps: a relative directory is the
  // current one as it is now, named in full.
  std::string directory = system_directory;
  if (directory.empty() || directory[0] != '/') {
    std::error_code error;
    directory = std::filesystem::absolute(directory.empty() ? "." : directory, error)
                    .lexically_normal()
                    .string();
    if (directory.back() != '/') directory += '/';
  }
  std::weak_ptr<CommitLog>& slot = (*logs)[directory];
  if (std::shared_ptr<CommitLog> log = slot.lock()) return log;
  auto log = std::make_shared<CommitLog>(directory);
  slot = log;
  return log;
}

void CommitLog::SetLockWait(std::uint32_t milliseconds) {
  LockWaitMilliseconds() = milliseconds == 0 ? 30000 : milliseconds;
}

CommitLog::CommitLog(std::string system_directory)
    : directory_(std::move(system_directory)), path_(EngineName(directory_ + kFileName)) {}

CommitLog::~CommitLog() {
  Close();
}

Status CommitLog::Fail(int code, std::string_view text) {
  return Status::IoError(code, text.empty() ? IoErrorText(code) : std::string(text));
}

Status CommitLog::Open(bool may_write) {
  if (may_write) opened_by_writer_ = true;
  if (missing_) return Status::Ok();
  if (open_) return Status::Ok();
  int code = FileOpen(path_, OF_READWRITE, &file_);
  writable_ = code == kDosOk;
  if (code == kDosFileNotFound) {
    // A reader makes nothing: without a log nobody has committed here yet,
    // and the next call looks again.
    if (!may_write) return Status::Ok();
    code = FileCreateNew(path_, &file_);
    if (code == kDosFileExists) code = FileOpen(path_, OF_READWRITE, &file_);
    writable_ = code == kDosOk;
    if (code == kDosOk) (void)DirFlush(EngineName(directory_));
  }
  if (code == kDosAccessDenied) {
    code = FileOpen(path_, OF_READ, &file_);
    writable_ = false;
  }
  if (code != kDosOk) {
    // A directory nobody may write in: nothing can change there, so there
    // is nothing to keep apart.
    missing_ = true;
    return Status::Ok();
  }
  open_ = true;
  // Alone with the directory: a log left with frames means a crash; replay
  // it before anyone reads. Otherwise another process keeps it right. A
  // reader replays nothing: a commit half put into the files is refused at
  // its calls (EnterCall).
  if (may_write && writable_ && Lock(kPresenceByte, FileLockKind::kExclusive, false).ok()) {
    presence_ = presence_exclusive_ = true;
    std::uint64_t size = 0;
    if (FileSize(file_, &size) == kDosOk && size > kHeaderSize) {
      if (Status recovered = Recover(); !recovered.ok()) {
        Close();
        return recovered;
      }
    }
    (void)Lock(kPresenceByte, FileLockKind::kShared, false);
    presence_exclusive_ = false;
    return Status::Ok();
  }
  if (Status present = Lock(kPresenceByte, FileLockKind::kShared, true); !present.ok()) {
    Close();
    return present;
  }
  presence_ = true;
  return Status::Ok();
}

bool CommitLog::DeadWriterLeftApplying(const Header& header) {
  if (header.state != kStateApplying || reserved_) return false;
  // Whoever applies holds the reserved lock: free means the writer is gone.
  if (FileLock(file_, kReservedByte, 1, FileLockKind::kShared, false) != kDosOk) return false;
  Unlock(kReservedByte);
  return true;
}

StatusOr<bool> CommitLog::LeftUnfinished() {
  if (reserved_) return false;
  QUIL_RETURN_IF_ERROR(Open(/*may_write=*/false));
  if (!open_) return false;
  Header header;
  QUIL_RETURN_IF_ERROR(ReadHeader(&header));
  return DeadWriterLeftApplying(header);
}

Status CommitLog::Lock(std::uint64_t byte, FileLockKind kind, bool wait_long) {
  std::uint32_t micros = 50;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMilliseconds());
  for (;;) {
    const int code = FileLock(file_, byte, 1, kind, false);
    if (code == kDosOk) return Status::Ok();
    if (code != kDosSharingViolation) return Fail(code, {});
    if (!wait_long || std::chrono::steady_clock::now() >= deadline) {
      return Fail(kStatusLocked, {});
    }
    Pause(&micros);
  }
}

void CommitLog::Unlock(std::uint64_t byte) {
  if (open_) (void)FileLock(file_, byte, 1, FileLockKind::kUnlock, false);
}

Status CommitLog::ReadHeader(Header* header) {
  *header = Header();
  std::array<std::uint8_t, 64> bytes{};
  std::uint32_t got = 0;
  if (const int code = FileReadAt(file_, 0, bytes.data(), bytes.size(), &got); code != kDosOk) {
    return Fail(code, {});
  }
  if (got < bytes.size() || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return Status::Ok();  // A log nobody has written yet.
  }
  header->present = true;
  header->salt = GetU64(&bytes[16]);
  header->counter = GetU64(&bytes[24]);
  header->commit_end = std::max(GetU64(&bytes[32]), kHeaderSize);
  header->state = GetU32(&bytes[40]);
  header->pending = GetU32(&bytes[44]);
  header->apply_from = std::max(GetU64(&bytes[48]), kHeaderSize);
  return Status::Ok();
}

Status CommitLog::WriteHeader(const Header& header) {
  entered_valid_ = false;
  std::vector<std::uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  PutU32(bytes, kVersion);
  PutU32(bytes, static_cast<std::uint32_t>(kHeaderSize));
  PutU64(bytes, header.salt);
  PutU64(bytes, header.counter);
  PutU64(bytes, header.commit_end);
  PutU32(bytes, header.state);
  PutU32(bytes, header.pending);
  PutU64(bytes, header.apply_from);
  if (const int code = WriteExactly(file_, 0, bytes); code != kDosOk) return Fail(code, {});
  return Status::Ok();
}

Status CommitLog::WaitForPendingWriter(bool* stale) {
  *stale = false;
  std::uint32_t micros = 50;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMilliseconds());
  for (;;) {
    Header header;
    QUIL_RETURN_IF_ERROR(ReadHeader(&header));
    if (header.pending == 0) return Status::Ok();
    // A writer that died waiting leaves the flag behind: the reserved lock
    // says whether anybody still writes.
    if (FileLock(file_, kReservedByte, 1, FileLockKind::kShared, false) == kDosOk) {
      Unlock(kReservedByte);
      *stale = true;
      return Status::Ok();
    }
    if (std::chrono::steady_clock::now() >= deadline) return Fail(kStatusLocked, {});
    Pause(&micros);
  }
}

Status CommitLog::EnterCall(const std::function<void()>& changed, bool may_write) {
  QUIL_RETURN_IF_ERROR(Open(may_write));
  if (!open_ || shared_) return Status::Ok();
  // The process's own transaction holds the reserved lock: nobody else can
  // commit, so nothing here can change under the call, and there is
  // nothing to look at.
  if (reserved_) return Status::Ok();
  Header header;
  bool pending_is_stale = false;
  for (;;) {
    QUIL_RETURN_IF_ERROR(Lock(kSharedByte, FileLockKind::kShared, true));
    shared_ = true;
    if (Status read = ReadHeader(&header); !read.ok()) {
      LeaveCall();
      return read;
    }
    if (header.pending != 0 && !reserved_ && !pending_is_stale) {
      // A commit waits for the readers to finish: let it go first.
      LeaveCall();
      QUIL_RETURN_IF_ERROR(WaitForPendingWriter(&pending_is_stale));
      continue;
    }
    if (header.state == kStateApplying && !reserved_) {
      // Nobody is applying (that needs the range exclusive, and we hold it
      // shared): the process applying it died half way. Finish its work --
      // or, for a call that may not write, read nothing half applied.
      LeaveCall();
      if (!may_write) {
        return Fail(kStatusTransactionError,
                    Fill(msg::kUnfinishedCommit, "directory", EngineName(directory_)));
      }
      bool restart = false;
      QUIL_RETURN_IF_ERROR(BeginWrite(&restart));
      Status recovered = LockForCommit();
      if (recovered.ok()) {
        QUIL_RETURN_IF_ERROR(ReadHeader(&header));
        if (header.state == kStateApplying) recovered = Recover();
      }
      exclusive_ = false;
      Unlock(kSharedByte);
      EndWrite();
      QUIL_RETURN_IF_ERROR(recovered);
      continue;
    }
    break;
  }
  if (seen_ && header.counter != seen_counter_ && changed) changed();
  seen_counter_ = header.counter;
  seen_ = true;
  entered_valid_ = true;
  entered_present_ = header.present;
  entered_salt_ = header.salt;
  entered_counter_ = header.counter;
  entered_commit_end_ = header.commit_end;
  return Status::Ok();
}

void CommitLog::LeaveCall() {
  entered_valid_ = false;
  if (!shared_ || exclusive_) return;
  Unlock(kSharedByte);
  shared_ = false;
}

Status CommitLog::BeginWrite(bool* restart) {
  *restart = false;
  QUIL_RETURN_IF_ERROR(Open(/*may_write=*/true));
  if (!open_ || !writable_) return Fail(kStatusAccessDenied, {});
  if (reserved_) return Status::Ok();
  if (!Lock(kReservedByte, FileLockKind::kExclusive, false).ok()) {
    // Another process writes. Waiting while holding the shared range would
    // keep its commit out for ever: let go, wait, come back.
    const bool had_shared = shared_;
    entered_valid_ = false;  // Others may commit while this one waits.
    if (had_shared) {
      Unlock(kSharedByte);
      shared_ = false;
    }
    QUIL_RETURN_IF_ERROR(Lock(kReservedByte, FileLockKind::kExclusive, true));
    reserved_ = true;
    if (had_shared) {
      if (Status again = Lock(kSharedByte, FileLockKind::kShared, true); !again.ok()) {
        EndWrite();
        return again;
      }
      shared_ = true;
    }
  } else {
    reserved_ = true;
  }
  Header header;
  if (shared_ && entered_valid_) {
    header.present = entered_present_;
    header.salt = entered_salt_;
    header.counter = entered_counter_;
    header.commit_end = entered_commit_end_;
  } else if (Status read = ReadHeader(&header); !read.ok()) {
    EndWrite();
    return read;
  }
  if (seen_ && header.counter != seen_counter_) *restart = true;
  if (!header.present) {
    // The first writer of this log gives it its header, for good.
    header = Header();
    header.present = true;
    header.salt = NewSalt();
    Status made = WriteHeader(header);
    if (made.ok() && FileSetSize(file_, kHeaderSize) != kDosOk) made = Fail(kDosDiskWriteError, {});
    if (made.ok() && FileFlushData(file_) != kDosOk) made = Fail(kDosDiskWriteError, {});
    if (!made.ok()) {
      EndWrite();
      return made;
    }
  }
  salt_ = header.salt;
  counter_ = header.counter;
  end_ = header.commit_end;
  return Status::Ok();
}

std::uint64_t CommitLog::NewTransactionNumber() {
  return next_tx_++;
}

Status CommitLog::AppendSpill(std::uint64_t tx, const FrameBuilder& frame, std::uint64_t* at) {
  std::vector<std::uint8_t> head;
  PutU32(head, kFrameMagic);
  PutU32(head, kSpillFrame);
  PutU64(head, salt_);
  PutU64(head, tx);
  PutU32(head, static_cast<std::uint32_t>(frame.body().size()));
  PutU32(head, Checksum(head, frame.body()));
  if (const int code = WriteExactly(file_, end_, head); code != kDosOk) return Fail(code, {});
  if (const int code = WriteExactly(file_, end_ + kFrameHeader, frame.body()); code != kDosOk) {
    return Fail(code, {});
  }
  *at = end_ + kFrameHeader;
  end_ += kFrameHeader + Pad8(frame.body().size());
  return Status::Ok();
}

Status CommitLog::ReadBack(std::uint64_t at, std::span<std::uint8_t> out) {
  if (!ReadExactly(file_, at, out)) return Fail(kDosDiskReadError, {});
  return Status::Ok();
}

Status CommitLog::LockForCommit() {
  if (exclusive_) return Status::Ok();
  shared_before_commit_ = shared_;
  // Without readers the range is free at once, and nobody needs to know
  // that a commit waits.
  if (Lock(kSharedByte, FileLockKind::kExclusive, false).ok()) {
    exclusive_ = true;
    return Status::Ok();
  }
  Header header;
  QUIL_RETURN_IF_ERROR(ReadHeader(&header));
  header.pending = 1;
  header.salt = salt_;
  QUIL_RETURN_IF_ERROR(WriteHeader(header));
  pending_ = true;
  shared_before_commit_ = shared_;
  Status locked = Lock(kSharedByte, FileLockKind::kExclusive, true);
  if (!locked.ok()) {
    ClearPending();
    if (shared_) (void)Lock(kSharedByte, FileLockKind::kShared, false);
    return locked;
  }
  exclusive_ = true;
  return Status::Ok();
}

Status CommitLog::AppendCommit(std::uint64_t tx, std::uint64_t first_frame,
                               const FrameBuilder& frame, Durability durability) {
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, kFrameMagic);
  PutU32(bytes, kCommitFrame);
  PutU64(bytes, salt_);
  PutU64(bytes, tx);
  PutU32(bytes, static_cast<std::uint32_t>(frame.body().size()));
  PutU32(bytes, Checksum(bytes, frame.body()));
  bytes.insert(bytes.end(), frame.body().begin(), frame.body().end());
  bytes.resize(kFrameHeader + Pad8(frame.body().size()), 0);
  const std::uint64_t at = end_;
  if (const int code = WriteExactly(file_, at, bytes); code != kDosOk) {
    Discard(first_frame);
    return Fail(code, {});
  }
  Header header;
  header.present = true;
  header.salt = salt_;
  header.counter = counter_;
  header.commit_end = at + bytes.size();
  header.state = kStateApplying;
  header.apply_from = first_frame;
  Status marked = WriteHeader(header);
  if (marked.ok() && durability == Durability::kFull) {
    if (const int code = FileFlushData(file_); code != kDosOk) marked = Fail(code, {});
  }
  if (!marked.ok()) {
    // Whether the frame reached the disk is not known: unmake it.
    const std::uint8_t zeros[kFrameHeader] = {};
    (void)WriteExactly(file_, at, zeros);
    header.state = kStateIdle;
    header.commit_end = first_frame;
    (void)WriteHeader(header);
    Discard(first_frame);
    return marked;
  }
  end_ = at + bytes.size();
  return Status::Ok();
}

Status CommitLog::Applied() {
  pending_ = false;
  Header header;
  header.present = true;
  header.salt = salt_;
  header.counter = ++counter_;
  header.commit_end = end_;
  header.state = kStateIdle;
  header.pending = 0;
  seen_counter_ = counter_;
  seen_ = true;
  return WriteHeader(header);
}

void CommitLog::Discard(std::uint64_t first_frame) {
  if (!open_ || first_frame < kHeaderSize) return;
  end_ = first_frame;
  (void)FileSetSize(file_, first_frame);
}

void CommitLog::ClearPending() {
  if (!pending_) return;
  pending_ = false;
  Header header;
  if (!ReadHeader(&header).ok() || !header.present) return;
  header.pending = 0;
  (void)WriteHeader(header);
}

void CommitLog::EndWrite() {
  ClearPending();
  if (exclusive_) {
    // Back to a reader's place for the rest of the call, when it had one.
    if (shared_before_commit_) {
      (void)FileLock(file_, kSharedByte, 1, FileLockKind::kShared, false);
    } else {
      Unlock(kSharedByte);
    }
    exclusive_ = false;
  }
  if (reserved_) Unlock(kReservedByte);
  reserved_ = false;
}

bool CommitLog::ReadFrame(std::uint64_t at, std::uint64_t salt, Frame* frame) {
  std::array<std::uint8_t, kFrameHeader> head{};
  if (!ReadExactly(file_, at, head)) return false;
  if (GetU32(&head[0]) != kFrameMagic || GetU64(&head[8]) != salt) return false;
  const std::uint32_t type = GetU32(&head[4]);
  if (type != kSpillFrame && type != kCommitFrame) return false;
  const std::uint32_t length = GetU32(&head[24]);
  std::uint64_t size = 0;
  if (FileSize(file_, &size) != kDosOk || at + kFrameHeader + length > size) return false;
  std::vector<std::uint8_t> body(length);
  if (!ReadExactly(file_, at + kFrameHeader, body)) return false;
  if (Checksum(std::span(head).first(28), body) != GetU32(&head[28])) return false;
  frame->type = type;
  frame->tx = GetU64(&head[16]);
  frame->body_at = at + kFrameHeader;
  frame->body_length = length;
  frame->next = at + kFrameHeader + Pad8(length);
  return true;
}

Status CommitLog::Replay() {
  std::vector<std::string> files;
  return Replay(&files);
}

Status CommitLog::Replay(std::vector<std::string>* files) {
  Header header;
  QUIL_RETURN_IF_ERROR(ReadHeader(&header));
  if (!header.present) return Status::Ok();
  ReplayFiles open;
  std::set<std::string> written;
  std::map<std::uint64_t, std::vector<Frame>> pending;
  bool failed = false;
  // A file that is gone was deleted or renamed by a later commit: its
  // changes went with it.
  const auto exists = [](const std::string& name) {
    UINT attributes = 0;
    return FileGetAttributes(EngineName(name), &attributes) == kDosOk;
  };
  const auto apply = [&](const LogOp& op) {
    written.insert(op.path);
    switch (op.kind) {
      case LogOp::Kind::kWrite: {
        const HFILE file = open.Get(op.path);
        if (file) {
          failed |= WriteExactly(file, op.offset, op.bytes) != kDosOk;
        } else {
          failed |= exists(op.path);
        }
        break;
      }
      case LogOp::Kind::kSize: {
        const HFILE file = open.Get(op.path);
        if (file) {
          failed |= FileSetSize(file, op.offset) != kDosOk;
        } else {
          failed |= exists(op.path);
        }
        break;
      }
      case LogOp::Kind::kRename:
        // Done already when the file renamed is gone.
        written.insert(op.to);
        open.Forget(op.path);
        open.Forget(op.to);
        if (exists(op.path)) {
          failed |= FileReplace(EngineName(op.path), EngineName(op.to)) != kDosOk;
        }
        break;
      case LogOp::Kind::kDelete:
        open.Forget(op.path);
        if (exists(op.path)) failed |= FileDelete(EngineName(op.path)) != kDosOk;
        break;
    }
    return true;
  };
  const auto replay_body = [&](const Frame& frame) {
    std::vector<std::uint8_t> body(frame.body_length);
    if (!ReadExactly(file_, frame.body_at, body)) return;
    (void)ForEachOp(body, apply);
  };
  Frame frame;
  for (std::uint64_t at = kHeaderSize; ReadFrame(at, header.salt, &frame); at = frame.next) {
    if (frame.type == kSpillFrame) {
      pending[frame.tx].push_back(frame);
      continue;
    }
    for (const Frame& spilled : pending[frame.tx])
      replay_body(spilled);
    pending.erase(frame.tx);
    replay_body(frame);
  }
  files->assign(written.begin(), written.end());
  return failed ? Fail(kDosDiskWriteError, {}) : Status::Ok();
}

StatusOr<std::vector<std::string>> CommitLog::NamedFiles() {
  Header header;
  QUIL_RETURN_IF_ERROR(ReadHeader(&header));
  std::set<std::string> names;
  Frame frame;
  for (std::uint64_t at = kHeaderSize; header.present && ReadFrame(at, header.salt, &frame);
       at = frame.next) {
    std::vector<std::uint8_t> body(frame.body_length);
    if (!ReadExactly(file_, frame.body_at, body)) break;
    (void)ForEachOp(body, [&names](const LogOp& op) {
      names.insert(op.path);
      if (op.kind == LogOp::Kind::kRename) names.insert(op.to);
      return true;
    });
  }
  return std::vector<std::string>(names.begin(), names.end());
}

Status CommitLog::Recover() {
  // Alone or holding the range exclusive: nobody reads or writes the files.
  const bool had_reserved = reserved_;
  if (!reserved_) {
    QUIL_RETURN_IF_ERROR(Lock(kReservedByte, FileLockKind::kExclusive, true));
    reserved_ = true;
  }
  std::vector<std::string> files;
  Status outcome = Replay(&files);
  if (outcome.ok()) outcome = Reset(Durability::kFull);
  if (outcome.ok()) {
    // Every process drops what it kept of the files.
    Header header;
    outcome = ReadHeader(&header);
    header.counter += 1;
    header.state = kStateIdle;
    header.pending = 0;
    if (outcome.ok()) outcome = WriteHeader(header);
    counter_ = header.counter;
  }
  if (!had_reserved) {
    Unlock(kReservedByte);
    reserved_ = false;
  }
  return outcome;
}

Status CommitLog::Reset(Durability durability) {
  StatusOr<std::vector<std::string>> named = NamedFiles();
  if (!named.ok()) return named.status();
  if (!named.value().empty() && durability == Durability::kFull) {
    for (const std::string& name : named.value()) {
      HFILE file;
      if (FileOpen(EngineName(name), OF_READ, &file) != kDosOk) continue;
      const int code = FileFlush(file);
      (void)FileClose(file);
      if (code != kDosOk) return Fail(code, {});
    }
    std::set<std::string> directories;
    for (const std::string& name : named.value())
      directories.insert(name.substr(0, name.find_last_of('/') + 1));
    for (const std::string& directory : directories)
      (void)DirFlush(EngineName(directory));
  }
  Header header;
  QUIL_RETURN_IF_ERROR(ReadHeader(&header));
  header.present = true;
  header.salt = NewSalt();
  header.commit_end = kHeaderSize;
  header.apply_from = kHeaderSize;
  QUIL_RETURN_IF_ERROR(WriteHeader(header));
  if (const int code = FileSetSize(file_, kHeaderSize); code != kDosOk) return Fail(code, {});
  if (durability == Durability::kFull) {
    if (const int code = FileFlushData(file_); code != kDosOk) return Fail(code, {});
  }
  salt_ = header.salt;
  counter_ = header.counter;
  end_ = kHeaderSize;
  return Status::Ok();
}

Status CommitLog::Checkpoint(Durability durability) {
  QUIL_RETURN_IF_ERROR(Open(/*may_write=*/true));
  if (!open_ || !writable_) return Status::Ok();
  const bool had_reserved = reserved_;
  if (!reserved_) {
    if (!Lock(kReservedByte, FileLockKind::kExclusive, false).ok()) return Status::Ok();
    reserved_ = true;
  }
  Header header;
  Status outcome = ReadHeader(&header);
  if (outcome.ok() && header.present) {
    salt_ = header.salt;
    counter_ = header.counter;
    std::uint64_t size = 0;
    if (FileSize(file_, &size) == kDosOk && size > kHeaderSize) outcome = Reset(durability);
  }
  if (!had_reserved) {
    Unlock(kReservedByte);
    reserved_ = false;
  }
  return outcome;
}

Status CommitLog::BeginExclusive() {
  QUIL_RETURN_IF_ERROR(Open(/*may_write=*/true));
  if (!open_) return Status::Ok();
  if (!writable_) return Fail(kStatusAccessDenied, {});
  if (FileLock(file_, kPresenceByte, 1, FileLockKind::kExclusive, false) != kDosOk) {
    return Status::Busy(std::string());
  }
  presence_exclusive_ = true;
  Status checkpointed = Checkpoint(Durability::kFull);
  if (!checkpointed.ok()) EndExclusive();
  return checkpointed;
}

void CommitLog::EndExclusive() {
  if (!presence_exclusive_) return;
  (void)FileLock(file_, kPresenceByte, 1, FileLockKind::kShared, false);
  presence_exclusive_ = false;
}

void CommitLog::Close() {
  if (!open_) return;
  // A process that only read leaves the log as it found it.
  if (!reserved_ && opened_by_writer_) (void)Checkpoint(Durability::kFull);
  (void)FileClose(file_);  // Every lock of the handle goes with it.
  file_ = HFILE();
  open_ = false;
  presence_ = presence_exclusive_ = shared_ = reserved_ = exclusive_ = false;
  seen_ = false;
}

}  // namespace quil::storage
