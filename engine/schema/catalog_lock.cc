#include "schema/catalog_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>

#include "platform/api/file.h"
#include "schema/messages.h"

namespace quil::schema {
namespace {

// How long a waiting opener pauses between two tries.
constexpr std::chrono::milliseconds kRetryPause{50};

// The lock files this process holds, as the system names them.
std::set<std::string>& HeldHere() {
  static std::set<std::string> held;
  return held;
}

Status LockFileFailure(int code, std::string_view file) {
  return Status::IoError(
      code, FillNames(msg::kLockFileError, {{"code", std::to_string(code)}, {"file", file}}));
}

// The lock file's system path, or the failure to name it.
StatusOr<std::string> SystemPathOf(const std::string& file) {
  std::string system_path;
  if (const int code = ResolvePath(file, &system_path); code != kDosOk) {
    return LockFileFailure(code, file);
  }
  return system_path;
}

// The lock file of a catalog file: the extension of the last name (from its
// last ".") replaced by ".lck", or ".lck" appended when it has none.
std::string CatalogLockFileName(std::string_view catalog_file) {
  const std::size_t name_start = catalog_file.find_last_of("/\\:") + 1;  // npos + 1 == 0.
  const std::size_t dot = catalog_file.rfind('.');
  const std::size_t cut =
      (dot == std::string_view::npos || dot < name_start) ? catalog_file.size() : dot;
  return std::string(catalog_file.substr(0, cut)) + ".lck";
}

}  // namespace

StatusOr<std::unique_ptr<CatalogLock>> CatalogLock::TryAcquire(std::string_view catalog_file) {
  std::string file = CatalogLockFileName(catalog_file);
  QUIL_ASSIGN_OR_RETURN(std::string system_path, SystemPathOf(file));
  if (HeldHere().count(system_path) != 0) {
    return Status::Busy(FillNames(msg::kCatalogBusyHere, {{"file", catalog_file}}));
  }
  for (;;) {
    // The lock file is opened by the system's own call: the file layer has
    // no locks, and the lock file holds no data.
    const int descriptor = ::open(system_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      return LockFileFailure(errno == ENOENT ? kDosPathNotFound : kDosAccessDenied, file);
    }
    int locked;
    do {
      locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const int error = errno;
      ::close(descriptor);
      if (error == EWOULDBLOCK) return std::unique_ptr<CatalogLock>();
      return LockFileFailure(kDosAccessDenied, file);
    }
    // The holder before us removes the file while it still holds the lock:
    // a lock on a file that is no longer the one of that name locks nothing.
    struct stat held;
    struct stat named;
    if (::fstat(descriptor, &held) == 0 && ::stat(system_path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      HeldHere().insert(system_path);
      return std::make_unique<CatalogLock>(Key(), std::move(file), std::move(system_path),
                                           descriptor);
    }
    ::close(descriptor);
  }
}

StatusOr<std::unique_ptr<CatalogLock>> CatalogLock::Acquire(std::string_view catalog_file,
                                                            const std::function<void()>& waiting) {
  for (;;) {
    StatusOr<std::unique_ptr<CatalogLock>> lock = TryAcquire(catalog_file);
    if (!lock.ok() || lock.value() != nullptr) return lock;
    if (waiting) waiting();
    std::this_thread::sleep_for(kRetryPause);
  }
}

CatalogLock::~CatalogLock() {
  HeldHere().erase(system_path_);
  // Removed while still held, so no directory keeps a lock file between
  // openings (see TryAcquire for why that is safe).
  ::unlink(system_path_.c_str());
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
}

namespace {

// The catalog file opened for reading by the system's own call (the file
// layer has no locks), or -1.
int OpenForMarks(std::string_view catalog_file, std::string* system_path) {
  if (ResolvePath(catalog_file, system_path) != kDosOk) return -1;
  return ::open(system_path->c_str(), O_RDONLY | O_CLOEXEC);
}

// A shared mark over the whole file: F_RDLCK to set, F_WRLCK to ask whether
// anyone but this description holds one.
struct flock WholeFile(short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// Whether a description other than `descriptor`'s holds a mark.
bool OthersHold(int descriptor) {
  struct flock asked = WholeFile(F_WRLCK);
  if (::fcntl(descriptor, F_OFD_GETLK, &asked) != 0) return false;
  return asked.l_type != F_UNLCK;
}

}  // namespace

std::unique_ptr<CatalogPresence> CatalogPresence::Take(std::string_view catalog_file) {
  std::string system_path;
  const int descriptor = OpenForMarks(catalog_file, &system_path);
  if (descriptor < 0) return nullptr;
  struct flock mark = WholeFile(F_RDLCK);
  int marked;
  do {
    marked = ::fcntl(descriptor, F_OFD_SETLK, &mark);
  } while (marked != 0 && errno == EINTR);
  if (marked != 0) {
    ::close(descriptor);
    return nullptr;
  }
  return std::make_unique<CatalogPresence>(Key(), std::move(system_path), descriptor);
}

bool CatalogPresence::HeldByAnyone(std::string_view catalog_file) {
  std::string system_path;
  const int descriptor = OpenForMarks(catalog_file, &system_path);
  if (descriptor < 0) return false;
  const bool held = OthersHold(descriptor);
  ::close(descriptor);
  return held;
}

CatalogPresence::~CatalogPresence() {
  ::close(descriptor_);  // Closing the description drops its mark.
}

bool CatalogPresence::HeldByOthers() const {
  struct stat marked;
  struct stat named;
  if (::fstat(descriptor_, &marked) != 0 || ::stat(system_path_.c_str(), &named) != 0 ||
      marked.st_dev != named.st_dev || marked.st_ino != named.st_ino) {
    return true;
  }
  return OthersHold(descriptor_);
}

}  // namespace quil::schema
